#pragma once

#include <string>

namespace vtx {

// What a conversion tells the one who runs it, and asks of it, while it runs:
// progress of the current file, and whether the user has asked to cancel. The
// interface's worker forwards the progress by queued signals and answers the
// question from an atomic flag; tools and tests implement it directly.
class ExportMonitor {
public:
    virtual ~ExportMonitor() = default;

    // Percent of the current file done (0 to 100) and the file's display name.
    virtual void Progress(int percent, const std::string& name) = 0;
    // True once a cancellation is pending.
    virtual bool CancelRequested() = 0;
};

} // namespace vtx
