#pragma once

#include "locations/Prompter.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vtx::test {

// A prompter that answers questions from a script and records everything it
// was shown. A question beyond the script is a test failure (answered No).
class ScriptedPrompter final : public Prompter {
public:
    struct Shown {
        bool question = false;
        // A question whose default answer is No.
        bool defaultNo = false;
        std::string text;
        std::string caption;
        Icon icon = Icon::None;
    };

    explicit ScriptedPrompter(std::deque<bool> answers = {}) : m_answers(std::move(answers)) {}

    bool AskYesNo(const std::string& text, const std::string& caption, Icon icon) override
    {
        return Answer({true, false, text, caption, icon});
    }

    bool AskYesNoDefaultNo(const std::string& text, const std::string& caption, Icon icon) override
    {
        return Answer({true, true, text, caption, icon});
    }

    void Message(const std::string& text, const std::string& caption, Icon icon) override
    {
        m_shown.push_back({false, false, text, caption, icon});
    }

    const std::vector<Shown>& shown() const { return m_shown; }
    std::size_t unanswered() const { return m_answers.size(); }

private:
    bool Answer(Shown question)
    {
        const std::string text = question.text;
        m_shown.push_back(std::move(question));
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return false;
        }
        const bool answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::deque<bool> m_answers;
    std::vector<Shown> m_shown;
};

// Installs a scripted prompter for the lifetime of a test and restores the
// default afterwards.
class ScopedPrompter {
public:
    explicit ScopedPrompter(std::deque<bool> answers = {})
        : m_prompter(std::make_shared<ScriptedPrompter>(std::move(answers)))
    {
        Prompter::Install(m_prompter);
    }
    ~ScopedPrompter() { Prompter::Install(nullptr); }
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

    ScriptedPrompter* operator->() const { return m_prompter.get(); }

private:
    std::shared_ptr<ScriptedPrompter> m_prompter;
};

} // namespace vtx::test
