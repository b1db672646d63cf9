// The contact search and the deletion of found numbers.
#include "card/contacts/PhonebookSearch.h"

#include "card/contacts/TextLines.h"
#include "platform/CodePage.h"

namespace carddash::contacts {
namespace {

void AddHit(std::vector<TFindResult> &hits, CPhonebook *store, int position, const std::string &name, int kind,
            const std::string &number)
{
    hits.push_back({kind, name, number, position, store});
}

} // namespace

// Boxes holding only whitespace count as empty.
SearchMode SearchModeOf(std::string_view nameBox, std::string_view numberBox)
{
    bool name = !Trim(nameBox).empty(), number = !Trim(numberBox).empty();
    if (name && number) return SearchMode::ByBoth;
    if (name) return SearchMode::ByName;
    if (number) return SearchMode::ByNumber;
    return SearchMode::None;
}

std::string LowerName(std::string_view text)
{
    std::string lower(text);
    // Stepping by AnsiCharLength lowers only single-byte characters and leaves trail bytes of
    // double-byte characters alone, even when they fall in A–Z.
    for (size_t pos = 0; pos < lower.size(); pos += platform::AnsiCharLength(lower, pos))
        if (lower[pos] >= 'A' && lower[pos] <= 'Z') lower[pos] = static_cast<char>(lower[pos] - 'A' + 'a');
    return lower;
}

bool ContainsText(std::string_view text, std::string_view needle)
{
    if (needle.empty()) return true;
    // Compares start only at character boundaries, so a needle never matches inside a double-byte
    // character. An empty needle matches any text.
    for (size_t pos = 0; pos + needle.size() <= text.size(); pos += platform::AnsiCharLength(text, pos))
        if (text.compare(pos, needle.size(), needle) == 0) return true;
    return false;
}

std::vector<TFindResult> SearchPhonebooks(const std::vector<CPhonebook *> &stores, std::string_view nameBox,
                                          std::string_view numberBox)
{
    std::vector<TFindResult> hits;
    const SearchMode mode = SearchModeOf(nameBox, numberBox);
    if (mode == SearchMode::None) return hits;
    // The typed name is lowered the same way as each record's name, which makes the containment
    // test ignore ASCII case. The number is compared as typed once trimmed.
    const std::string name = LowerName(Trim(nameBox));
    const std::string number = Trim(numberBox);
    for (CPhonebook *store : stores) {
        if (!store) continue;
        const int count = store->GetCount();
        for (int i = 0; i < count; ++i) {
            const TPhoneBookItem *record = store->GetAt(i);
            if (!record) continue;
            // The name must match in ByName and ByBoth, and it is ignored in ByNumber.
            if (mode != SearchMode::ByNumber && !ContainsText(LowerName(record->name), name)) continue;
            const TPhoneBookItemEx *contact = AsContact(record);
            const std::pair<int, const std::string *> numbers[] = {
                {kFoundMobile, &record->mobile},
                {kFoundHome, contact ? &contact->home : nullptr},
                {kFoundOffice, contact ? &contact->office : nullptr},
            };
            for (const auto &[kind, value] : numbers) {
                if (!value || value->empty()) continue;
                // ByName lists every non-empty number, and the other modes only numbers that
                // contain the typed text. Each number is its own hit, tagged with its kind.
                if (mode == SearchMode::ByName || ContainsText(*value, number))
                    AddHit(hits, store, i, record->name, kind, *value);
            }
        }
    }
    return hits;
}

bool DeleteFindResult(const TFindResult &hit, bool *entryRemoved)
{
    if (entryRemoved) *entryRemoved = false;
    if (!hit.store) return false;
    const TPhoneBookItem *record = hit.store->GetAt(hit.position);
    // The entry must still be the one found.
    if (!record || record->name != hit.name) return false;
    // Stores other than CPhonebookPC hold one number per entry, so only a mobile hit is deleted,
    // and it takes the whole entry.
    auto *pc = dynamic_cast<CPhonebookPC *>(hit.store);
    if (!pc) {
        if (record->mobile != hit.number || !hit.store->Delete(hit.position)) return false;
        if (entryRemoved) *entryRemoved = true;
        return true;
    }
    // For a PC contact only the found field is cleared, in a copy. The entry is edited in place
    // while another number remains and deleted once none does.
    TPhoneBookItemEx copy(*record);
    std::string *field = hit.kind == kFoundMobile   ? &copy.mobile
                         : hit.kind == kFoundOffice ? &copy.office
                         : hit.kind == kFoundHome   ? &copy.home
                                                    : nullptr;
    // An unknown kind leaves field null, and a number that changed since the search no longer
    // equals the hit, so both are refused.
    if (!field || *field != hit.number) return false;
    field->clear();
    if (!copy.mobile.empty() || !copy.home.empty() || !copy.office.empty()) {
        pc->Edit(copy, hit.position);
    } else {
        pc->Delete(hit.position);
        if (entryRemoved) *entryRemoved = true;
    }
    return true;
}

bool CFindResults::DeleteRow(int row, IFindListView *view)
{
    if (row < 0 || row >= Count()) return false;
    // The hit is copied before erase, which invalidates references into m_hits.
    const TFindResult hit = m_hits[row];
    bool removed = false;
    if (!DeleteFindResult(hit, &removed)) return false;
    m_hits.erase(m_hits.begin() + row);
    if (view) view->DeleteRow(row);
    // Removing an entry shifts the later positions of that store down by one, so hits after it are
    // adjusted to keep naming their entries. Clearing one field moves nothing.
    if (removed)
        for (TFindResult &other : m_hits)
            if (other.store == hit.store && other.position > hit.position) --other.position;
    return true;
}

} // namespace carddash::contacts
