#pragma once

#include "logger/CodeEntry.h"
#include "logger/eTimeStampType.h"

#include <vector>

namespace vtx {

class TimeStampType : public CodeEntry<eTimeStampType> {
public:
    using CodeEntry::CodeEntry;

    // Built once for the life of the process.
    static const std::vector<TimeStampType>& TimeStampTypes();
};

} // namespace vtx
