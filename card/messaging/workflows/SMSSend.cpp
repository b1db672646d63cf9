// Sending a message to the recipients of the write panel.
#include "card/AnsiText.h"
#include "card/SMSNames.h"
#include "card/SMSWorkflows.h"
#include "card/TextTable.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"

#include <ctime>

namespace carddash {
int MessageLimit(int textClass)
{
    switch (textClass) {
    case kTextDoubleByte:
        return kLimitDoubleByte;
    case kTextEightBit:
        return kLimitEightBit;
    default:
        return kLimitSevenBit;
    }
}

std::vector<std::string> SplitMessage(const std::string &text, int limit)
{
    std::vector<std::string> segments;
    std::string rest = text;
    while (CharCount(rest) > limit) {
        std::string segment = LeftChars(rest, limit);
        rest.erase(0, segment.size());
        segments.push_back(std::move(segment));
    }
    segments.push_back(std::move(rest));
    return segments;
}

int PriorityOfSelection(int selection)
{
    static const int kPriorities[] = {0, 2, 3};
    return selection >= 0 && selection < 3 ? kPriorities[selection] : 0;
}

std::string FormatText(const std::string &format, const std::vector<std::string> &values)
{
    std::string out;
    auto next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if ((format[i + 1] == 'd' || format[i + 1] == 's') && next != values.end()) {
                out += *next++;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

std::string FormatCounts(const std::string &format, std::initializer_list<int> values)
{
    // Only "%d" takes a count: a "%s" stays as it is.
    std::vector<std::string> texts;
    std::string out;
    auto next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                out += "%%";
                ++i;
                continue;
            }
            if (format[i + 1] == 'd' && next != values.end()) {
                texts.push_back(std::to_string(*next++));
                out += "%d";
                ++i;
                continue;
            }
            if (format[i + 1] == 's') {
                out += "%%s";
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return FormatText(out, texts);
}

std::string SendingProgressText(const std::string &name, int i, int n, int j, int m)
{
    std::string text = FormatText(GetText(kTextSendingTo), {name, std::to_string(i), std::to_string(n)});
    if (m > 1) text += FormatText(GetText(kTextSendingPart), {std::to_string(j), std::to_string(m)});
    return text;
}

SendReport SendMessages(CCardMessages &messages, const SendRequest &request)
{
    ISMSSession &session = messages.Session();
    IMessagePrompt &prompt = messages.Prompt();
    SendReport report;
    if (session.IsOnlineLocked()) {
        prompt.ShowMessage(kTextOnline, platform::MB_ICONINFORMATION);
        return report;
    }
    if (request.recipients.empty()) {
        prompt.ShowMessage(kTextNoRecipients, platform::MB_ICONINFORMATION);
        return report;
    }
    const int textClass = TextClass(request.text);
    const int limit = MessageLimit(textClass);
    std::string text = request.text;
    if (CharCount(text) > limit) {
        int answer = prompt.ShowMessage(kTextSplitQuestion, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
        if (answer == platform::IDNO)
            text = LeftChars(text, limit);
        else if (answer != platform::IDYES) {
            report.outcome = SendOutcome::Cancelled;
            return report;
        }
    }
    // Whenever sending is allowed the status polling makes way for it.
    session.SetStatusPolling(false);
    platform::Sleep(kBeforeSendingMs);
    CThreadSendSMS worker(messages, request.recipients, SplitMessage(text, limit),
                          PriorityOfSelection(request.prioritySelection), request.validity, textClass);
    messages.Progress().RunModal(worker, true);
    session.SetStatusPolling(true);

    // Told once the progress window has gone.
    report.outcome = SendOutcome::Ran;
    report.sent = worker.Sent();
    report.notSent = worker.Total() - worker.Sent();
    if (worker.AnyRefused()) prompt.ShowMessage(kTextMessageRefused, platform::MB_ICONWARNING);
    if (report.notSent > 0) {
        std::string text = FormatCounts(GetText(kTextSendSummary), {report.sent, report.notSent});
        if (worker.Interrupted()) text += "\n" + GetText(kTextUnsentKept);
        prompt.ShowMessageText(text, platform::MB_ICONINFORMATION);
    } else if (session.ConfirmSentMessages()) {
        prompt.ShowMessage(kTextSendSucceeded, platform::MB_ICONINFORMATION);
        report.confirmed = true;
    }
    return report;
}

CThreadSendSMS::CThreadSendSMS(CCardMessages &messages, std::vector<std::string> recipients,
                               std::vector<std::string> segments, int priority, int validity, int textClass)
    : m_messages(messages), m_recipients(std::move(recipients)), m_segments(std::move(segments)), m_priority(priority),
      m_validity(validity), m_textClass(textClass)
{
}

void CThreadSendSMS::DoWork()
{
    const int n = static_cast<int>(m_recipients.size());
    const int m = static_cast<int>(m_segments.size());
    m_went.assign(static_cast<size_t>(n * m), false);
    for (int i = 1; i <= n && !m_interrupted; ++i) {
        for (int j = 1; j <= m && !m_interrupted; ++j) {
            // Nothing is sent to a card that is gone.
            if (IsCancelled() || !CardReachable()) {
                m_interrupted = true;
                break;
            }
            const Attempt attempt = SendOneMessage(i, j);
            if (attempt == Attempt::Interrupted) {
                m_interrupted = true;
                break;
            }
            if (attempt == Attempt::Failed) {
                m_failed = true;
                continue;
            }
            m_went[static_cast<size_t>((i - 1) * m + j - 1)] = true;
            KeepCopy(i, j, kSMSSent);
            ++m_sent;
            // The session's end (the window closes) cuts the pause short.
            if (!Pause(kBetweenSendsMs)) m_interrupted = m_sent < n * m;
        }
    }
    if (!m_interrupted) return;
    // What did not go waits in the PC outbox to be sent again.
    CSMSBox::Batch batch(m_messages.Store().PCOutbox());
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j)
            if (!m_went[static_cast<size_t>((i - 1) * m + j - 1)]) KeepCopy(i, j, kSMSUnsent);
}

void CThreadSendSMS::KeepCopy(int i, int j, int32_t state)
{
    CSMSBox &outbox = m_messages.Store().PCOutbox();
    platform::CSLock guard(outbox.Lock());
    TSMSRecord *copy = outbox.NewFront();
    copy->state = state;
    copy->number = m_recipients[static_cast<size_t>(i - 1)];
    copy->text = m_segments[static_cast<size_t>(j - 1)];
    copy->priority = m_priority;
    copy->validity = m_validity;
    copy->time = static_cast<int64_t>(std::time(nullptr));
    outbox.Sort(false);
}

bool CThreadSendSMS::CardReachable()
{
    return m_messages.Session().SMSAPI() && m_messages.Session().CardPresent();
}

bool CThreadSendSMS::Pause(uint32_t milliseconds)
{
    return m_messages.Session().PauseCardWork(milliseconds);
}

CThreadSendSMS::Attempt CThreadSendSMS::SendOneMessage(int i, int j)
{
    const int n = static_cast<int>(m_recipients.size());
    const int m = static_cast<int>(m_segments.size());
    const std::string &number = m_recipients[i - 1];
    std::string name = m_messages.Session().GetNameByNumber(number);
    if (name == GetText(kTextUnknownName)) name = number;
    if (name.size() > kSendingNameBytes) name = std::string(platform::AnsiPrefix(name, kSendingNameBytes)) + "...";
    SetProgress(j + m * (i - 1), n * m, SendingProgressText(name, i, n, j, m));

    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Cancelling gives up before an attempt.
        if (IsCancelled()) return Attempt::Interrupted;
        int res = kDMResultFailed;
        {
            std::lock_guard<std::recursive_mutex> guard(m_messages.CardLock());
            ISMSAPI *api = m_messages.Session().SMSAPI();
            TSMSItem *item = api ? api->NewSMSItem() : nullptr;
            if (item) {
                item->number = number;
                item->text = m_segments[j - 1];
                item->priority = m_priority;
                api->SendSMS(item, m_validity, &res);
                api->FreeSMSItem(item);
            }
        }
        // "No answer in time" counts as sent when the card is still there:
        // a slow card may well have sent it. A card that is gone (or a
        // service let go) sent nothing.
        if (res == kDMResultOk || (res == kDMResultNoAnswer && CardReachable())) {
            Pause(kAfterSentMs);
            return Attempt::Sent;
        }
        if (!CardReachable()) return Attempt::Interrupted;
        // A text or number the card cannot be sent: nothing went out, and
        // trying again changes nothing.
        if (res == kDMResultNotSupported) {
            m_refused = true;
            return Attempt::Failed;
        }
        if (attempt == 1 && IsCancelled()) return Attempt::Interrupted;
        if (!Pause(attempt == 1 ? kSendRetryMs : kSendGiveUpMs)) return Attempt::Interrupted;
    }
    return Attempt::Failed;
}

} // namespace carddash
