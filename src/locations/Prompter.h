#pragma once

#include <memory>
#include <string>

namespace vtx {

// Questions and messages the model must put to the user. The model never
// shows a window itself: the interface installs an implementation that shows
// message boxes on its own thread, tests install one that answers from a
// script, and tools answer for themselves.
class Prompter {
public:
    enum class Icon { None, Question, Information, Warning, Error };

    virtual ~Prompter() = default;

    // A Yes/No question; true when the answer is Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption, Icon icon) = 0;
    // The same for a Yes that gives something up: No is the default answer
    // (the one Enter gives). A prompter that has no default asks as AskYesNo.
    virtual bool AskYesNoDefaultNo(const std::string& text, const std::string& caption, Icon icon)
    {
        return AskYesNo(text, caption, icon);
    }
    // A message with an OK button.
    virtual void Message(const std::string& text, const std::string& caption, Icon icon) = 0;

    // The prompter the model uses. Until one is installed, every question is
    // answered No and messages go nowhere: nothing is written on a guess.
    static std::shared_ptr<Prompter> Current();
    // Installs the process-wide prompter; an empty pointer restores the default.
    static void Install(std::shared_ptr<Prompter> prompter);
};

} // namespace vtx
