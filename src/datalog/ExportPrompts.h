#pragma once

#include <string>

namespace vtx {

// The questions and messages a conversion raises about its output files,
// put through the model's prompter.
class ExportPrompts {
public:
    ExportPrompts() = delete;

    // Asks whether an existing output may be replaced; true for Yes.
    static bool ConfirmReplace(const std::string& outputPath);
    // Tells that an output cannot be opened for writing, and why (the path
    // that failed and the system's reason).
    static void CannotOpen(const std::string& outputPath, const std::string& reason);

    // Why an output that would replace the recording itself (or that is no
    // absolute path) is not opened.
    static constexpr char kUnusableOutput[] = "not a usable output path";
    // Why a recording that changed between its opening and the end of its
    // conversion is not converted: what was read may mix two states.
    static constexpr char kChanged[] = "changed while being converted";
};

} // namespace vtx
