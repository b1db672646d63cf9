// Deleting messages behind the progress dialog, and copying card messages
// to the PC boxes.
#include "card/SMSNames.h"
#include "card/SMSWorkflows.h"
#include "card/TextTable.h"

#include <algorithm>
#include <memory>

namespace carddash {

CThreadDeleteSMS::CThreadDeleteSMS(CCardMessages &messages, DeleteSMS &strategy, CSMSBox &box,
                                   std::vector<uint64_t> keys, std::function<void(uint64_t)> removed)
    : m_messages(messages), m_strategy(strategy), m_box(box), m_keys(std::move(keys)), m_removed(std::move(removed))
{
}

void CThreadDeleteSMS::DoWork()
{
    const int count = static_cast<int>(m_keys.size());
    SetProgress(0, count, GetText(kTextDeleting));
    // A PC box saves once, after the whole deletion.
    CSMSBox::Batch batch(m_box);
    for (int k = count - 1; k >= 0; --k) {
        if (IsCancelled()) return;
        SetProgress(m_deleted, count, std::string());
        if (!m_strategy.Delete(m_keys[k])) {
            m_failed = true;
            m_messages.Prompt().ShowMessage(kTextDeleteFailed, platform::MB_ICONINFORMATION);
            return;
        }
        ++m_deleted;
        if (m_removed) m_removed(m_keys[k]);
    }
}

namespace {

// The keys in the order of the box (its rows as shown), those it no longer
// holds left out.
std::vector<uint64_t> InBoxOrder(const CSMSBox &box, const std::vector<uint64_t> &keys)
{
    std::vector<uint64_t> ordered;
    for (const TSMSRecord &r : box.Snapshot())
        if (std::find(keys.begin(), keys.end(), r.key) != keys.end()) ordered.push_back(r.key);
    return ordered;
}

} // namespace

bool DeleteMessages(CCardMessages &messages, SMSBoxId box, std::vector<uint64_t> keys, bool all,
                    IDeleteConfirmation &confirm, std::function<void(uint64_t)> removed)
{
    if (IsCardBox(box) && messages.Session().IsOnlineLocked()) {
        messages.Prompt().ShowMessage(kTextOnline, platform::MB_ICONINFORMATION);
        return false;
    }
    if (all) {
        if (messages.Prompt().ShowMessage(kTextDeleteAll, platform::MB_YESNO | platform::MB_ICONQUESTION) !=
            platform::IDYES)
            return false;
    } else if (!confirm.ConfirmDelete()) {
        return false;
    }
    CSMSBox &messageBox = messages.Store().Box(box);
    keys = InBoxOrder(messageBox, keys);
    std::unique_ptr<DeleteSMS> strategy;
    switch (box) {
    case SMSBoxId::CardInbox:
        strategy = std::make_unique<DeleteSMS_MT>(messages, messageBox);
        break;
    case SMSBoxId::VoiceMail:
        strategy = std::make_unique<DeleteSMS_VM>(messages, messageBox);
        break;
    case SMSBoxId::CardOutbox:
        strategy = std::make_unique<DeleteSMS_MO>(messages, messageBox);
        break;
    default:
        strategy = std::make_unique<DeleteSMS_PC>(messageBox);
        break;
    }
    const bool cancellable = keys.size() > 1;
    CThreadDeleteSMS worker(messages, *strategy, messageBox, std::move(keys), std::move(removed));
    messages.Progress().RunModal(worker, cancellable);
    return true;
}

int CopyCardMessages(CSMSStore &store, SMSBoxId source, const std::vector<uint64_t> &keys, bool all)
{
    if (!IsCardBox(source)) return 0;
    CSMSBox &from = store.Box(source);
    CSMSBox &to = source == SMSBoxId::CardOutbox ? store.PCOutbox() : store.PCInbox();
    int copied = 0;
    CSMSBox::Batch batch(to);
    for (const TSMSRecord &record : from.Snapshot()) {
        if (!all && std::find(keys.begin(), keys.end(), record.key) == keys.end()) continue;
        if (to.FindEqual(record)) continue;
        to.Append(record);
        ++copied;
    }
    to.Sort(false);
    return copied;
}

} // namespace carddash
