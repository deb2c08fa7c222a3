/*
 * Builds the texts of the output prompts, naming only the file's leaf, and shows them through the
 * current prompter.
 */
#include "datalog/ExportPrompts.h"

#include "locations/Prompter.h"
#include "platform/PathText.h"

namespace vtx {

bool ExportPrompts::ConfirmReplace(const std::string& outputPath)
{
    const std::string name = PathText::Leaf(outputPath);
    return Prompter::Current()->AskYesNo(name + " already exists.\n\nDo you want to replace and continue?",
                                         name + " Already Exists", Prompter::Icon::Question);
}

void ExportPrompts::CannotOpen(const std::string& outputPath, const std::string& reason)
{
    const std::string name = PathText::Leaf(outputPath);
    // A period follows reason, so it is passed without one, as kUnusableOutput and kChanged are.
    Prompter::Current()->Message("Cannot open " + name + " for writing.\n\n" + reason
                                     + ".\n\nPlease check file or directory and try again.",
                                 "Cannot Open " + name, Prompter::Icon::Error);
}

} // namespace vtx
