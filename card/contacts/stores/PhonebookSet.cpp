/*
 * Groups the PC phonebook and three card stores (device, emergency, R-UIM) over one session, and
 * answers caller-name lookups across all four. A lookup takes the index lock, then all four
 * stores' record locks together. It rebuilds the shared number index when the index no longer
 * matches the stores or the active match rules, then reads the name from the store and position
 * the index returns. SetMatchRules changes the rules under the same index lock, so a lookup never
 * sees them change halfway.
 */
#include "card/contacts/PhonebookSet.h"

#include "card/TextTable.h"
#include "card/contacts/ContactNames.h"

namespace carddash::contacts {
namespace {

const std::string &UnknownName()
{
    // Built from the text table on the first call only; later calls return the same string.
    static const std::string text = GetText(kTextUnknownName);
    return text;
}

} // namespace

// The card stores share the session and progress runner and differ only by storage kind; m_pc is
// default-constructed.
CPhonebookSet::CPhonebookSet(IPhonebookSession &session, IProgressRunner *runner)
    : m_session(session), m_device(session, kStorageDevice, runner), m_emergency(session, kStorageEmergency, runner),
      m_ruim(session, kStorageRuim, runner)
{
}

bool CPhonebookSet::LoadPC(const std::string &path)
{
    // An empty path falls back to the default phonebook file.
    return m_pc.Load(path.empty() ? PhonebookFilePath() : path);
}

bool CPhonebookSet::SavePC()
{
    // Saves to the PC store's autosave file if one is set, otherwise to the default file.
    std::string path = m_pc.AutoSaveFile().empty() ? PhonebookFilePath() : m_pc.AutoSaveFile();
    return m_pc.Save(path);
}

std::string CPhonebookSet::GetNameByNumber(const std::string &number)
{
    std::string name;
    // A miss, including an empty number, gives the unknown-name text, never an empty string.
    return FindNameByNumber(number, name) ? name : UnknownName();
}

bool CPhonebookSet::FindNameByNumber(const std::string &number, std::string &name)
{
    if (number.empty()) return false;
    // The index lock comes before the four record locks; scoped_lock takes those four together
    // without deadlocking among them.
    std::lock_guard<std::mutex> indexGuard(m_indexLock);
    // Rules given to SetMatchRules win; with none set, MatchRules() is used.
    const CPBMatchRules &rules = m_rules ? *m_rules : MatchRules();
    const std::array<CPhonebook *, 4> stores = Stores();
    // No store changes while the index is checked, built or read.
    std::scoped_lock storeGuard(m_pc.RecordLock(), m_device.RecordLock(), m_emergency.RecordLock(),
                                m_ruim.RecordLock());
    if (!m_index.IsCurrent(stores, rules)) m_index.Build(stores, rules);
    int store = 0, position = 0;
    if (!m_index.Find(number, store, position)) return false;
    // The index's store number is a position in the Stores() array, so both must follow the same
    // order; a record gone from that position counts as no match.
    const TPhoneBookItem *record = stores[store]->GetAt(position);
    if (!record) return false;
    name = record->name;
    return true;
}

void CPhonebookSet::SetMatchRules(const CPBMatchRules *rules)
{
    std::lock_guard<std::mutex> guard(m_indexLock);
    m_rules = rules;
}

// Any other pointer, null included, counts as the PC store.
int CPhonebookSet::LocationText(const CPhonebook *store) const
{
    if (store == &m_device) return kTextLocationCard;
    if (store == &m_emergency) return kTextEmergencyNumbers;
    if (store == &m_ruim) return kTextLocationRuim;
    return kTextLocationPC;
}

} // namespace carddash::contacts
