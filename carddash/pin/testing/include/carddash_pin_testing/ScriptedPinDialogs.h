// Test doubles of the PIN and lock-code dialogs: each answers from a script
// set up in advance and records what it was shown. An exhausted script
// answers Cancel.
#pragma once

#include "carddash/LockCodePrompt.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace carddash_pin_testing {

class ScriptedPasswordDialog : public carddash::IPasswordDialog {
public:
    // The next dialog ends with OK and this text.
    void AnswerOk(const std::string &text) { m_answers.push_back(text); }
    // The next dialog is cancelled.
    void AnswerCancel() { m_answers.push_back(std::nullopt); }

    bool AskPassword(const std::string &caption, std::string &password) override
    {
        captions.push_back(caption);
        if (m_answers.empty()) return false;
        std::optional<std::string> answer = m_answers.front();
        m_answers.pop_front();
        if (!answer) return false;
        password = *answer;
        return true;
    }

    std::vector<std::string> captions; // as the callers gave them
    size_t Asked() const { return captions.size(); }

private:
    std::deque<std::optional<std::string>> m_answers;
};

} // namespace carddash_pin_testing
