// CDlgPhoneBook: the phonebook window (template 168), a modal dialog over
// the main window. It shows one location (PC, R-UIM, the data card's
// normal or emergency numbers) in its contact list, enables what the
// location and the online lock allow, runs the phonebook workflows, and
// hands (name, number) pairs back to the main window with Call and
// Message. RunPhonebookWindow and RunSearchWindow are the main window's
// way to open it and the search window (DlgSearchPB.h).
#pragma once

#include "card/DashEvents.h"

#include "card/UserPrompts.h"
#include "card/contacts/PhonebookSet.h"
#include "card/contacts/PhonebookWorkflows.h"
#include "carddash/ui/PBListCtrl.h"
#include "carddash/ui/PhonebookWindowModel.h"
#include "carddash/ui/WindowBase.h"

#include <vector>

namespace carddash::ui {

// Posted to the main window by the Find button: open the search window
// (WM_USER + 28).

// The questions the phonebook window and its workflows ask.
struct PhonebookWindowPrompts {
    IMessagePrompt &message;
    IDeleteConfirmation &confirmDelete;
    IProgressRunner &progress;
    IContactDetailDialog &detail;
    IPhonebookDestinationDialog &destination;
    INumberChoiceDialog &numberChoice;
};

class CDlgPhoneBook : public CDialogBase, private contacts::IContactListView {
public:
    // onlineLock: online through the modem port without Relayer.
    // mainWindow: where Find asks for the search window.
    CDlgPhoneBook(bool onlineLock, contacts::CPhonebookSet &set, const PhonebookWindowPrompts &prompts,
                  CWindowHandle mainWindow, QWidget *parent = nullptr);

    // After OK: the pairs and the action (kPbAction...).
    const std::vector<Recipient> &Selection() const { return m_selection; }
    int Action() const { return m_action; }

    PhonebookLocation Location() const { return m_location; }
    CPBListCtrl *List() const;
    std::vector<int> SelectedRows() const;
    // Chooses a location as the two combos do.
    void ChooseLocation(int locationEntry, int cardListEntry = 0);
    // A click on a column title of the list.
    void OnColumnClick(int column);

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;
    // No OK button: Enter does not end the window.
    void OnOK() override {}
    bool OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The workers' list changes, on the window's thread.
    void UpdateItem(int index) override;
    void DeleteRow(int index) override;

    contacts::CPhonebook &Store();
    void OnLocationChosen();
    void RefreshButtons();
    void OnCall();
    void OnMessageButton();
    void OnNew();
    void OnEdit();
    void OnDelete(bool all);
    void OnCopy(bool all);
    void OnFind();
    void SelectRow(int row);

    bool m_onlineLock;
    contacts::CPhonebookSet &m_set;
    PhonebookWindowPrompts m_prompts;
    contacts::CPhonebookWorkflows m_flows;
    CWindowHandle m_main;
    CPhonebookWindowModel m_model;
    PhonebookLocation m_location = PhonebookLocation::PC;
    std::vector<Recipient> m_selection;
    int m_action = kPbActionNone;
};

// What the main window gives the phonebook and search windows.
struct PhonebookWindowHost {
    QWidget *parent;
    CWindowHandle mainWindow;
    contacts::CPhonebookSet &set;
    IMessagePrompt &message;
    IDeleteConfirmation &confirmDelete;
    IProgressRunner &progress;
};
// Runs the window modally; what the main window is to do afterwards
// (nothing while it is online without Relayer once the window ends).
PhonebookHandBack RunPhonebookWindow(const PhonebookWindowHost &host, bool onlineLock);
PhonebookHandBack RunSearchWindow(const PhonebookWindowHost &host, bool onlineLock);

} // namespace carddash::ui
