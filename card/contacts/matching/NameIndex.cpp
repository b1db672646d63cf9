/*
 * Indexes every mobile, home and office number of the phone-book stores so that finding a number's
 * contact takes hash lookups instead of a walk over each contact. Build gives each number an order
 * value that packs the store index and position. m_first keeps the lowest order for each (kind,
 * text) key, under exact, case-folded and per-rule keys. m_tailChains links the numbers that share
 * their last ten characters, in ascending order. IsCurrent compares the stores, their revisions
 * and the rules object so a stale index can be rebuilt. Find ranks the candidates of its three
 * passes and decodes the lowest rank.
 */
#include "card/contacts/NameIndex.h"

#include "platform/AsciiCase.h"

#include <algorithm>

namespace carddash::contacts {
namespace {

// An order keeps the position in its low 28 bits and the store index above them.
constexpr uint32_t kPositionBits = 28;
constexpr uint32_t kPositionMask = (1u << kPositionBits) - 1;

uint32_t StoreOf(uint32_t order)
{
    return order >> kPositionBits;
}

bool HasUpper(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// A rank orders candidates: store first, then pass, then position.
uint64_t Rank(uint32_t order, uint32_t pass)
{
    // Store sits in the high 32 bits, pass in bits 28–31 and position below, so store 0 at pass 3,
    // position 5 still ranks before store 1 at pass 1, position 0.
    return (static_cast<uint64_t>(StoreOf(order)) << 32) | (static_cast<uint64_t>(pass) << kPositionBits) |
           (order & kPositionMask);
}

} // namespace

bool CNameIndex::Rule::Key(std::string_view number, std::string_view &key) const
{
    // A number that lacks the prefix is checked whole against the body.
    key = number.substr(0, prefix.size()) == prefix ? number.substr(prefix.size()) : number;
    if (key.size() != body.size()) return false;
    for (size_t i = 0; i < key.size(); ++i)
        if (body[i] != 'x' && body[i] != key[i]) return false;
    return true;
}

void CNameIndex::Insert(uint32_t kind, std::string_view text, uint32_t order)
{
    // The first contact in store order keeps the key.
    m_first.try_emplace(Key{kind, text}, order);
}

uint32_t CNameIndex::Lookup(uint32_t kind, std::string_view text) const
{
    auto it = m_first.find(Key{kind, text});
    return it == m_first.end() ? kNone : it->second;
}

void CNameIndex::Build(std::span<CPhonebook *const> stores, const CPBMatchRules &rules)
{
    m_first.clear();
    m_tailChains.clear();
    m_tails.clear();
    m_foldedTexts.clear();
    m_ruleKeys.clear();
    m_stores.assign(stores.begin(), stores.end());
    m_revisions.clear();
    m_rules = &rules;
    // Folded keys are only needed with rules, because MatchRule's case-insensitive equality is
    // reached only through a rule.
    m_withRules = !rules.Rules().empty();
    for (const std::string &rule : rules.Rules()) {
        size_t firstX = rule.find('x');
        if (firstX == std::string::npos) continue; // such a rule only matches numbers equal but for case
        m_ruleKeys.push_back({rule.substr(0, firstX), rule.substr(firstX), false});
    }
    size_t numbers = 0;
    for (CPhonebook *store : stores)
        numbers += static_cast<size_t>(store->GetCount()) * 2;
    m_first.reserve(numbers);
    m_tailChains.reserve(numbers);
    m_tails.reserve(numbers);

    for (uint32_t s = 0; s < stores.size(); ++s) {
        CPhonebook &store = *stores[s];
        m_revisions.push_back(store.Revision());
        // Positions stay below kPositionMask so they fit in the order's position bits.
        const int count = std::min(store.GetCount(), static_cast<int>(kPositionMask));
        for (int position = 0; position < count; ++position) {
            const TPhoneBookItem *record = store.GetAt(position);
            if (!record) continue;
            const uint32_t order = (s << kPositionBits) | static_cast<uint32_t>(position);
            const TPhoneBookItemEx *contact = AsContact(record);
            const std::string *values[] = {&record->mobile, contact ? &contact->home : nullptr,
                                           contact ? &contact->office : nullptr};
            for (const std::string *value : values) {
                if (!value || value->empty()) continue;
                const std::string_view number(*value);
                Insert(kExact, number, order);
                // Keys that are the number itself are found through it.
                if (m_withRules && HasUpper(number)) {
                    // Numbers without upper case need no folded key: their exact key already
                    // equals the lowered probe.
                    m_foldedTexts.push_back(platform::LowerAscii(number));
                    Insert(kFolded, m_foldedTexts.back(), order);
                }
                for (uint32_t r = 0; r < m_ruleKeys.size(); ++r) {
                    Rule &rule = m_ruleKeys[r];
                    std::string_view key;
                    // Only numbers that carry the rule's prefix get a rule key, and numbers
                    // without it are reached through their exact key in Find. anyPrefixed lets
                    // Find skip a rule whose table stayed empty.
                    if (!rule.prefix.empty() && number.substr(0, rule.prefix.size()) == rule.prefix &&
                        rule.Key(number, key)) {
                        Insert(kFirstRule + r, key, order);
                        rule.anyPrefixed = true;
                    }
                }
                // Each last-ten text maps to the first and last index of its chain in m_tails, and
                // new entries go on the end, so a chain runs in ascending order.
                const std::string_view lastTen = LastTen(number);
                const uint32_t index = static_cast<uint32_t>(m_tails.size());
                m_tails.push_back({order, value, kNone});
                auto [chain, added] = m_tailChains.try_emplace(lastTen, index, index);
                if (!added) {
                    m_tails[chain->second.second].next = index;
                    chain->second.second = index;
                }
            }
        }
    }
}

bool CNameIndex::IsCurrent(std::span<CPhonebook *const> stores, const CPBMatchRules &rules) const
{
    // The rules are compared by address, so a different rules object always forces a rebuild.
    if (m_rules != &rules || stores.size() != m_stores.size()) return false;
    for (size_t s = 0; s < stores.size(); ++s)
        if (stores[s] != m_stores[s] || stores[s]->Revision() != m_revisions[s]) return false;
    return true;
}

bool CNameIndex::Find(std::string_view number, int &store, int &position) const
{
    if (number.empty()) return false;
    // best holds the lowest rank seen so far, and UINT64_MAX means nothing was found.
    uint64_t best = UINT64_MAX;
    auto consider = [&](uint32_t order, uint32_t pass) {
        if (order != kNone) best = std::min(best, Rank(order, pass));
    };
    // Pass 1: an equal number.
    consider(Lookup(kExact, number), 1);
    // Pass 2: the rules (each also matches numbers equal but for case), or
    // the number equal to a contact number's last 10 characters.
    if (m_withRules && HasUpper(number)) {
        // A probe with upper case is lowered and looked up both among the stored numbers and among
        // the lowered copies of stored upper-case numbers.
        const std::string folded = platform::LowerAscii(number);
        consider(Lookup(kExact, folded), 2);
        consider(Lookup(kFolded, folded), 2);
    } else if (m_withRules) {
        consider(Lookup(kFolded, number), 2);
    }
    for (uint32_t r = 0; r < m_ruleKeys.size(); ++r) {
        const Rule &rule = m_ruleKeys[r];
        std::string_view key;
        if (!rule.Key(number, key)) continue;
        // A stored number without the prefix is its own key.
        if (key.size() != number.size() && key.substr(0, rule.prefix.size()) != rule.prefix)
            consider(Lookup(kExact, key), 2);
        if (rule.anyPrefixed) consider(Lookup(kFirstRule + r, key), 2);
    }
    // Pass 2's last-ten check: a short probe matches a number whose last ten characters equal it,
    // and the chain's first entry is the earliest.
    if (number.size() <= 10) {
        auto chain = m_tailChains.find(number);
        if (chain != m_tailChains.end()) consider(m_tails[chain->second.first].order, 2);
    }
    // Pass 3: the tail test, where a store before the best answer so far
    // could still answer; candidates end in the number's last 10.
    if (number.size() >= 10) {
        auto chain = m_tailChains.find(LastTen(number));
        if (chain != m_tailChains.end()) {
            for (uint32_t i = chain->second.first; i != kNone; i = m_tails[i].next) {
                const Tail &tail = m_tails[i];
                // The chain is ascending, so once an entry's rank reaches best, no later entry can
                // beat it.
                if (Rank(tail.order, 3) >= best) break;
                if (IsTailMatch(number, *tail.number)) {
                    best = Rank(tail.order, 3);
                    break;
                }
            }
        }
    }
    if (best == UINT64_MAX) return false;
    // The pass bits are dropped here, and only the store and position come back.
    store = static_cast<int>(best >> 32);
    position = static_cast<int>(best & kPositionMask);
    return true;
}

} // namespace carddash::contacts
