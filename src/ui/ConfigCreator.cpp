/*
 * Keeps the process-wide creator in one shared pointer, filled on first use with a creator that
 * always returns an empty record.
 */
#include "ui/ConfigCreator.h"

namespace vtx {

namespace {

class NoConfigCreator final : public ConfigCreator {
public:
    std::shared_ptr<Config> CreateConfig(LocationAdapter&) override { return {}; }
};

// Used from the user-interface thread only.
std::shared_ptr<ConfigCreator> g_current;

} // namespace

std::shared_ptr<ConfigCreator> ConfigCreator::Current()
{
    // After Install with an empty pointer, the next call makes a fresh default.
    if (!g_current)
        g_current = std::make_shared<NoConfigCreator>();
    return g_current;
}

void ConfigCreator::Install(std::shared_ptr<ConfigCreator> creator)
{
    g_current = std::move(creator);
}

} // namespace vtx
