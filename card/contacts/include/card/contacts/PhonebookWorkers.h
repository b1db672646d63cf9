// The phonebook's progress workers: each runs one long card operation on
// its own thread behind a modal progress dialog (carddash/ProgressThread.h)
// and shows its own failures. Their parameters point into the caller's
// data, which the caller keeps alive until the dialog returns.
#pragma once

#include "card/ProgressThread.h"
#include "card/contacts/Phonebook.h"
#include "card/contacts/PhonebookSearch.h"
#include "card/contacts/PhonebookSession.h"

#include <string>
#include <vector>

class IPhonebookAPI;

namespace carddash {
class IMessagePrompt;
}

namespace carddash::contacts {

class CPhonebookEmbed;

// The phonebook window's contact list as the workers change it (the window
// marshals the calls to its own thread and returns when they are done).
class IContactListView {
public:
    virtual ~IContactListView() = default;
    // Rewrites the row from the store's record at the same index; a row
    // past the last is added.
    virtual void UpdateItem(int index) = 0;
    virtual void DeleteRow(int index) = 0;
};

// Icon and buttons of the workers' failure messages.
constexpr unsigned kFailureBoxType = platform::MB_OK | platform::MB_ICONWARNING;

// Reads one card storage into its store. Error(): the last failing service
// result, 0 when every index was read.
class CThreadLoadPB : public CPrgressThread {
public:
    // Reads the store's storage through the session's current phonebook
    // commands, taken under the card lock when the load starts.
    explicit CThreadLoadPB(CPhonebookEmbed &store) : m_store(store) {}
    ~CThreadLoadPB() override { Wait(platform::kInfinite); }
    int Error() const { return m_error; }
    // "Loading the phonebook..." until the first entry is read.
    std::string WaitingText() const override;

protected:
    void DoWork() override;

private:
    IPhonebookAPI *m_api = nullptr; // the worker thread only
    CPhonebookEmbed &m_store;
    int m_error = 0;
};

// Adds a new contact from the phonebook window.
class CThreadNewPB : public CPrgressThread {
public:
    CThreadNewPB(CPhonebook &store, IContactListView *list, const TPhoneBookItemEx &contact, IMessagePrompt &prompt,
                 IPhonebookSession &session)
        : m_store(store), m_list(list), m_contact(contact), m_prompt(prompt), m_session(session)
    {
    }
    ~CThreadNewPB() override { Wait(platform::kInfinite); }
    bool Succeeded() const { return m_succeeded; }

protected:
    void DoWork() override;

private:
    CPhonebook &m_store;
    IContactListView *m_list;
    const TPhoneBookItemEx &m_contact;
    IMessagePrompt &m_prompt;
    IPhonebookSession &m_session;
    bool m_succeeded = false;
};

// Rewrites one contact from the phonebook window.
class CThreadEditPB : public CPrgressThread {
public:
    CThreadEditPB(CPhonebook &store, IContactListView *list, const TPhoneBookItemEx &contact, int index,
                  IMessagePrompt &prompt, IPhonebookSession &session)
        : m_store(store), m_list(list), m_contact(contact), m_index(index), m_prompt(prompt), m_session(session)
    {
    }
    ~CThreadEditPB() override { Wait(platform::kInfinite); }
    bool Succeeded() const { return m_succeeded; }

protected:
    void DoWork() override;

private:
    CPhonebook &m_store;
    IContactListView *m_list;
    const TPhoneBookItemEx &m_contact;
    int m_index;
    IMessagePrompt &m_prompt;
    IPhonebookSession &m_session;
    bool m_succeeded = false;
};

// Deletes contacts by index, the last first, until cancelled or a
// deletion fails.
class CThreadDelPB : public CPrgressThread {
public:
    CThreadDelPB(const std::vector<int> &indexes, IContactListView *list, CPhonebook &store, IMessagePrompt &prompt,
                 IPhonebookSession &session)
        : m_indexes(indexes), m_list(list), m_store(store), m_prompt(prompt), m_session(session)
    {
    }
    ~CThreadDelPB() override { Wait(platform::kInfinite); }
    int Deleted() const { return m_deleted; }
    bool Failed() const { return m_failed; }

protected:
    void DoWork() override;

private:
    std::vector<int> m_indexes;
    IContactListView *m_list;
    CPhonebook &m_store;
    IMessagePrompt &m_prompt;
    IPhonebookSession &m_session;
    int m_deleted = 0;
    bool m_failed = false;
};

// Copies contacts from one store to another. To a card, every number of a
// contact becomes an entry of its own under the contact's name; names and
// numbers longer than a card entry holds are cut to fit, and numbers
// longer than the R-UIM keeps are left out (text 555 at the end).
class CThreadCopy : public CPrgressThread {
public:
    CThreadCopy(CPhonebook &source, CPhonebook &destination, const std::vector<int> &indexes, int destinationKind,
                IMessagePrompt &prompt, IPhonebookSession &session)
        : m_source(source), m_destination(destination), m_indexes(indexes), m_destinationKind(destinationKind),
          m_prompt(prompt), m_session(session)
    {
    }
    ~CThreadCopy() override { Wait(platform::kInfinite); }
    int Added() const { return m_added; }
    bool NotedDuplicate() const { return m_duplicate; }
    bool NotedTooLong() const { return m_tooLong; }

protected:
    void DoWork() override;

private:
    // One card entry; false when the whole copy stops (destination full).
    bool CopyNumber(const std::string &name, const std::string &number);

    CPhonebook &m_source;
    CPhonebook &m_destination;
    std::vector<int> m_indexes;
    int m_destinationKind;
    IMessagePrompt &m_prompt;
    IPhonebookSession &m_session;
    int m_added = 0;
    bool m_duplicate = false;
    bool m_tooLong = false;
};

// Adds one contact to a card store for the other panels' save actions.
class CPBAddThread : public CPrgressThread {
public:
    CPBAddThread(CPhonebook &store, const TPhoneBookItem &contact, IMessagePrompt &prompt)
        : m_store(store), m_contact(contact), m_prompt(prompt)
    {
    }
    ~CPBAddThread() override { Wait(platform::kInfinite); }
    bool Succeeded() const { return m_succeeded; }

protected:
    void DoWork() override;

private:
    CPhonebook &m_store;
    const TPhoneBookItem &m_contact;
    IMessagePrompt &m_prompt;
    bool m_succeeded = false;
};

// Deletes the selected rows of the search window, the last first, until
// cancelled or a deletion fails.
class CThread_DelFindPB : public CPrgressThread {
public:
    CThread_DelFindPB(CFindResults &results, const std::vector<int> &rows, IFindListView *view, IMessagePrompt &prompt,
                      IPhonebookSession &session)
        : m_results(results), m_rows(rows), m_view(view), m_prompt(prompt), m_session(session)
    {
    }
    ~CThread_DelFindPB() override { Wait(platform::kInfinite); }
    int Deleted() const { return m_deleted; }
    bool Failed() const { return m_failed; }

protected:
    void DoWork() override;

private:
    CFindResults &m_results;
    std::vector<int> m_rows;
    IFindListView *m_view;
    IMessagePrompt &m_prompt;
    IPhonebookSession &m_session;
    int m_deleted = 0;
    bool m_failed = false;
};

} // namespace carddash::contacts
