// What happens when the user adds, edits, deletes, clears or copies
// contacts in the phonebook window, or saves a number from another panel;
// and the search window's search and deletion. Every question goes through
// the user prompts (carddash/UserPrompts.h), every card change runs on a
// worker behind the modal progress dialog.
#pragma once

#include "card/UserPrompts.h"
#include "card/contacts/PhonebookSearch.h"
#include "card/contacts/PhonebookSet.h"
#include "card/contacts/PhonebookWorkers.h"

#include <string>
#include <string_view>
#include <vector>

namespace carddash::contacts {

// The phonebook window's locations.
enum class PhonebookLocation { PC, Ruim, Device, Emergency };

// The prompts a workflow may show.
struct PhonebookPrompts {
    IMessagePrompt &message;
    IDeleteConfirmation &confirmDelete;
    IProgressRunner &progress;
    IContactDetailDialog &detail;
    IPhonebookDestinationDialog &destination;
};

// The panel a number is saved from.
enum class SavePanel { ReadMessage, CallRecords };

class CPhonebookWorkflows {
public:
    CPhonebookWorkflows(CPhonebookSet &set, const PhonebookPrompts &prompts) : m_set(set), m_prompts(prompts) {}

    CPhonebook &StoreOf(PhonebookLocation location);
    // 0 PC, 1 R-UIM, 2 data card.
    static int KindOf(PhonebookLocation location);
    static bool IsCard(PhonebookLocation location) { return location != PhonebookLocation::PC; }

    // The answer of CheckDuplicate put to the user: identical (text 588)
    // is never saved, partly duplicate asks (text 345), otherwise saved.
    bool DuplicateDecision(int check);

    // Adds a contact from another panel (the read-message and call-record
    // panels' save buttons) to the store. True when it was added.
    bool AddContactFromPanel(CPhonebook &store, const std::string &name, const std::string &mobile,
                             const std::string &home, const std::string &office, const std::string &email,
                             const std::string &remark, bool isRuim);

    // New (button 1056). True when a contact was added.
    bool NewContact(PhonebookLocation location, IContactListView *list);
    // Edit (button 1057) of the contact at index. True when it was rewritten.
    bool EditContact(PhonebookLocation location, int index, IContactListView *list);
    // Delete (button 1058) of the selected rows, and Clear (button 1059) of
    // every row. The row to select again afterwards, or -1.
    int DeleteContacts(PhonebookLocation location, const std::vector<int> &rows, IContactListView *list);
    int ClearContacts(PhonebookLocation location, IContactListView *list);
    // Copy (button 1132) of the selected rows, and Copy all (button 1133).
    void CopyContacts(PhonebookLocation location, const std::vector<int> &rows);
    void CopyAllContacts(PhonebookLocation location);

    // The save button of another panel: the destination, the detail dialog
    // with the number (and the name the panel knows), then the store.
    bool SaveNumber(SavePanel panel, const std::string &number, const std::string &name = {});

private:
    bool OnlineRefused(bool cardInvolved);
    bool RunNew(CPhonebook &store, const TPhoneBookItemEx &contact, IContactListView *list);

    CPhonebookSet &m_set;
    PhonebookPrompts m_prompts;
};

// The search window (template 290) without its window: the search over all
// stores, its hits, deleting found numbers and the selection handed back.
class CPhonebookSearchModel {
public:
    // What the search window hands back.
    static constexpr int kActionMessage = 0;
    static constexpr int kActionCall = 1;
    static constexpr int kActionNone = 2;

    CPhonebookSearchModel(CPhonebookSet &set, bool onlineLock, IMessagePrompt &message,
                          IDeleteConfirmation &confirmDelete, IProgressRunner &progress)
        : m_set(set), m_onlineLock(onlineLock), m_message(message), m_confirmDelete(confirmDelete), m_progress(progress)
    {
    }

    // The search button (1000): the hits of the two boxes' texts.
    void Search(std::string_view nameBox, std::string_view numberBox);
    const CFindResults &Results() const { return m_results; }
    // The text number of a row's store (139, 221, 281, 140).
    int RowLocationText(int row) const;

    // The delete button (1001) for the selected rows. Card hits are not
    // deleted while the online lock holds (text 227).
    void DeleteRows(const std::vector<int> &rows, IFindListView *view);

    // Call (1002) and Message (1003): the (name, number) of the selected
    // rows in row order, and the action.
    void Choose(const std::vector<int> &rows, int action);
    const std::vector<Recipient> &Selection() const { return m_selection; }
    int Action() const { return m_action; }

private:
    CPhonebookSet &m_set;
    bool m_onlineLock;
    IMessagePrompt &m_message;
    IDeleteConfirmation &m_confirmDelete;
    IProgressRunner &m_progress;
    CFindResults m_results;
    std::vector<Recipient> m_selection;
    int m_action = kActionNone;
};

} // namespace carddash::contacts
