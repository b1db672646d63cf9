// The message panels of the main window and their dialogs: the message
// list that observes a message box (CSMSListCtrl), the read pair (message
// detail on the left, the box and location lists with the message lists on
// the right), the write pair (the editor with its counter on the left, the
// recipients with priority and validity on the right), the recipient
// dialogs and the template dialog. They show what SMSPanelModels.h decides
// and start the message workflows (carddash/SMSWorkflows.h).
#pragma once

#include "card/CardMessages.h"
#include "card/SMSTemplates.h"
#include "card/SMSWorkflows.h"
#include "card/UserPrompts.h"
#include "carddash/ui/MainCtrl.h"
#include "carddash/ui/PanelBase.h"
#include "carddash/ui/SMSPanelModels.h"
#include "carddash/ui/WindowBase.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QTableView>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QPlainTextEdit;
class QTableWidget;

namespace carddash::contacts {
class CPhonebookSet;
}

namespace carddash::ui {

// The rows of one message list as a Qt table model.
class CSMSListModel : public QAbstractTableModel {
public:
    explicit CSMSListModel(NameOfNumber names, QObject *parent = nullptr);
    CSMSRows &Rows() { return m_rows; }
    const CSMSRows &Rows() const { return m_rows; }

    void Assign(const std::vector<TSMSRecord> &records);
    void Insert(int index, const TSMSRecord &record);
    void Update(int index, const TSMSRecord &record);
    void Remove(int index);
    void RefreshNames();
    // Unread messages are shown in this font (the list's, in bold).
    void SetUnreadFont(const QFont &font) { m_boldFont = font; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    CSMSRows m_rows;
    QFont m_boldFont;
};

// CSMSListCtrl: a message list that shows one box and observes it. The
// box's observer calls (any thread, box lock held) queue copies and post
// to the owning panel, which hands the queue back on its own thread.
class CSMSListCtrl : public QTableView, public ISMSObserver {
public:
    CSMSListCtrl(QWidget *parent, CWindowHandle owner, NameOfNumber names);
    ~CSMSListCtrl() override;

    // Stops observing the previous box, observes this one (null: none) and
    // fills the rows from it.
    void ShowBox(CSMSBox *box);
    CSMSBox *Box() const { return m_box; }
    // Fills the rows again from the box.
    void Rebuild();
    // The queued changes of 1225, 1226 and 1227, on the window thread.
    void ProcessQueue(unsigned message);
    void RefreshNames() { m_model.RefreshNames(); }

    CSMSListModel &Model() { return m_model; }
    // The selected rows, ascending.
    std::vector<int> SelectedRows() const;
    // The one row selected, or -1.
    int SingleSelectedRow() const;

    // ---- ISMSObserver
    void OnInserted(int index, const TSMSRecord &record) override;
    void OnReset() override;
    void OnUpdated(int index, const TSMSRecord &record) override;

protected:
    void changeEvent(QEvent *event) override;

private:
    // Column widths for the font: the time and the number whole.
    void FitColumns();

    struct Pending {
        bool inserted;
        int index;
        TSMSRecord record;
    };

    CWindowHandle m_owner;
    CSMSListModel m_model;
    CSMSBox *m_box = nullptr;
    std::mutex m_lock;
    std::vector<Pending> m_queue; // guarded by m_lock
    bool m_resetPending = false;  // guarded by m_lock
};

// ---- The read pair.

class CDlgLeftPanelReadSMS : public CPanelBase {
public:
    // hasName: whether a contact has the number; saveNumber: the save path
    // of the phonebooks for (number, name).
    CDlgLeftPanelReadSMS(QWidget *parent, IMainCtrl &main, HasName hasName,
                         std::function<void(const std::string &number, const std::string &name)> saveNumber);
    // The message shown (none: the empty captions) and the view it is from.
    void ShowMessage(const std::optional<SMSRow> &row, const SMSView &view);
    const ReadDetail &Detail() const { return m_detail; }

protected:
    void OnCommand(int id) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    IMainCtrl &m_main;
    HasName m_hasName;
    std::function<void(const std::string &, const std::string &)> m_saveNumber;
    std::optional<SMSRow> m_row;
    SMSView m_view;
    ReadDetail m_detail;
};

struct ReadPanelServices {
    CCardMessages &messages;
    IDeleteConfirmation &confirm;
    NameOfNumber names;
    // The main window's message indicators: unread card messages, unread voice mail.
    std::function<void(bool messages, bool voiceMail)> indicators;
};

class CDlgRightPanelReadSMS : public CPanelBase {
public:
    CDlgRightPanelReadSMS(QWidget *parent, const ReadPanelServices &services, CDlgLeftPanelReadSMS *left);
    ~CDlgRightPanelReadSMS() override;

