// An index over one store's numbers that answers "which contact does this
// number belong to" the way a walk over the store would: the first contact
// in store order whose number is equal (pass 1); else the first that the
// match rules or the 10-character tail bring together (pass 2); else the
// first whose number ends in it (pass 3, the tail test). Home and office
// numbers count for PC contacts. Built once per store revision, it answers
// in a few hash look-ups instead of three passes over every contact.
#pragma once

#include "carddash/contacts/MatchRules.h"
#include "carddash/contacts/Phonebook.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace carddash::contacts {

class CNameIndex {
public:
    // Indexes the store's records as they are now. The index refers to the
    // store's number texts: it is valid while Revision() is the store's.
    void Build(CPhonebook &store, const CPBMatchRules &rules);
    // The position of the answering contact; -1 when none (or no number).
    int Find(std::string_view number) const;

    bool IsBuilt() const { return m_built; }
    uint64_t Revision() const { return m_revision; }
    const CPBMatchRules *Rules() const { return m_rules; }

private:
    struct Field {
        int position;
        const std::string *number;
    };
    struct RuleKeys {
        std::string prefix, body;
        std::unordered_map<std::string, int> first; // key -> first position
        // What is left of the number after the prefix when it fits the body.
        bool Key(std::string_view number, std::string_view &key) const;
    };

    bool m_built = false;
    uint64_t m_revision = 0;
    const CPBMatchRules *m_rules = nullptr;
    bool m_withRules = false;
    std::unordered_map<std::string, int> m_exact;
    std::unordered_map<std::string, int> m_folded; // lower-cased; only with rules
    std::vector<RuleKeys> m_ruleKeys;
    std::unordered_map<std::string, std::vector<Field>> m_byLastTen; // positions ascending
};

} // namespace carddash::contacts
