/*
 * Combines the PC phonebook with the card's device, emergency and RUIM stores, and looks up names
 * by number across them. Each store has its own name index. A lookup rebuilds an index lazily when
 * it is missing, when its store's revision has changed or when the active match rules have
 * changed. The first store in Stores() order that gives a matching record supplies the name.
 */
#include "carddash/contacts/PhonebookSet.h"

#include "carddash/TextTable.h"
#include "carddash/contacts/ContactNames.h"

namespace carddash::contacts {
namespace {

const std::string &UnknownName()
{
    // The text is built from the text table on first use and shared by all later calls.
    static const std::string text = GetText(kTextUnknownName);
    return text;
}

} // namespace

CPhonebookSet::CPhonebookSet(IPhonebookSession &session, IProgressRunner *runner)
    : m_session(session), m_device(session, kStorageDevice, runner), m_emergency(session, kStorageEmergency, runner),
      m_ruim(session, kStorageRuim, runner)
{
}

bool CPhonebookSet::LoadPC(const std::string &path)
{
    return m_pc.Load(path.empty() ? PhonebookFilePath() : path);
}

bool CPhonebookSet::SavePC()
{
    // Saving goes to the PC store's autosave file when it has one, and otherwise to the default
    // path in the user data folder.
    std::string path = m_pc.AutoSaveFile().empty() ? PhonebookFilePath() : m_pc.AutoSaveFile();
    return m_pc.Save(path);
}

std::string CPhonebookSet::GetNameByNumber(const std::string &number)
{
    std::string name;
    return FindNameByNumber(number, name) ? name : UnknownName();
}

bool CPhonebookSet::FindNameByNumber(const std::string &number, std::string &name)
{
    if (number.empty()) return false;
    // m_indexLock is held for the whole search, so SetMatchRules cannot swap the rules while
    // indexes are compared against them or rebuilt. Each store's own record lock is taken inside
    // it.
    std::lock_guard<std::mutex> indexGuard(m_indexLock);
    const CPBMatchRules &rules = m_rules ? *m_rules : MatchRules();
    std::array<CPhonebook *, 4> stores = Stores();
    for (size_t i = 0; i < stores.size(); ++i) {
        CPhonebook &store = *stores[i];
        std::lock_guard<std::mutex> storeGuard(store.RecordLock());
        CNameIndex &index = m_indexes[i];
        if (!index.IsBuilt() || index.Revision() != store.Revision() || index.Rules() != &rules)
            index.Build(store, rules);
        int position = index.Find(number);
        if (position < 0) continue;
        const TPhoneBookItem *record = store.GetAt(position);
        if (!record) continue;
        name = record->name;
        return true;
    }
    return false;
}

void CPhonebookSet::SetMatchRules(const CPBMatchRules *rules)
{
    std::lock_guard<std::mutex> guard(m_indexLock);
    m_rules = rules;
}

int CPhonebookSet::LocationText(const CPhonebook *store) const
{
    if (store == &m_device) return kTextLocationCard;
    if (store == &m_emergency) return kTextEmergencyNumbers;
    if (store == &m_ruim) return kTextLocationRuim;
    return kTextLocationPC;
}

} // namespace carddash::contacts
