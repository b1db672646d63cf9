// Deleting messages behind the progress dialog, and copying card messages
// to the PC boxes.
#include "carddash/SMSNames.h"
#include "carddash/SMSWorkflows.h"
#include "carddash/TextTable.h"

#include <algorithm>
#include <memory>
#include <numeric>

namespace carddash {

// Holds references to the messages, strategy and box, so these must outlive the worker.
// DeleteMessages keeps them alive on its stack while RunModal runs.
CThreadDeleteSMS::CThreadDeleteSMS(CCardMessages &messages, DeleteSMS &strategy, CSMSBox &box, std::vector<int> indexes,
                                   std::function<void(int)> rowRemoved)
    : m_messages(messages), m_strategy(strategy), m_box(box), m_indexes(std::move(indexes)),
      m_rowRemoved(std::move(rowRemoved))
{
}

void CThreadDeleteSMS::DoWork()
{
    const int count = static_cast<int>(m_indexes.size());
    SetProgress(0, count, GetText(kTextDeleting));
    // A PC box saves once, after the whole deletion.
    CSMSBox::Batch batch(m_box);
    // The indexes are sorted ascending, so walking back from the highest row keeps the lower rows'
    // positions valid. For rows {1, 3}, deleting 1 first would shift row 3 to 2.
    for (int k = count - 1; k >= 0; --k) {
        // Cancelling keeps the deletions made so far. The batch still ends on return, so a PC box
        // saves them.
        if (IsCancelled()) return;
        SetProgress(m_deleted, count, std::string());
        // The first failure stops the loop. Rows already deleted stay deleted and have already
        // been reported through m_rowRemoved.
        if (!m_strategy.Delete(m_indexes[k])) {
            m_failed = true;
            m_messages.Prompt().ShowMessage(kTextDeleteFailed, platform::MB_ICONINFORMATION);
            return;
        }
        ++m_deleted;
        // The callback gets the original row index, highest first.
        if (m_rowRemoved) m_rowRemoved(m_indexes[k]);
    }
}

bool DeleteMessages(CCardMessages &messages, SMSBoxId box, std::vector<int> rows, bool all,
                    IDeleteConfirmation &confirm, std::function<void(int)> rowRemoved)
{
    // Only card boxes refuse while the session is online locked. PC boxes are deleted at any time.
    if (IsCardBox(box) && messages.Session().IsOnlineLocked()) {
        messages.Prompt().ShowMessage(kTextOnline, platform::MB_ICONINFORMATION);
        return false;
    }
    // Deleting everything asks its own yes/no question. A single selection asks the caller's
    // confirmation instead.
    if (all) {
        if (messages.Prompt().ShowMessage(kTextDeleteAll, platform::MB_YESNO | platform::MB_ICONQUESTION) !=
            platform::IDYES)
            return false;
    } else if (!confirm.ConfirmDelete()) {
        return false;
    }
    CSMSBox &messageBox = messages.Store().Box(box);
    std::vector<int> indexes;
    if (all) {
        // All rows means 0 through Count() - 1, already in the ascending order the worker expects.
        indexes.resize(static_cast<size_t>(messageBox.Count()));
        std::iota(indexes.begin(), indexes.end(), 0);
    } else {
        indexes = std::move(rows);
        // The worker walks back from the end, so the rows must be ascending.
        std::sort(indexes.begin(), indexes.end());
    }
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
    // Any other box id is deleted through DeleteSMS_PC, which needs only the box.
    default:
        strategy = std::make_unique<DeleteSMS_PC>(messageBox);
        break;
    }
    // A single deletion runs without a cancel option.
    const bool cancellable = indexes.size() > 1;
    CThreadDeleteSMS worker(messages, *strategy, messageBox, std::move(indexes), std::move(rowRemoved));
    messages.Progress().RunModal(worker, cancellable);
    // Returns true once the dialog has run, even if the deletion was cancelled or failed part way.
    return true;
}

// Returns 0 for a box that is not a card box. The card outbox copies to the PC outbox, and any
// other card box copies to the PC inbox.
int CopyCardMessages(CSMSStore &store, SMSBoxId source, const std::vector<int> &rows, bool all)
{
    if (!IsCardBox(source)) return 0;
    CSMSBox &from = store.Box(source);
    CSMSBox &to = source == SMSBoxId::CardOutbox ? store.PCOutbox() : store.PCInbox();
    // Rows are taken from this snapshot, and out-of-range rows are skipped rather than failing.
    std::vector<TSMSRecord> records = from.Snapshot();
    std::vector<int> indexes = rows;
    if (all) {
        indexes.resize(records.size());
        std::iota(indexes.begin(), indexes.end(), 0);
    } else {
        std::sort(indexes.begin(), indexes.end());
    }
    int copied = 0;
    // One save for the whole copy. The Sort below runs inside the batch's scope, so it is included
    // in that save.
    CSMSBox::Batch batch(to);
    for (int index : indexes) {
        if (index < 0 || index >= static_cast<int>(records.size())) continue;
        // A record equal in number, time and text is skipped, so copying the same rows twice adds
        // nothing and is not counted.
        if (to.FindEqual(records[index])) continue;
        to.Append(records[index]);
        ++copied;
    }
    to.Sort(false);
    return copied;
}

} // namespace carddash
