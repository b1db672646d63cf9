// Finding contacts by a part of the name and/or a part of a number in the
// phonebook stores, and deleting the numbers found.
#pragma once

#include "card/contacts/Phonebook.h"

#include <string>
#include <string_view>
#include <vector>

namespace carddash::contacts {

// Which number of a contact a hit found.
constexpr int kFoundMobile = 0;
constexpr int kFoundOffice = 1;
constexpr int kFoundHome = 2;

struct TFindResult {
    int kind = kFoundMobile;
    std::string name;   // the contact's name when found
    std::string number; // the number found
    int position = 0;   // the contact's position in its store
    CPhonebook *store = nullptr;
};

enum class SearchMode { None, ByNumber, ByName, ByBoth };

// The mode the two boxes give (blanks around them do not count).
SearchMode SearchModeOf(std::string_view nameBox, std::string_view numberBox);

// The text lower-cased the way the search compares names: only single-byte
// letters change; double-byte characters stay whole.
std::string LowerName(std::string_view text);
// Whether needle occurs in text starting at a character boundary (a
// double-byte character is never matched by half).
bool ContainsText(std::string_view text, std::string_view needle);

// Searches the stores in the order given, contacts in store order. By name:
// every number of a contact whose name contains the name text (case
// ignored); by number: every number containing the number text; by both:
// every number containing the number text of a contact whose name contains
// the name text. Home and office numbers count for PC contacts only.
std::vector<TFindResult> SearchPhonebooks(const std::vector<CPhonebook *> &stores, std::string_view nameBox,
                                          std::string_view numberBox);

// Deletes the number a hit found: a card entry is deleted; from a PC
// contact only that number is removed, and the contact goes once it has no
// number left. Fails when the store no longer holds the number found at
// that position. entryRemoved tells whether the store lost the entry.
bool DeleteFindResult(const TFindResult &hit, bool *entryRemoved = nullptr);

// The search window's list: its hits in row order.
class IFindListView {
public:
    virtual ~IFindListView() = default;
    virtual void DeleteRow(int row) = 0;
};

class CFindResults {
public:
    void Assign(std::vector<TFindResult> hits) { m_hits = std::move(hits); }
    void Clear() { m_hits.clear(); }
    const std::vector<TFindResult> &Hits() const { return m_hits; }
    int Count() const { return static_cast<int>(m_hits.size()); }

    // Deletes the row's number (DeleteFindResult) and, on success, the row;
    // when the store lost the entry, the later hits of that store move up
    // with their entries, so every remaining row still names its contact.
    bool DeleteRow(int row, IFindListView *view);

private:
    std::vector<TFindResult> m_hits;
};

} // namespace carddash::contacts
