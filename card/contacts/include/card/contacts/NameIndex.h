// An index over the numbers of the phonebook stores that answers "which
// contact does this number belong to" exactly as a walk over the stores
// would: stores in order; in each store, the first contact whose number is
// equal (pass 1), else the first that the match rules or the 10-character
// tail bring together (pass 2), else the first whose number ends in it
// (pass 3, the tail test); home and office numbers count for PC contacts.
//
// Every candidate gets a rank (store, pass, position); the answer is the
// smallest. Numbers are hash keys to the first contact that has them, and
// so are the few keys that differ from a number: a number folded to lower
// case where it had capitals, and what a rule leaves of a number that
// begins with its prefix. Numbers are also chained by their last 10
// characters in store order: the first of a chain answers the 10-character
// comparison of pass 2, and the chain holds every candidate of the tail
// test. A lookup is a few hash probes. The keys point into the stores'
// number texts: the index is valid while no store has changed.
#pragma once

#include "card/contacts/MatchRules.h"
#include "card/contacts/Phonebook.h"

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace carddash::contacts {

class CNameIndex {
public:
    // Indexes the stores' records as they are now (at most 4 stores).
    void Build(std::span<CPhonebook *const> stores, const CPBMatchRules &rules);
    // Whether the index still describes these stores with these rules.
    bool IsCurrent(std::span<CPhonebook *const> stores, const CPBMatchRules &rules) const;
    // The answering contact: its store (index into the stores built over)
    // and its position. False when none answers (or the number is empty).
    bool Find(std::string_view number, int &store, int &position) const;

private:
    struct Key {
        uint32_t kind; // kExact, kFolded, or kFirstRule + the rule's number
        std::string_view text;
        bool operator==(const Key &other) const { return kind == other.kind && text == other.text; }
    };
    struct KeyHash {
        size_t operator()(const Key &key) const
        {
            return std::hash<std::string_view>()(key.text) ^ (static_cast<size_t>(key.kind) * 0x9E3779B97F4A7C15ull);
        }
    };
    struct Rule {
        std::string prefix, body;
        bool anyPrefixed = false; // some stored number begins with the prefix and fits
        // What is left of the number after the prefix, when it fits the body.
        bool Key(std::string_view number, std::string_view &key) const;
    };
    // One number whose last 10 characters are the same as others': a chain
    // in store order.
    struct Tail {
        uint32_t order;
        const std::string *number;
        uint32_t next;
    };
    static constexpr uint32_t kExact = 0, kFolded = 1, kFirstRule = 2;
    static constexpr uint32_t kNone = UINT32_MAX;

    void Insert(uint32_t kind, std::string_view text, uint32_t order);
    uint32_t Lookup(uint32_t kind, std::string_view text) const;

    std::vector<uint64_t> m_revisions;
    std::vector<const CPhonebook *> m_stores;
    const CPBMatchRules *m_rules = nullptr;
    bool m_withRules = false;
    std::vector<Rule> m_ruleKeys;
    std::unordered_map<Key, uint32_t, KeyHash> m_first; // key -> order (store << 28 | position) of its first contact
    std::unordered_map<std::string_view, std::pair<uint32_t, uint32_t>> m_tailChains; // last 10 -> (first, last)
    std::vector<Tail> m_tails;
    std::deque<std::string> m_foldedTexts; // folded numbers that differ from the stored ones
};

} // namespace carddash::contacts
