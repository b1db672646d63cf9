/*
 * Finds which contact of one phone book a number belongs to, using hash maps instead of walking
 * the store. Build runs once and fills the maps from each position's mobile number, and for
 * contacts also the home and office numbers. Each map keeps the first position for a key. Find
 * then reads the maps in the order of the three passes. The index keeps pointers to the store's
 * number strings and to the rules object, so it is only right while the store's revision and that
 * rules object are unchanged.
 */
#include "carddash/contacts/NameIndex.h"

#include <algorithm>
#include <climits>

namespace carddash::contacts {
namespace {

// Only ASCII A to Z are lowered; every other byte, such as a multi-byte character, stays as it is.
std::string Folded(std::string_view text)
{
    std::string folded(text);
    for (char &c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// INT_MAX stands for "not found", so std::min over several look-ups keeps the smallest, earliest
// position.
template <typename Map> int Lookup(const Map &map, const std::string &key)
{
    auto it = map.find(key);
    return it == map.end() ? INT_MAX : it->second;
}

} // namespace

// Example: the rule "00x1" gives prefix "00" and body "x1". Both "0051" and "51" give the key "51"
// and fit. "0052" fails, because the body's '1' must match exactly.
bool CNameIndex::RuleKeys::Key(std::string_view number, std::string_view &key) const
{
    key = number.substr(0, prefix.size()) == prefix ? number.substr(prefix.size()) : number;
    if (key.size() != body.size()) return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (body[i] != 'x' && body[i] != key[i]) return false;
    return true;
}

void CNameIndex::Build(CPhonebook &store, const CPBMatchRules &rules)
{
    m_exact.clear();
    m_folded.clear();
    m_ruleKeys.clear();
    m_byLastTen.clear();
    for (const std::string &rule : rules.Rules()) {
        size_t firstX = rule.find('x');
        // With no 'x', the rule has no body to key on; the folded map still covers it.
        if (firstX == std::string::npos) continue; // such a rule only matches equal numbers
        m_ruleKeys.push_back({rule.substr(0, firstX), rule.substr(firstX), {}});
    }
    // This is true even when no rule has an 'x', so any rule at all turns on equality that ignores
    // case.
    const bool withRules = !rules.Rules().empty();
    const int count = store.GetCount();
    m_exact.reserve(static_cast<size_t>(count) * 2);
    m_byLastTen.reserve(static_cast<size_t>(count) * 2);
    for (int position = 0; position < count; ++position) {
        const TPhoneBookItem *record = store.GetAt(position);
        if (!record) continue;
        const TPhoneBookItemEx *contact = AsContact(record);
        const std::string *numbers[] = {&record->mobile, contact ? &contact->home : nullptr,
                                        contact ? &contact->office : nullptr};
        for (const std::string *number : numbers) {
            if (!number || number->empty()) continue;
            // try_emplace keeps the first position it sees. Positions rise through the loop, so
            // each key maps to the first contact in store order, as the walk would find.
            m_exact.try_emplace(*number, position);
            if (withRules) m_folded.try_emplace(Folded(*number), position);
            for (RuleKeys &keys : m_ruleKeys) {
                std::string_view key;
                if (keys.Key(*number, key)) keys.first.try_emplace(std::string(key), position);
            }
            // Every number is appended, not only the first, so pass 3 can try each candidate in
            // turn. Positions go in ascending, so front() is the earliest.
            m_byLastTen[std::string(LastTen(*number))].push_back({position, number});
        }
    }
    m_built = true;
    m_revision = store.Revision();
    m_rules = &rules;
    m_withRules = withRules;
}

int CNameIndex::Find(std::string_view number) const
{
    if (number.empty()) return -1;
    const std::string key(number);
    // Pass 1: an equal number.
    if (auto it = m_exact.find(key); it != m_exact.end()) return it->second;
    // Pass 2: the rules (each also matches numbers equal but for case), or
    // the number equal to a contact number's last 10 characters.
    int best = INT_MAX;
    // Pass 2 takes the smallest position from every source. The earliest contact that any rule or
    // the tail brings together wins, not the first source that matches.
    if (m_withRules) best = std::min(best, Lookup(m_folded, Folded(number)));
    for (const RuleKeys &keys : m_ruleKeys) {
        std::string_view ruleKey;
        if (keys.Key(number, ruleKey)) best = std::min(best, Lookup(keys.first, std::string(ruleKey)));
    }
    if (number.size() <= 10)
        if (auto it = m_byLastTen.find(key); it != m_byLastTen.end()) best = std::min(best, it->second.front().position);
    if (best != INT_MAX) return best;
    // Pass 3: the tail test; every candidate ends in the number's last 10.
    if (number.size() < 10) return -1;
    auto it = m_byLastTen.find(std::string(LastTen(number)));
    if (it == m_byLastTen.end()) return -1;
    for (const Field &field : it->second)
        if (IsTailMatch(number, *field.number)) return field.position;
    return -1;
}

} // namespace carddash::contacts
