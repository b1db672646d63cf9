// What the phonebook and search windows decide.
#include "carddash/ui/PhonebookWindowModel.h"

#include "card/AnsiText.h"
#include "card/contacts/ContactNames.h"

#include <atomic>

namespace carddash::ui {
namespace {

constexpr int kColumns = 6;
// One flag per list column for the whole process, kept across openings.
std::array<std::atomic<bool>, kColumns> g_sortFlags{};

} // namespace

std::vector<int> CPhonebookWindowModel::LocationTexts() const
{
    // Without an R-UIM the combo has two entries, so entry 1 means the data card; LocationOf reads
    // entries the same way.
    if (m_hasRuim) return {contacts::kTextLocationPC, contacts::kTextLocationRuim, contacts::kTextLocationCard};
    return {contacts::kTextLocationPC, contacts::kTextLocationCard};
}

std::vector<int> CPhonebookWindowModel::CardListTexts()
{
    return {kTextPbNormalNumbers, kTextPbEmergencyNumbers};
}

PhonebookLocation CPhonebookWindowModel::LocationOf(int locationEntry, int cardListEntry) const
{
    // A negative entry (no selection) counts as the PC. Without an R-UIM, entry 1 falls through to
    // the card; with one, entry 1 is the R-UIM and entry 2 the card. The card list then picks
    // Device at entry 0 or below, and Emergency otherwise.
    if (locationEntry <= 0) return PhonebookLocation::PC;
    if (m_hasRuim && locationEntry == 1) return PhonebookLocation::Ruim;
    return cardListEntry <= 0 ? PhonebookLocation::Device : PhonebookLocation::Emergency;
}

PhonebookButtons CPhonebookWindowModel::Buttons(PhonebookLocation location, int count, int capacity, int selected,
                                                bool onlineLock)
{
    PhonebookButtons b;
    // Call needs exactly one selected row and no online lock, even for emergency numbers; for
    // those, every other button keeps its default.
    b.call = selected == 1 && !onlineLock;
    if (location == PhonebookLocation::Emergency) return b;
    // While online, a card location refuses new, edit, delete and clear but still allows copying,
    // whereas the PC keeps editing and refuses copying.
    const bool card = location != PhonebookLocation::PC;
    const bool cardFree = !card || !onlineLock; // card locations stop while online
    const bool pcFree = card || !onlineLock;    // copying from the PC stops while online
    b.message = selected >= 1 && !onlineLock;
    b.newContact = count < capacity && cardFree;
    b.edit = selected == 1 && cardFree;
    b.del = selected >= 1 && cardFree;
    b.clear = count > 0 && cardFree;
    b.copy = selected >= 1 && pcFree;
    b.copyAll = count > 0 && pcFree;
    return b;
}

bool CPhonebookWindowModel::ColumnClick(int column, bool &ascending)
{
    if (column < 0 || column >= kColumns) return false;
    // Each click flips the column's flag; since every flag starts false, the first click on a
    // column gives ascending. An out-of-range column leaves ascending untouched.
    ascending = !g_sortFlags[static_cast<size_t>(column)].load();
    g_sortFlags[static_cast<size_t>(column)].store(ascending);
    // Only a click on column 0 returns true.
    return column == 0;
}

bool CPhonebookWindowModel::SortFlag(int column)
{
    if (column < 0 || column >= kColumns) return false;
    return g_sortFlags[static_cast<size_t>(column)].load();
}

void CPhonebookWindowModel::ResetSortFlags()
{
    // The flags are shared by every window in the process; clearing them makes the next click on
    // any column sort ascending.
    for (auto &flag : g_sortFlags)
        flag.store(false);
}

std::vector<std::string> CPhonebookWindowModel::CallNumbers(const contacts::TPhoneBookItem &record)
{
    std::vector<std::string> numbers;
    // Numbers come in the order mobile, home, office, with empty ones skipped; home and office are
    // read only from records that AsContact accepts.
    if (!record.mobile.empty()) numbers.push_back(record.mobile);
    if (const contacts::TPhoneBookItemEx *contact = contacts::AsContact(&record)) {
        if (!contact->home.empty()) numbers.push_back(contact->home);
        if (!contact->office.empty()) numbers.push_back(contact->office);
    }
    return numbers;
}

std::string CPhonebookWindowModel::MessageNumber(const contacts::TPhoneBookItem &record)
{
    if (!record.mobile.empty()) return record.mobile;
    if (const contacts::TPhoneBookItemEx *contact = contacts::AsContact(&record))
        return !contact->home.empty() ? contact->home : contact->office;
    return {};
}

PhonebookHandBack DecideHandBack(int action, const std::vector<Recipient> &selection, bool onlineLock)
{
    PhonebookHandBack back;
    // An empty selection or the online lock returns the default hand-back, so the main window gets
    // no recipients.
    if (selection.empty() || onlineLock) return back;
    if (action == kPbActionCall) {
        back.kind = PhonebookHandBack::Dial;
        // A call uses only the first selected pair, while a message takes every pair.
        back.recipients = {selection.front()};
    } else if (action == kPbActionMessage) {
        back.kind = PhonebookHandBack::Write;
        back.recipients = selection;
    }
    return back;
}

int NameLimitWhileTyping(const std::string &name)
{
    // Worked example: a name that is not double-byte gets kDetailNameMax; a double-byte name under
    // 6 characters gets 50. Otherwise the limit is the byte size of the first 6 characters: if
    // they take 12 bytes, the limit is 12.
    if (TextClass(name) != kTextDoubleByte) return kDetailNameMax;
    if (CharCount(name) < 6) return 50;
    return static_cast<int>(LeftChars(name, 6).size());
}

DetailCheck CheckDetail(const ContactDetail &detail)
{
    DetailCheck check;
    const struct {
        const std::string &text;
        int control, limit;
        bool shown;
    } boxes[] = {
        {detail.name, kIdcDetailName, kDetailNameMax, true},
        {detail.mobile, kIdcDetailMobile, kDetailNumberMax, true},
        {detail.home, kIdcDetailHome, kDetailNumberMax, detail.full},
        {detail.office, kIdcDetailOffice, kDetailNumberMax, detail.full},
    };
    // Boxes are checked in the order name, mobile, home, office, comparing the std::string's byte
    // size with the limit; the first box over its limit is reported. Home and office are checked
    // only in the full form, and email and remark are not checked here.
    for (const auto &box : boxes)
        if (box.shown && static_cast<int>(box.text.size()) > box.limit) {
            check.overLimitControl = box.control;
            check.limit = box.limit;
            return check;
        }
    // A missing name is reported before a missing number; a contact counts as having a number if
    // any one of the three is non-empty.
    if (detail.name.empty())
        check.text = kTextPbNoName;
    else if (detail.mobile.empty() && detail.home.empty() && detail.office.empty())
        check.text = kTextPbNoNumber;
    return check;
}

DestinationOptions DestinationChoices(int currentKind, bool hasRuim)
{
    DestinationOptions options;
    for (int kind = 0; kind < 3; ++kind) {
        // Only the R-UIM can be hidden, and only when there is none; currentKind is shown but
        // disabled.
        const bool available = kind != kPhonebookKindRUIM || hasRuim;
        options.shown[static_cast<size_t>(kind)] = available;
        options.enabled[static_cast<size_t>(kind)] = available && kind != currentKind;
        if (options.checked < 0 && options.enabled[static_cast<size_t>(kind)]) options.checked = kind;
    }
    return options;
}

NumberOptions NumberChoices(const std::string &mobile, const std::string &home, const std::string &office)
{
    NumberOptions options;
    const std::string *numbers[] = {&mobile, &home, &office};
    for (size_t i = 0; i < 3; ++i) {
        // A number is enabled only when non-empty, and the first enabled one is checked; checked
        // stays negative when all three are empty.
        options.enabled[i] = !numbers[i]->empty();
        if (options.checked < 0 && options.enabled[i]) options.checked = static_cast<int>(i);
    }
    return options;
}

SearchButtons SearchButtonStates(int selected)
{
    // The first and third states need at least one selected row, and the second needs exactly one.
    return {selected >= 1, selected == 1, selected >= 1};
}

} // namespace carddash::ui
