// The questions the dashboard's workflows put to the user, as small
// interfaces without any window type. The window layer implements them
// with real dialogs; tests implement them with scripted answers
// (card_testing/ScriptedPrompts.h). Every workflow reaches the user
// only through these, so the same code runs behind windows and in tests.
//
// Message boxes keep the Windows type flags and button results of
// platform/MessageBox.h (MB_YESNO | MB_ICONQUESTION, IDYES, ...).
#pragma once

#include "platform/MessageBox.h"

#include <string>
#include <vector>

namespace carddash {

// ---- Message boxes: the text table's boxes (caption text 561).
class IMessagePrompt {
public:
    virtual ~IMessagePrompt() = default;
    // Shows the text (bytes in the ANSI code page) with the application
    // title as caption; type carries the icon and button flags. Returns the
    // button pressed (IDOK, IDYES, ...). Called from any thread: workers
    // show their own failures.
    virtual int ShowMessageText(const std::string &text, unsigned type) = 0;
    // The same with a text of the text table.
    int ShowMessage(int textNumber, unsigned type);
};

// The message box of the text table (the installed platform host).
class CTextTablePrompt : public IMessagePrompt {
public:
    int ShowMessageText(const std::string &text, unsigned type) override;
};

// ---- The deletion confirmation: text 406 with the check box text 407
// ("do not show this again"), OK and Cancel.
class IDeleteConfirmDialog {
public:
    virtual ~IDeleteConfirmDialog() = default;
    // Shows the dialog; true when it ended with OK. dontAskAgain tells
    // whether the check box was checked when OK was pressed.
    virtual bool Ask(bool &dontAskAgain) = 0;
};

class IDeleteConfirmation {
public:
    virtual ~IDeleteConfirmation() = default;
    // True to go on with a deletion.
    virtual bool ConfirmDelete() = 0;
};

// ConfirmDelete as the dashboard asks it: without asking when the
// configuration value "NoDeleteConfirm" is a non-zero double word;
// otherwise the dialog, and on OK with the box checked that value is set
// to 1 (a failed write is not reported).
class CDeleteConfirmation : public IDeleteConfirmation {
public:
    explicit CDeleteConfirmation(IDeleteConfirmDialog &dialog) : m_dialog(dialog) {}
    bool ConfirmDelete() override;

private:
    IDeleteConfirmDialog &m_dialog;
};

// ---- The modal progress dialog that runs one worker (CPrgressThread,
// carddash/ProgressThread.h).
class CPrgressThread;

class IProgressRunner {
public:
    virtual ~IProgressRunner() = default;
    // Runs the worker behind a modal progress dialog and returns when the
    // worker has ended. cancellable adds the Cancel button; withParent
    // says whether the dialog has the main window as its parent.
    virtual void RunModal(CPrgressThread &worker, bool cancellable, bool withParent = true) = 0;
};

// ---- Contacts: the detail dialog, the destination and number choices.

// Location and destination kinds of the phonebook dialogs.
constexpr int kPhonebookKindNone = -1;
constexpr int kPhonebookKindPC = 0;
constexpr int kPhonebookKindRUIM = 1;
constexpr int kPhonebookKindCard = 2;

// The fields of the contact detail dialog.
struct ContactDetail {
    std::string caption; // text 147 "new" or 152 "edit"
    std::string name, mobile, home, office, email, remark;
    int mode = kPhonebookKindPC; // PC, R-UIM (mobile limited to 20) or data card
    bool full = true;            // all six fields shown (the PC); else name and mobile only
};

class IContactDetailDialog {
public:
    virtual ~IContactDetailDialog() = default;
    // Shows the dialog with the given fields; on OK the fields hold what
    // the user confirmed (a name and at least one number) and the answer is
    // true; Cancel gives false and leaves them as they were.
    virtual bool Show(ContactDetail &detail) = 0;
};

class IPhonebookDestinationDialog {
public:
    virtual ~IPhonebookDestinationDialog() = default;
    // Offers the PC, the R-UIM (only with hasRuim) and the data card, each
    // except the current kind (kPhonebookKindNone offers all). The chosen
    // kind, or kPhonebookKindNone on Cancel.
    virtual int ChooseDestination(int currentKind, bool hasRuim) = 0;
};

class INumberChoiceDialog {
public:
    virtual ~INumberChoiceDialog() = default;
    // Offers the non-empty numbers of a contact (mobile, home, office; the
    // first is checked). True with the chosen number on OK.
    virtual bool ChooseNumber(const std::string &mobile, const std::string &home, const std::string &office,
                              std::string &chosen) = 0;
};

// ---- Recipients of a new message.
struct Recipient {
    std::string name;
    std::string number;
    bool operator==(const Recipient &) const = default;
};

class IRecipientDialogs {
public:
    virtual ~IRecipientDialogs() = default;
    // The add/edit-recipient dialog (title text 193 or 192): a number edit
    // that accepts phone-number characters. True with the typed number on OK.
    virtual bool AskNumber(const std::string &title, std::string &number) = 0;
    // The select-recipients dialog: the current recipients and the numbers
    // of the phonebooks that may be added. True with the chosen list on OK.
    virtual bool SelectRecipients(const std::vector<Recipient> &current, const std::vector<Recipient> &available,
                                  std::vector<Recipient> &chosen) = 0;
};

} // namespace carddash
