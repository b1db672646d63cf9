// What the message panels decide.
#include "carddash/ui/SMSPanelModels.h"

#include "card/AnsiText.h"
#include "card/CardMessages.h"
#include "card/DateTimeText.h"
#include "card/SMSFile.h"
#include "card/SMSNames.h"
#include "card/SMSWorkflows.h"
#include "card/TextTable.h"
#include "card/contacts/PhonebookSet.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

namespace carddash::ui {

// ---- CSMSRows

std::string CSMSRows::NameOf(const std::string &number)
{
    return m_names ? m_names(number) : std::string();
}

void CSMSRows::Assign(const std::vector<TSMSRecord> &records)
{
    m_rows.clear();
    m_rows.reserve(records.size());
    // Messages of one correspondent are many: each number is looked up once.
    std::unordered_map<std::string, std::string> names;
    for (const TSMSRecord &record : records) {
        auto found = names.find(record.number);
        if (found == names.end()) found = names.emplace(record.number, NameOf(record.number)).first;
        m_rows.push_back({record, found->second});
    }
}

void CSMSRows::Insert(int index, const TSMSRecord &record)
{
    // An index out of range is clamped rather than refused: -3 inserts at the front and Count()+5
    // appends, so Insert always adds exactly one row, whose name is looked up through NameOf.
    index = std::clamp(index, 0, Count());
    m_rows.insert(m_rows.begin() + index, SMSRow{record, NameOf(record.number)});
}

void CSMSRows::Update(int index, const TSMSRecord &record)
{
    // Update and Remove quietly ignore an index outside 0..Count()-1, unlike Insert, which clamps
    // it.
    if (index < 0 || index >= Count()) return;
    SMSRow &row = m_rows[static_cast<size_t>(index)];
    // The name is looked up again only when the number changes, so an update that changes only the
    // state or the text keeps the row's cached name without calling the lookup.
    if (row.record.number != record.number) row.name = NameOf(record.number);
    row.record = record;
}

void CSMSRows::Remove(int index)
{
    if (index < 0 || index >= Count()) return;
    m_rows.erase(m_rows.begin() + index);
}

// Re-resolves every row's name through NameOf, keeping records and row order, with the same
// per-call cache Assign uses so a number shared by many rows costs one lookup.
void CSMSRows::RefreshNames()
{
    std::unordered_map<std::string, std::string> names;
    for (SMSRow &row : m_rows) {
        auto found = names.find(row.record.number);
        if (found == names.end()) found = names.emplace(row.record.number, NameOf(row.record.number)).first;
        row.name = found->second;
    }
}

int CSMSRows::Unread() const
{
    // Counts the rows in the kSMSUnread state; UpdateState in the read panel shows this count as
    // the first field of the counter.
    return static_cast<int>(
        std::count_if(m_rows.begin(), m_rows.end(), [](const SMSRow &row) { return row.record.state == kSMSUnread; }));
}

std::string CSMSRows::Cell(const SMSRow &row, int column)
{
    // Column 0 is the cached name and not the number; any column outside 0 to 4 yields an empty
    // string rather than failing.
    switch (column) {
    case 0:
        return row.name;
    case 1:
        return row.record.number;
    case 2:
        return PriorityText(row.record.priority);
    case 3:
        return FormatDateTime(row.record.time, kDateTimeFull);
    case 4:
        return row.record.text;
    default:
        return {};
    }
}

std::optional<int> CSMSRows::Icon(const SMSRow &row)
{
    // Only the read and unread states get an icon, and the icon index is the state value itself;
    // any other state gives no icon.
    if (row.record.state == kSMSRead || row.record.state == kSMSUnread) return row.record.state;
    return std::nullopt;
}

// ---- Views

SMSBoxId BoxOfView(const SMSView &view)
{
    // The outbox is split only between PC and card, so an Outbox view with any location other than
    // PC maps to CardOutbox.
    if (view.folder == SMSFolder::Outbox)
        return view.location == SMSLocation::PC ? SMSBoxId::PCOutbox : SMSBoxId::CardOutbox;
    // Card, and any location value the switch does not list, falls through to CardInbox.
    switch (view.location) {
    case SMSLocation::PC:
        return SMSBoxId::PCInbox;
    case SMSLocation::VoiceMail:
        return SMSBoxId::VoiceMail;
    case SMSLocation::Card:
        break;
    }
    return SMSBoxId::CardInbox;
}

std::vector<SMSLocation> LocationsOf(SMSFolder folder)
{
    // The outbox offers no voice-mail location. The order matters because the right panel's
    // location combo maps its item index back through this same list.
    if (folder == SMSFolder::Outbox) return {SMSLocation::PC, SMSLocation::Card};
    return {SMSLocation::PC, SMSLocation::Card, SMSLocation::VoiceMail};
}

int LocationText(SMSLocation location)
{
    // VoiceMail, and any unlisted value, gives the voice-mail box text.
    switch (location) {
    case SMSLocation::PC:
        return kTextLocationPCBox;
    case SMSLocation::Card:
        return kTextLocationCardBox;
    case SMSLocation::VoiceMail:
        break;
    }
    return kTextVoiceMailBox;
}

int ListOfView(const SMSView &view)
{
    // Both outbox locations share one list; in the inbox only VoiceMail has its own list, and PC
    // and Card share the inbox list.
    if (view.folder == SMSFolder::Outbox) return kIdcOutboxList;
    return view.location == SMSLocation::VoiceMail ? kIdcVoiceMailList : kIdcInboxList;
}

SMSView ChangeFolder(const SMSView &view, SMSFolder folder)
{
    SMSView changed{folder, view.location};
    const std::vector<SMSLocation> offered = LocationsOf(folder);
    // The location is kept when the new folder offers it; otherwise it becomes Card. For example,
    // Inbox/VoiceMail switched to Outbox becomes Outbox/Card, while Inbox/PC becomes Outbox/PC.
    if (std::find(offered.begin(), offered.end(), view.location) == offered.end()) changed.location = SMSLocation::Card;
    return changed;
}

std::string SMSCounterText(int unread, int count, int capacity)
{
    char text[64];
    // For example, 3 unread of 10 messages in a box of 50 gives "3/10/50"; a capacity of 0 or less
    // drops the third field and gives "3/10".
    if (capacity > 0)
        std::snprintf(text, sizeof text, "%d/%d/%d", unread, count, capacity);
    else
        std::snprintf(text, sizeof text, "%d/%d", unread, count);
    return text;
}

int CounterCapacity(SMSBoxId box, int boxCapacity, int messageCapacity, int voiceMailCapacity)
{
    // A PC box always shows its own capacity. A card box shows it only when the card reported a
    // capacity for that kind of box, so CardInbox with messageCapacity 0 returns 0 and the counter
    // shows only "unread/count".
    if (!IsCardBox(box)) return boxCapacity;
    const int told = box == SMSBoxId::VoiceMail ? voiceMailCapacity : messageCapacity;
    return told > 0 ? boxCapacity : 0;
}

ReadPanelButtons ReadButtons(const SMSView &view, int rows, int selected)
{
    ReadPanelButtons buttons;
    // Here selected is the number of selected rows. Deleting works in every box, but copying is
    // offered only from card boxes.
    buttons.deleteSelected = selected > 0;
    buttons.deleteAll = rows > 0;
    const bool card = IsCardBox(BoxOfView(view));
    buttons.copy = card && selected > 0;
    buttons.copyAll = card && rows > 0;
    return buttons;
}

ReadDetail DescribeMessage(const std::optional<SMSRow> &row, const SMSView &view, const HasName &hasName)
{
    ReadDetail detail;
    const std::string role = GetText(view.folder == SMSFolder::Inbox ? kTextSender : kTextRecipient);
    const std::string date = GetText(kTextSMSDate);
    // With no row, the caption shows just the two labels, the text stays empty and the action
    // flags keep ReadDetail's defaults.
    if (!row) {
        detail.caption = role + ":\r\n" + date + ":";
        return detail;
    }
    const TSMSRecord &record = row->record;
    // A number counts as known only when it is non-empty and a hasName function is set and returns
    // true for it; a missing function means unknown.
    const bool known = !record.number.empty() && hasName && hasName(record.number);
    // Falls back to the number when it is unknown or when the row's cached name is empty.
    const std::string who = known && !row->name.empty() ? row->name : record.number;
    detail.caption = role + ":" + who + "\r\n" + date + ":" + FormatDateTime(record.time, kDateTimeFull);
    detail.text = record.text;
    // The flags build on each other: calling needs a number; reply and forward also need a
    // location other than VoiceMail; saving the number also needs it to be unknown. A voice mail
    // with a number therefore allows only a call.
    detail.call = !record.number.empty();
    detail.reply = detail.call && view.location != SMSLocation::VoiceMail;
    detail.forward = detail.reply;
    detail.saveNumber = detail.reply && !known;
    return detail;
}

// ---- The write panel

TextCounter CountMessageText(const std::string &text)
{
    TextCounter counter;
    counter.count = CharCount(text);
    // The limit comes from the class TextClass assigns to the text, so it can differ between
    // texts; for example, 165 characters against a limit of 160 gives "165/160" with over set.
    counter.limit = MessageLimit(TextClass(text));
    counter.over = counter.count > counter.limit;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%d/%d", counter.count, counter.limit);
    counter.text = shown;
    return counter;
}

namespace {

bool IsBlank(char16_t c)
{
    // Blank means space, tab, CR, LF or U+3000; these never call for an added space on either
    // side.
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x3000 /* ideographic space */;
}

// The scripts written without spaces between words, and their punctuation
// and full-width forms, from the CJK radicals on.
bool IsWide(char16_t c)
{
    // This is a single threshold: every UTF-16 unit at or above 0x2E80 counts as wide, including
    // surrogate halves.
    return c >= 0x2E80;
}

} // namespace

bool SpaceBetween(char16_t before, char16_t after)
{
    // For example, 'a' then 'b' needs a space, two wide characters do not, 'a' then a wide
    // character does, and a blank on either side never does.
    if (IsBlank(before) || IsBlank(after)) return false;
    return !(IsWide(before) && IsWide(after));
}

bool CRecipientRows::AddFront(const std::string &number, const std::string &name)
{
    // An empty number is refused. New recipients go to the top, and a number already in the list
    // is not checked for.
    if (number.empty()) return false;
    m_rows.insert(m_rows.begin(), TNamedNumber{name, number});
    return true;
}

bool CRecipientRows::Replace(int row, const std::string &number, const std::string &name)
{
    // Fails without changing the list when the row is out of range or the number is empty.
    if (row < 0 || row >= Count() || number.empty()) return false;
    m_rows[static_cast<size_t>(row)] = TNamedNumber{name, number};
    return true;
}

void CRecipientRows::Remove(std::vector<int> rows)
{
    // Sorting and removing duplicates lets the rows be erased from the highest index down, so each
    // erase leaves the lower indexes valid. For example, {1,3,1} erases row 3 and then row 1;
    // out-of-range rows are skipped.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= 0 && *it < Count()) m_rows.erase(m_rows.begin() + *it);
}

std::vector<std::string> CRecipientRows::Numbers() const
{
    std::vector<std::string> numbers;
    for (const TNamedNumber &row : m_rows)
        numbers.push_back(row.number);
    return numbers;
}

std::optional<SentNotice> SentNoticeOf(const SendReport &report, const std::vector<TNamedNumber> &recipients)
{
    // There is no notice unless AllSentUntold is true and there was at least one recipient.
    if (!report.AllSentUntold() || recipients.empty()) return std::nullopt;
    SentNotice notice{GetText(kTextUserInformation), GetText(kTextMessageSent), {}};
    if (recipients.size() == 1) {
        const TNamedNumber &only = recipients.front();
        // A name that equals the unknown-name text counts as no name, so the number is shown
        // instead.
        const bool named = !only.name.empty() && only.name != GetText(kTextUnknownName);
        notice.detail = FormatText(GetText(kTextSentToOne), {named ? only.name : only.number});
    } else {
        notice.detail = FormatText(GetText(kTextSentToMany), {std::to_string(recipients.size())});
    }
    return notice;
}

bool ClearsTextAfter(const SendReport &report)
{
    // The text is cleared only after a run that sent at least one message and failed none; any
    // failure keeps it.
    return report.outcome == SendOutcome::Ran && report.sent > 0 && report.notSent == 0;
}

std::vector<TNamedNumber> FillNames(std::vector<TNamedNumber> recipients, const NameOfNumber &names)
{
    // Only blank names are filled in, and no lookup happens when names is empty.
    for (TNamedNumber &recipient : recipients)
        if (recipient.name.empty() && names) recipient.name = names(recipient.number);
    return recipients;
}

// ---- CSelectSenderModel

std::vector<TNamedNumber> AvailableNumbers(const std::vector<TNamedNumber> &current, contacts::CPhonebookSet &set)
{
    // The listed set starts with the current recipients, so offer skips numbers already chosen,
    // empty numbers and numbers repeated across stores; for a number found twice, the first name
    // seen is kept.
    std::vector<TNamedNumber> available;
    std::unordered_set<std::string> listed;
    for (const TNamedNumber &row : current)
        listed.insert(row.number);
    auto offer = [&](const std::string &name, const std::string &number) {
        if (number.empty() || !listed.insert(number).second) return;
        available.push_back({name, number});
    };
    for (contacts::CPhonebook *store : set.Stores()) {
        const int count = store->GetCount();
        for (int i = 0; i < count; ++i) {
            const contacts::TPhoneBookItem *item = store->GetAt(i);
            if (!item) continue;
            offer(item->name, item->mobile);
            // Contacts that AsContact accepts also offer their home and office numbers under the
            // same name; other items offer only the mobile number.
            if (const contacts::TPhoneBookItemEx *contact = contacts::AsContact(item)) {
                offer(contact->name, contact->home);
                offer(contact->name, contact->office);
            }
        }
    }
    return available;
}

namespace {

// Takes the given rows out of a list, in row order.
std::vector<TNamedNumber> TakeRows(std::vector<TNamedNumber> &from, std::vector<int> rows)
{
    // The taken rows come out in ascending order and are then erased from the end. For example,
    // rows {4,1} from a five-entry list take entries 1 and 4 and leave 0, 2 and 3.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<TNamedNumber> taken;
    for (int row : rows)
        if (row >= 0 && row < static_cast<int>(from.size())) taken.push_back(from[static_cast<size_t>(row)]);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= 0 && *it < static_cast<int>(from.size())) from.erase(from.begin() + *it);
    return taken;
}

} // namespace

