// The message workflows the panels start: sending (text classes, the
// per-message limits, splitting, the question of text 274, the sending
// worker), deleting behind a progress dialog, and copying card messages to
// the PC boxes.
#pragma once

#include "card/CardMessages.h"
#include "card/DeleteSMS.h"
#include "card/ProgressThread.h"

#include <functional>
#include <string>
#include <vector>

namespace carddash {

// The per-message limit of a text class: 70, 160 or 140 characters.
int MessageLimit(int textClass);
// Cuts the first limit characters off while the rest is longer than the
// limit; the rest (empty when nothing was cut from an empty text) is the
// last segment. A double-byte character counts as one and is never split.
std::vector<std::string> SplitMessage(const std::string &text, int limit);
// Priorities of the write panel's list (0, 1, 2 give 0, 2, 3).
int PriorityOfSelection(int selection);
// A text with its "%d" placeholders filled in order ("%%" is a percent
// sign); a text without placeholders stays as it is.
std::string FormatCounts(const std::string &format, std::initializer_list<int> values);

struct SendRequest {
    std::vector<std::string> recipients; // numbers, in list order
    std::string text;
    int prioritySelection = 0; // the priority list's selection
    int validity = 0;          // the validity list's selection: 0 one day .. 3 one month
};

enum class SendOutcome {
    Refused,   // online, no recipients
    Cancelled, // at the question of text 274
    Ran,       // the sending worker ran
};

// What a Send came to.
struct SendReport {
    SendOutcome outcome = SendOutcome::Refused;
    int sent = 0;    // segments the card took
    int notSent = 0; // segments that did not go
    // Text 209 was shown (the option to confirm sent messages is on).
    bool confirmed = false;
    // Everything went and nobody was told yet: the window says so.
    bool AllSentUntold() const { return outcome == SendOutcome::Ran && notSent == 0 && sent > 0 && !confirmed; }
};

// Sends the text to every recipient from the write panel's Send. Once the
// progress window has closed, a run where something did not go ends with
// text 208 (and, when segments were kept unsent, text 665); one where
// everything went with text 209 when the option asks for it.
SendReport SendMessages(CCardMessages &messages, const SendRequest &request);

// Sends every segment to every recipient; each sent copy goes to the front
// of the PC outbox. A segment counts as sent when the card confirmed it, or
// gave no answer in time while it is still there (a slow card may well have
// sent it). When the card is gone, the service let go or the user
// cancelled, the run stops and every segment that did not go is kept in the
// PC outbox as unsent, to be sent again.
class CThreadSendSMS : public CPrgressThread {
public:
    CThreadSendSMS(CCardMessages &messages, std::vector<std::string> recipients, std::vector<std::string> segments,
                   int priority, int validity, int textClass);
    int Sent() const { return m_sent; }
    int Total() const { return static_cast<int>(m_recipients.size() * m_segments.size()); }
    bool AnyFailed() const { return m_failed; }
    // Whether the card could not be sent a segment or a number at all (it
    // would have ended or chained the card's command line).
    bool AnyRefused() const { return m_refused; }
    // The run stopped early (card gone, service let go, cancelled); the
    // segments that did not go are in the PC outbox, unsent.
    bool Interrupted() const { return m_interrupted; }

protected:
    void DoWork() override;

private:
    enum class Attempt { Sent, Failed, Interrupted };
    Attempt SendOneMessage(int i, int j);
    // A copy of segment j to recipient i at the front of the PC outbox.
    void KeepCopy(int i, int j, int32_t state);
    // Whether the card can still be sent to: the service is there and the
    // card is detected.
    bool CardReachable();
    // A pause between sends; false when the session ends meanwhile.
    bool Pause(uint32_t milliseconds);

    CCardMessages &m_messages;
    std::vector<std::string> m_recipients;
    std::vector<std::string> m_segments;
    int m_priority;
    int m_validity;
    int m_textClass;
    int m_sent = 0;
    bool m_failed = false;
    bool m_refused = false;
    bool m_interrupted = false;
    std::vector<bool> m_went; // per (recipient, segment), recipient-major
};

// The progress text of sending segment j of m to recipient i of n: "Sending
// to <name or number> (i of n)", with ", part j of m" for several segments.
std::string SendingProgressText(const std::string &name, int i, int n, int j, int m);
// A text with its "%s" and "%d" placeholders filled in order from values
// ("%%" is a percent sign; placeholders beyond the values stay).
std::string FormatText(const std::string &format, const std::vector<std::string> &values);

// Deletes the given messages of a box (by their keys, in the order shown,
// the last first), until cancelled or a deletion fails (text 137).
// removed is told of each key deleted.
class CThreadDeleteSMS : public CPrgressThread {
public:
    CThreadDeleteSMS(CCardMessages &messages, DeleteSMS &strategy, CSMSBox &box, std::vector<uint64_t> keys,
                     std::function<void(uint64_t)> removed);
    int Deleted() const { return m_deleted; }
    bool Failed() const { return m_failed; }

protected:
    void DoWork() override;

private:
    CCardMessages &m_messages;
    DeleteSMS &m_strategy;
    CSMSBox &m_box;
    std::vector<uint64_t> m_keys;
    std::function<void(uint64_t)> m_removed;
    int m_deleted = 0;
    bool m_failed = false;
};

// Delete (the selected messages, all = false) and Delete all (every message
// the list showed, all = true) of a box, with the online lock for card
// boxes and the confirmations. The messages are named by their keys, taken
// when the user asked: what arrives while the confirmation is open is not
// deleted. False when nothing ran.
bool DeleteMessages(CCardMessages &messages, SMSBoxId box, std::vector<uint64_t> keys, bool all,
                    IDeleteConfirmation &confirm, std::function<void(uint64_t)> removed = {});

// Copy and Copy all of a card box: the card inbox and voice mail go to the
// PC inbox, the card outbox to the PC outbox; a message the destination
// already holds is not copied again. The messages are named by their keys
// (all: every message of the box). Returns how many were copied.
int CopyCardMessages(CSMSStore &store, SMSBoxId source, const std::vector<uint64_t> &keys, bool all);

} // namespace carddash
