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

std::string FormatCounts(const std::string &format, std::initializer_list<int> values)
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
            if (format[i + 1] == 'd' && next != values.end()) {
                out += std::to_string(*next++);
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

SendOutcome SendMessages(CCardMessages &messages, const SendRequest &request)
{
    ISMSSession &session = messages.Session();
    IMessagePrompt &prompt = messages.Prompt();
    if (session.IsOnlineLocked()) {
        prompt.ShowMessage(kTextOnline, platform::MB_ICONINFORMATION);
        return SendOutcome::Refused;
    }
    if (request.recipients.empty()) {
        prompt.ShowMessage(kTextNoRecipients, platform::MB_ICONINFORMATION);
        return SendOutcome::Refused;
    }
    const int textClass = TextClass(request.text);
    const int limit = MessageLimit(textClass);
    std::string text = request.text;
    if (CharCount(text) > limit) {
        int answer = prompt.ShowMessage(kTextSplitQuestion, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
        if (answer == platform::IDNO)
            text = LeftChars(text, limit);
        else if (answer != platform::IDYES)
            return SendOutcome::Cancelled;
    }
    // Whenever sending is allowed the status polling makes way for it.
    session.SetStatusPolling(false);
    platform::Sleep(kBeforeSendingMs);
    CThreadSendSMS worker(messages, request.recipients, SplitMessage(text, limit),
                          PriorityOfSelection(request.prioritySelection), request.validity, textClass);
    messages.Progress().RunModal(worker, true);
    session.SetStatusPolling(true);
    return SendOutcome::Ran;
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
    CSMSBox &outbox = m_messages.Store().PCOutbox();
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= m; ++j) {
            if (IsCancelled()) break;
            if (!SendOneMessage(i, j)) {
                m_failed = true;
                continue;
            }
            {
                platform::CSLock guard(outbox.Lock());
                TSMSRecord *copy = outbox.NewFront();
                copy->state = kSMSSent;
                copy->number = m_recipients[i - 1];
                copy->text = m_segments[j - 1];
                copy->priority = m_priority;
                copy->validity = m_validity;
                copy->time = static_cast<int64_t>(std::time(nullptr));
                outbox.Sort(false);
            }
            ++m_sent;
            platform::Sleep(kBetweenSendsMs);
        }
    }
    IMessagePrompt &prompt = m_messages.Prompt();
    if (m_refused) prompt.ShowMessage(kTextMessageRefused, platform::MB_ICONWARNING);
    if (m_failed)
        prompt.ShowMessageText(FormatCounts(GetText(kTextSendSummary), {m_sent, n * m - m_sent}),
                               platform::MB_ICONINFORMATION);
    else if (m_messages.Session().ConfirmSentMessages())
        prompt.ShowMessage(kTextSendSucceeded, platform::MB_ICONINFORMATION);
}

bool CThreadSendSMS::SendOneMessage(int i, int j)
{
    const int n = static_cast<int>(m_recipients.size());
    const int m = static_cast<int>(m_segments.size());
    const std::string &number = m_recipients[i - 1];
    std::string name = m_messages.Session().GetNameByNumber(number);
    if (name == GetText(kTextUnknownName)) name = number;
    if (name.size() > kSendingNameBytes) name = std::string(platform::AnsiPrefix(name, kSendingNameBytes)) + "...";
    std::string text = GetText(kTextSending) + "(" + name + ")  " + std::to_string(i) + "/" + std::to_string(n);
    if (m > 1) text += " " + std::to_string(j) + "/" + std::to_string(m);
    SetProgress(j + m * (i - 1), n * m, text);

    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Cancelling gives up before an attempt.
        if (IsCancelled()) return false;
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
        // "No answer in time" counts as sent: the card may well have sent it.
        if (res == kDMResultOk || res == kDMResultNoAnswer) {
            platform::Sleep(kAfterSentMs);
            return true;
        }
        // A text or number the card cannot be sent: nothing went out, and
        // trying again changes nothing.
        if (res == kDMResultNotSupported) {
            m_refused = true;
            return false;
        }
        if (attempt == 1 && IsCancelled()) return false;
        platform::Sleep(attempt == 1 ? kSendRetryMs : kSendGiveUpMs);
    }
    return false;
}

} // namespace carddash
