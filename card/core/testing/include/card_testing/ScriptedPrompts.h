// Test doubles of the user prompts: each answers from a script a test sets
// up in advance and records what it was asked. An exhausted script answers
// as a user who only presses Enter would: the default button, Cancel in
// the dialogs. All are safe to call from worker threads.
#pragma once

#include "card/ProgressThread.h"
#include "card/TextTable.h"
#include "card/UserPrompts.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace card_testing {

class ScriptedMessagePrompt : public carddash::IMessagePrompt {
public:
    struct Shown {
        std::string text;
        unsigned type;
    };
    // The next boxes answer these buttons, in order.
    void Answer(std::initializer_list<int> buttons)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_answers.insert(m_answers.end(), buttons);
    }
    int ShowMessageText(const std::string &text, unsigned type) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_shown.push_back({text, type});
        if (m_answers.empty()) return platform::DefaultButton(type);
        int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    std::vector<Shown> ShownBoxes() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_shown;
    }
    // The texts shown, in order.
    std::vector<std::string> Texts() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<std::string> texts;
        for (const Shown &s : m_shown)
            texts.push_back(s.text);
        return texts;
    }
    // Whether the text of a number was shown.
    bool WasShown(int textNumber) const
    {
        std::string text = carddash::GetText(textNumber);
        std::lock_guard<std::mutex> guard(m_lock);
        for (const Shown &s : m_shown)
            if (s.text == text) return true;
        return false;
    }
    size_t Count() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_shown.size();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_shown.clear();
        m_answers.clear();
    }

private:
    mutable std::mutex m_lock;
    std::deque<int> m_answers;
    std::vector<Shown> m_shown;
};

// ConfirmDelete answering from a script (true when it runs out, unless set).
class ScriptedDeleteConfirmation : public carddash::IDeleteConfirmation {
public:
    void Answer(std::initializer_list<bool> answers)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_answers.insert(m_answers.end(), answers);
    }
    void SetDefault(bool answer) { m_default = answer; }
    bool ConfirmDelete() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_asked;
        if (m_answers.empty()) return m_default;
        bool answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    int Asked() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_asked;
    }

private:
    mutable std::mutex m_lock;
    std::deque<bool> m_answers;
    bool m_default = true;
    int m_asked = 0;
};

// The deletion dialog itself (for CDeleteConfirmation): OK or Cancel, with
// or without the "do not ask again" box.
class ScriptedDeleteConfirmDialog : public carddash::IDeleteConfirmDialog {
public:
    void Answer(bool ok, bool dontAskAgain = false) { m_answers.push_back({ok, dontAskAgain}); }
    bool Ask(bool &dontAskAgain) override
    {
        ++asked;
        if (m_answers.empty()) {
            dontAskAgain = false;
            return false;
        }
        auto [ok, check] = m_answers.front();
        m_answers.pop_front();
        dontAskAgain = check;
        return ok;
    }
    int asked = 0;

private:
    std::deque<std::pair<bool, bool>> m_answers;
};

// The contact detail dialog: each Show takes the next scripted result (the
// fields the user confirms), or Cancel when there is none. The details it
// was opened with are recorded.
class ScriptedContactDetailDialog : public carddash::IContactDetailDialog {
public:
    // std::nullopt scripts Cancel.
    void Answer(std::optional<carddash::ContactDetail> result) { m_answers.push_back(std::move(result)); }
    bool Show(carddash::ContactDetail &detail) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        opened.push_back(detail);
        if (m_answers.empty() || !m_answers.front()) {
            if (!m_answers.empty()) m_answers.pop_front();
            return false;
        }
        carddash::ContactDetail result = *m_answers.front();
        m_answers.pop_front();
        // The dialog keeps the caller's caption, mode and layout.
        result.caption = detail.caption;
        result.mode = detail.mode;
        result.full = detail.full;
        detail = result;
        return true;
    }
    std::vector<carddash::ContactDetail> opened;

private:
    std::mutex m_lock;
    std::deque<std::optional<carddash::ContactDetail>> m_answers;
};

class ScriptedDestinationDialog : public carddash::IPhonebookDestinationDialog {
public:
    // kPhonebookKindNone scripts Cancel.
    void Answer(int kind) { m_answers.push_back(kind); }
    int ChooseDestination(int currentKind, bool hasRuim) override
    {
        asked.push_back({currentKind, hasRuim});
        if (m_answers.empty()) return carddash::kPhonebookKindNone;
        int kind = m_answers.front();
        m_answers.pop_front();
        return kind;
    }
    std::vector<std::pair<int, bool>> asked; // (current kind, has R-UIM)

private:
    std::deque<int> m_answers;
};

class ScriptedNumberChoiceDialog : public carddash::INumberChoiceDialog {
public:
    // An empty number scripts Cancel.
    void Answer(std::string number) { m_answers.push_back(std::move(number)); }
    bool ChooseNumber(const std::string &mobile, const std::string &home, const std::string &office,
                      std::string &chosen) override
    {
        offered.push_back({mobile, home, office});
        if (m_answers.empty() || m_answers.front().empty()) {
            if (!m_answers.empty()) m_answers.pop_front();
            return false;
        }
        chosen = m_answers.front();
        m_answers.pop_front();
        return true;
    }
    std::vector<std::vector<std::string>> offered;

private:
    std::deque<std::string> m_answers;
};

class ScriptedRecipientDialogs : public carddash::IRecipientDialogs {
public:
    // An empty number scripts Cancel of the number dialog.
    void AnswerNumber(std::string number) { m_numbers.push_back(std::move(number)); }
    // std::nullopt scripts Cancel of the select dialog.
    void AnswerSelection(std::optional<std::vector<carddash::Recipient>> chosen)
    {
        m_selections.push_back(std::move(chosen));
    }
    bool AskNumber(const std::string &title, std::string &number) override
    {
        numberTitles.push_back(title);
        if (m_numbers.empty() || m_numbers.front().empty()) {
            if (!m_numbers.empty()) m_numbers.pop_front();
            return false;
        }
        number = m_numbers.front();
        m_numbers.pop_front();
        return true;
    }
    bool SelectRecipients(const std::vector<carddash::Recipient> &current,
                          const std::vector<carddash::Recipient> &available,
                          std::vector<carddash::Recipient> &chosen) override
    {
        offeredCurrent.push_back(current);
        offeredAvailable.push_back(available);
        if (m_selections.empty() || !m_selections.front()) {
            if (!m_selections.empty()) m_selections.pop_front();
            return false;
        }
        chosen = *m_selections.front();
        m_selections.pop_front();
        return true;
    }
    std::vector<std::string> numberTitles;
    std::vector<std::vector<carddash::Recipient>> offeredCurrent, offeredAvailable;

private:
    std::deque<std::string> m_numbers;
    std::deque<std::optional<std::vector<carddash::Recipient>>> m_selections;
};

// The progress dialog without a window, pressing Cancel when a run reaches
// a scripted step (the press is handled while the worker is still in the
// step, as a user's click would be).
class ScriptedProgressRunner : public carddash::CProgressRunner {
public:
    // Presses Cancel once, when the given run (0-based) shows a step with
    // this position.
    void CancelAt(size_t run, int position)
    {
        SetStepHook([this, run, position](size_t r, const carddash::ProgressStep &step) {
            if (r == run && step.position == position && !m_pressed) {
                m_pressed = true;
                PressCancel();
                // Let the dialog handle the press before the worker goes on.
                WaitForHandledPresses(1);
            }
        });
    }

private:
    bool m_pressed = false; // touched only on the worker thread
};

} // namespace card_testing
