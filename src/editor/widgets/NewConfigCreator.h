#pragma once

#include "ui/ConfigCreator.h"

namespace Tallix {

// Asks for new settings with the new-settings wizard, shown modally.
class NewConfigCreator final : public vtx::ConfigCreator {
public:
    std::shared_ptr<vtx::Config> CreateConfig(vtx::LocationAdapter& location) override;
};

} // namespace Tallix