    // Showing the panel: loads the card boxes when they are not, then shows
    // the current view again.
    void RefreshOnShow();
    void SetView(const SMSView &view);
    const SMSView &View() const { return m_view; }
    CSMSListCtrl *List(int id) const;
    CSMSListCtrl *CurrentList() const { return List(ListOfView(m_view)); }
    std::string CounterText() const;
    // Names changed (message 1053).
    void RefreshNames();
    // Refreshes counter, buttons, indicators and the left panel.
    void UpdateState();

    void DeleteSelected();
    void DeleteAll();
    void CopySelected();
    void CopyAll();

protected:
    bool OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result) override;
    void OnCommand(int id) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FillLocations();
    void OnSelectionChanged();
    void Delete(bool all);
    void Copy(bool all);
    // The keys of the selected messages (all: of every message the list shows).
    std::vector<uint64_t> KeysOf(CSMSListCtrl &list, bool all) const;

    ReadPanelServices m_services;
    CDlgLeftPanelReadSMS *m_left;
    SMSView m_view;
};

// ---- The write pair.

class CDlgLeftPanelWriteSMS : public CPanelBase {
public:
    // templatesFolder: where "SMSTemplates.txt" is kept.
    CDlgLeftPanelWriteSMS(QWidget *parent, std::string templatesFolder);
    // The editor's text with CR LF line breaks.
    std::string Text() const;
    void SetText(const std::string &text);
    // Puts a text where the cursor is (the chosen template).
    void InsertText(const std::string &text);
    const TextCounter &Counter() const { return m_counter; }
    QPlainTextEdit *Editor() const;
    // The template dialog's answer, for tests: set, it replaces the dialog.
    std::function<std::optional<std::string>()> chooseTemplate;

protected:
    void OnCommand(int id) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdateCounter();

    std::string m_templatesFolder;
    TextCounter m_counter;
};

struct WritePanelServices {
    CCardMessages &messages;
    contacts::CPhonebookSet &phonebooks;
    IDeleteConfirmation &confirm;
    IRecipientDialogs &dialogs;
    NameOfNumber names;
};

class CDlgRightPanelWriteSMS : public CPanelBase {
public:
    CDlgRightPanelWriteSMS(QWidget *parent, const WritePanelServices &services, CDlgLeftPanelWriteSMS *left);

    // The main window's write operation: these rows (names filled already).
    void SetRecipients(std::vector<TNamedNumber> rows);
    const CRecipientRows &Recipients() const { return m_rows; }
    QTableWidget *List() const;
    // Names changed (message 1053): every row's name is looked up again.
    void RefreshNames();

    void NewRecipient();
    void EditRecipient();
    void DeleteRecipients();
    void ClearRecipients();
    void SelectRecipients();
    SendReport Send();

protected:
    void OnCommand(int id) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FillList();
    void UpdateButtons();
    std::vector<int> SelectedRows() const;

    WritePanelServices m_services;
    CDlgLeftPanelWriteSMS *m_left;
    CRecipientRows m_rows;
};

// ---- Dialogs.

// CDlgAddSender (template 233): one phone number.
class CDlgAddSender : public CDialogBase {
public:
    CDlgAddSender(QWidget *parent, const std::string &title, const std::string &number = {});
    std::string Number() const { return m_number; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    std::string m_title;
    std::string m_number;
};

// CDlgSelectSender (template 170): chosen recipients and the phonebooks' numbers.
class CDlgSelectSender : public CDialogBase {
public:
    CDlgSelectSender(QWidget *parent, std::vector<TNamedNumber> current, std::vector<TNamedNumber> available);
    const std::vector<TNamedNumber> &Chosen() const { return m_model.Chosen(); }
    const CSelectSenderModel &Model() const { return m_model; }
    QTableWidget *List(int id) const;

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;

private:
    void Fill();
    std::vector<int> Selected(int id) const;

    CSelectSenderModel m_model;
};

// The recipient dialogs as the write panel asks them.
class CQtRecipientDialogs : public IRecipientDialogs {
public:
    explicit CQtRecipientDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    bool AskNumber(const std::string &title, std::string &number) override;
    bool SelectRecipients(const std::vector<Recipient> &current, const std::vector<Recipient> &available,
                          std::vector<Recipient> &chosen) override;

private:
    QWidget *m_parent;
};

// CDlgSelectTemplates (template 380): the templates of "SMSTemplates.txt".
class CDlgSelectTemplates : public CDialogBase {
public:
    CDlgSelectTemplates(QWidget *parent, const std::string &folder, IDeleteConfirmation &confirm);
    // The chosen template after OK (empty without a selection).
    const std::string &Result() const { return m_result; }
    QTableWidget *List() const;
    CTemplateChoice &Choice() { return m_choice; }

protected:
    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnOK() override;

private:
    void Fill();
    void OnSelectionChanged();

    CSMSTemplates m_templates;
    CTemplateChoice m_choice{m_templates};
    IDeleteConfirmation &m_confirm;
    std::string m_result;
};

} // namespace carddash::ui
