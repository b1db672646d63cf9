// Test doubles of the PIN and lock-code dialogs and of the message boxes:
// each dialog answers from a script set up in advance and records what it
// was shown; like the real dialogs, an answer their check refuses shows
// its message and the dialog takes the next answer. An exhausted script
// answers Cancel; the boxes answer their default button.
#pragma once

#include "card/LockCodeFlows.h"
#include "card/LockCodePrompt.h"
#include "card/PinFlows.h"
#include "card/TextTable.h"
#include "platform/MessageBox.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace card_pin_testing {

// Message boxes that record text and caption.
class RecordingBoxes : public platform::IMessageBoxHost {
public:
    struct Box {
        std::string text, caption;
        unsigned type;
    };
    int ShowMessageBox(const std::string &text, const std::string &caption, unsigned type) override
    {
        boxes.push_back({text, caption, type});
        return platform::DefaultButton(type);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Box &box : boxes)
            texts.push_back(box.text);
        return texts;
    }
    std::vector<Box> boxes;
};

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

// The three PIN dialogs. Answers are typed entries, checked as the dialogs check them.
class ScriptedPinDialogs : public carddash::IPinDialogs {
public:
    explicit ScriptedPinDialogs(platform::IMessageBoxHost &boxes) : m_boxes(boxes) {}

    struct Entry {
        std::string first, second, third; // PIN; new, confirmation, PUK; current, new, confirmation
    };
    void Pin(const std::string &pin) { m_answers.push_back(Entry{pin, "", ""}); }
    void Puk(const std::string &newPin, const std::string &confirmation, const std::string &puk)
    {
        m_answers.push_back(Entry{newPin, confirmation, puk});
    }
    void Change(const std::string &current, const std::string &newPin, const std::string &confirmation)
    {
        m_answers.push_back(Entry{current, newPin, confirmation});
    }
    void Cancel() { m_answers.push_back(std::nullopt); }

    bool AskPin(int attempts, std::string &pin) override
    {
        pinCounts.push_back(attempts);
        while (auto entry = Next()) {
            if (carddash::ShowEntryProblem(m_boxes, carddash::CheckPinEntry(entry->first))) continue;
            pin = entry->first;
            return true;
        }
        return false;
    }
    bool AskPuk(int attempts, std::string &puk, std::string &newPin) override
    {
        pukCounts.push_back(attempts);
        while (auto entry = Next()) {
            if (carddash::ShowEntryProblem(m_boxes, carddash::CheckPukEntry(entry->first, entry->second, entry->third)))
                continue;
            newPin = entry->first;
            puk = entry->third;
            return true;
        }
        return false;
    }
    bool AskChangePin(int attempts, std::string &current, std::string &newPin) override
    {
        changeCounts.push_back(attempts);
        while (auto entry = Next()) {
            if (carddash::ShowEntryProblem(m_boxes, carddash::CheckChangePinEntry(entry->second, entry->third)))
                continue;
            current = entry->first;
            newPin = entry->second;
            return true;
        }
        return false;
    }

    // The attempts each dialog showed, in order.
    std::vector<int> pinCounts, pukCounts, changeCounts;

private:
    std::optional<Entry> Next()
    {
        if (m_answers.empty()) return std::nullopt;
        std::optional<Entry> next = m_answers.front();
        m_answers.pop_front();
        return next;
    }
    platform::IMessageBoxHost &m_boxes;
    std::deque<std::optional<Entry>> m_answers;
};

class ScriptedLockCodeDialog : public carddash::ILockCodeDialog {
public:
    explicit ScriptedLockCodeDialog(platform::IMessageBoxHost &boxes) : m_boxes(boxes) {}

    struct Answer {
        std::string code, repetition;
        bool lockVoice = false;
        bool takeEffectNow = true;
    };
    void Ok(Answer answer) { m_answers.push_back(std::move(answer)); }
    void Cancel() { m_answers.push_back(std::nullopt); }

    bool AskNewLockCode(carddash::LockCodeEntry &entry) override
    {
        ++asked;
        while (!m_answers.empty()) {
            std::optional<Answer> answer = m_answers.front();
            m_answers.pop_front();
            if (!answer) return false;
            if (carddash::ShowEntryProblem(m_boxes, carddash::CheckLockCodeEntry(answer->code, answer->repetition)))
                continue;
            entry.code = answer->code;
            entry.lockVoice = answer->lockVoice;
            entry.takeEffectNow = answer->takeEffectNow;
            return true;
        }
        return false;
    }
    int asked = 0;

private:
    platform::IMessageBoxHost &m_boxes;
    std::deque<std::optional<Answer>> m_answers;
};

} // namespace card_pin_testing
