// The four phonebook stores of the device session, always walked in the
// order PC, card "ME", card "EN", R-UIM, and the name of a number over all
// of them.
#pragma once

#include "card/contacts/MatchRules.h"
#include "card/contacts/NameIndex.h"
#include "card/contacts/Phonebook.h"
#include "card/contacts/PhonebookEmbed.h"
#include "card/contacts/PhonebookSession.h"

#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace carddash::contacts {

class CPhonebookSet {
public:
    // runner shows the card stores' load progress (null: none is shown).
    explicit CPhonebookSet(IPhonebookSession &session, IProgressRunner *runner = nullptr);
    CPhonebookSet(const CPhonebookSet &) = delete;
    CPhonebookSet &operator=(const CPhonebookSet &) = delete;

    CPhonebookPC &PC() { return m_pc; }
    CPhonebookEmbed &Device() { return m_device; }
    CPhonebookEmbed &Emergency() { return m_emergency; }
    CPhonebookEmbed &Ruim() { return m_ruim; }
    // PC, "ME", "EN", R-UIM.
    std::array<CPhonebook *, 4> Stores() { return {&m_pc, &m_device, &m_emergency, &m_ruim}; }
    IPhonebookSession &Session() { return m_session; }
    bool HasRuim() { return m_session.HasRuim(); }

    // Loads the PC phonebook from its file (the user data folder's
    // "Phonebook.txt" unless a path is given); every change is written
    // there from then on.
    bool LoadPC(const std::string &path = {});
    // Writes the PC phonebook to its file (at the main window's close).
    bool SavePC();

    // The name of the first contact whose number matches: stores in order;
    // in each, an equal number, then the match rules and the 10-character
    // tail, then the tail test. Text 119 when no store knows the number.
    std::string GetNameByNumber(const std::string &number);
    // The same without the text 119: false when no contact matches.
    bool FindNameByNumber(const std::string &number, std::string &name);

    // The rules used by the lookups (tests); null: the process's rules.
    void SetMatchRules(const CPBMatchRules *rules);

    // The text number that names a store's location (139, 221, 281, 140).
    int LocationText(const CPhonebook *store) const;

private:
    IPhonebookSession &m_session;
    CPhonebookPC m_pc;
    CPhonebookEmbed m_device;
    CPhonebookEmbed m_emergency;
    CPhonebookEmbed m_ruim;

    std::mutex m_indexLock; // guards the index and the rules pointer; taken before the stores' record locks
    const CPBMatchRules *m_rules = nullptr;
    CNameIndex m_index;
};

} // namespace carddash::contacts