void CSelectSenderModel::Add(std::vector<int> availableRows)
{
    std::vector<TNamedNumber> taken = TakeRows(m_available, std::move(availableRows));
    // The taken rows go to the front of the chosen list in ascending row order; Remove instead
    // appends rows to the end of the available list.
    m_chosen.insert(m_chosen.begin(), taken.begin(), taken.end());
}

void CSelectSenderModel::Remove(std::vector<int> chosenRows)
{
    std::vector<TNamedNumber> taken = TakeRows(m_chosen, std::move(chosenRows));
    m_available.insert(m_available.end(), taken.begin(), taken.end());
}

void CSelectSenderModel::Clear()
{
    // Every chosen number goes back to the end of the available list, after what is already there.
    m_available.insert(m_available.end(), m_chosen.begin(), m_chosen.end());
    m_chosen.clear();
}

// ---- CTemplateChoice

void CTemplateChoice::Select(int row)
{
    // An invalid row clears the selection but leaves new mode as it was; a valid row ends new
    // mode.
    m_selected = row >= 0 && row < static_cast<int>(Templates().size()) ? row : -1;
    if (m_selected >= 0) m_newMode = false;
}

void CTemplateChoice::New()
{
    m_newMode = true;
    m_selected = -1;
}

CTemplateChoice::SaveResult CTemplateChoice::Save(const std::string &text)
{
    if (m_newMode) {
        // In new mode, non-empty text is appended and becomes the selected last row, so a later
        // Save replaces that row.
        if (text.empty()) return SaveResult::Empty;
        m_templates.Add(text);
        m_selected = static_cast<int>(Templates().size()) - 1;
        m_newMode = false;
        return SaveResult::Saved;
    }
    if (m_selected < 0) {
        // Without a row, Save writes what the list holds (after deletions).
        m_templates.Save();
        // This result is returned even though the list was written.
        return SaveResult::NothingSelected;
    }
    // When editing a row, empty text neither replaces nor removes the row.
    if (text.empty()) return SaveResult::Empty;
    m_templates.Replace(static_cast<size_t>(m_selected), text);
    return SaveResult::Saved;
}

bool CTemplateChoice::Delete()
{
    if (m_selected < 0) return false;
    // The selection is cleared after the removal, so Result returns an empty string until another
    // row is selected.
    m_templates.Remove(static_cast<size_t>(m_selected));
    m_selected = -1;
    return true;
}

std::string CTemplateChoice::Result() const
{
    // Returns the selected template's text, or an empty string when no row is selected.
    return m_selected >= 0 ? Templates()[static_cast<size_t>(m_selected)] : std::string();
}

} // namespace carddash::ui
