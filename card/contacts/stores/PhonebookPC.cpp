// The PC phonebook: contacts with six fields in "Phonebook.txt", written
// after every change.
#include "card/contacts/Phonebook.h"

#include "card/contacts/ContactNames.h"

#include <algorithm>

namespace carddash::contacts {
namespace {

// A field that is empty on either side never counts as equal.
bool SameValue(const std::string &a, const std::string &b)
{
    return !a.empty() && !b.empty() && a == b;
}

} // namespace

bool NameLess(const std::string &a, const std::string &b)
{
    // Byte order, a shorter name first on a common start.
    return std::string_view(a).compare(b) < 0;
}

bool CPhonebookPC::Add(const TPhoneBookItem &record)
{
    // The TPhoneBookItemEx constructor copies all six fields from a contact, and only name and
    // mobile from a plain record.
    auto contact = std::make_unique<TPhoneBookItemEx>(record);
    {
        std::lock_guard<std::mutex> guard(RecordLock());
        m_contacts.push_back(std::move(contact));
        Touch();
    }
    // Changed runs after the lock is released, so the save never happens under RecordLock.
    Changed();
    return true;
}

bool CPhonebookPC::Delete(int index)
{
    if (index < 0 || index >= GetCount()) return false;
    {
        std::lock_guard<std::mutex> guard(RecordLock());
        m_contacts.erase(m_contacts.begin() + index);
        Touch();
    }
    Changed();
    return true;
}

bool CPhonebookPC::Edit(const TPhoneBookItem &record, int index)
{
    if (index < 0 || index >= GetCount()) return false;
    auto contact = std::make_unique<TPhoneBookItemEx>(record);
    {
        std::lock_guard<std::mutex> guard(RecordLock());
        // The whole contact is replaced, so the fields a plain record lacks become empty.
        m_contacts[index] = std::move(contact);
        Touch();
    }
    Changed();
    return true;
}

const TPhoneBookItem *CPhonebookPC::GetAt(int index)
{
    return Contact(index);
}

const TPhoneBookItemEx *CPhonebookPC::Contact(int index)
{
    if (index < 0 || index >= static_cast<int>(m_contacts.size())) return nullptr;
    return m_contacts[index].get();
}

int CPhonebookPC::GetCount()
{
    return static_cast<int>(m_contacts.size());
}

int CPhonebookPC::CheckDuplicate(const TPhoneBookItem &record, int except)
{
    // The probe gives a plain record an empty home, office, email and remark, and SameValue never
    // matches an empty field. So a match is identical only when all five of those fields are
    // filled and equal and the name is equal. Names compare plainly, so two empty names do match.
    const TPhoneBookItemEx probe(record);
    bool overlap = false;
    for (size_t i = 0; i < m_contacts.size(); ++i) {
        if (static_cast<int>(i) == except) continue;
        const auto &c = m_contacts[i];
        bool sameName = c->name == probe.name;
        bool mobile = SameValue(c->mobile, probe.mobile), home = SameValue(c->home, probe.home),
             office = SameValue(c->office, probe.office), email = SameValue(c->email, probe.email),
             remark = SameValue(c->remark, probe.remark);
        if (sameName && mobile && home && office && email && remark) return kDuplicateIdentical;
        if (sameName || mobile || home || office || email || remark) overlap = true;
    }
    return overlap ? kDuplicatePartly : kDuplicateNone;
}

bool CPhonebookPC::Find(const TPhoneBookItem &record, int *index, bool exact)
{
    const TPhoneBookItemEx *probe = AsContact(&record);
    for (size_t i = 0; i < m_contacts.size(); ++i) {
        const TPhoneBookItemEx &c = *m_contacts[i];
        bool found;
        if (exact) {
            found = c.name == record.name && c.mobile == record.mobile;
        } else {
            found = c.name == record.name || c.mobile == record.mobile;
            // A loose match on name or number must, for a contact probe, also agree exactly on the
            // other four fields, empty ones included; for a plain record the name or number alone
            // is enough.
            if (found && probe)
                found = c.home == probe->home && c.office == probe->office && c.email == probe->email &&
                        c.remark == probe->remark;
        }
        if (found) {
            if (index) *index = static_cast<int>(i);
            return true;
        }
    }
    if (index) *index = -1;
    return false;
}

void CPhonebookPC::Sort(bool ascending)
{
    auto less = [ascending](const std::unique_ptr<TPhoneBookItemEx> &a, const std::unique_ptr<TPhoneBookItemEx> &b) {
        return ascending ? NameLess(a->name, b->name) : NameLess(b->name, a->name);
    };
    // An order that is already right is not a change (the window sorts at
    // every opening).
    if (std::is_sorted(m_contacts.begin(), m_contacts.end(), less)) return;
    {
        std::lock_guard<std::mutex> guard(RecordLock());
        std::stable_sort(m_contacts.begin(), m_contacts.end(), less);
        Touch();
    }
    Changed();
}

int CPhonebookPC::GetCapacity()
{
    return kPCCapacity;
}

bool CPhonebookPC::Save(const std::string &path)
{
    // Every save writes the whole list afresh.
    return platform::SaveUserFile(path, FormatPhonebookFile(m_contacts));
}

bool CPhonebookPC::Load(const std::string &path)
{
    std::string content;
    const platform::FileRead read = platform::LoadUserFile(path, content);
    // What could be read of an unreadable file (now moved aside) still counts.
    bool complete = true;
    ContactList contacts = ParsePhonebookFile(content, &complete);
    // The damaged file is kept aside only when it was actually read and did not parse whole. The
    // contacts found replace the list either way, and Load does not call Changed, so the list read
    // is not written back.
    if (read == platform::FileRead::Read && !complete) platform::KeepDamagedFile(path, content);
    {
        std::lock_guard<std::mutex> guard(RecordLock());
        m_contacts = std::move(contacts);
        Touch();
    }
    // From here on every change saves to path, and the list just read counts as saved.
    m_autoSaveFile = path;
    m_dirty = false;
    m_autoSaveOk = true;
    return read == platform::FileRead::Read;
}

void CPhonebookPC::EndBatch()
{
    // The depth check stops an unmatched EndBatch from going below zero. Changes held back by the
    // batch are saved once, when the outermost batch ends.
    if (m_batchDepth > 0 && --m_batchDepth == 0 && m_dirty) Changed();
}

void CPhonebookPC::Changed()
{
    // Before Load has set a path, nothing is saved. Inside a batch the change is only marked;
    // otherwise the file is saved and the result is kept in m_autoSaveOk.
    if (m_autoSaveFile.empty()) return;
    if (m_batchDepth > 0) {
        m_dirty = true;
        return;
    }
    m_dirty = false;
    m_autoSaveOk = Save(m_autoSaveFile);
}

} // namespace carddash::contacts
