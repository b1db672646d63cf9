// The connection view's panels: the left status panel (operator name and
// connection text), the right connect panel (the model's logo, Connect and
// Disconnect), the right connection-record panel (records, monthly totals,
// totals over a period, Delete and Clear) and the period dialog. Each is a
// child dialog on a white background that Escape and Enter cannot close.
#pragma once

#include "card/ConnectionRecords.h"
#include "card/UserPrompts.h"
#include "carddash/ui/PanelBase.h"
#include "carddash/ui/RecordsPanelModel.h"
#include "carddash/ui/SkinStore.h"
#include "carddash/ui/WindowBase.h"

#include <functional>
#include <string>

class QComboBox;
class QDateEdit;
class QTableWidget;

namespace carddash::ui {

constexpr int kIddLeftPanelConnect = 153;
constexpr int kIddRightPanelConnect = 145;
constexpr int kIdcOperatorName = 1019;
constexpr int kIdcConnectionText = 1023;
constexpr int kIdcTrafficText = 1150;
constexpr int kIdcConnectStatic = 1154;
constexpr int kIdcConnectButton = 1014;
constexpr int kIdcDisconnectButton = 1100;
constexpr const char *kDefaultOperatorName = "Orvane";

class CDlgLeftPanelConnect : public CPanelBase {
public:
    // networkName: the main window's stored network name ("" for none).
    CDlgLeftPanelConnect(QWidget *parent, const std::string &networkName);
    void SetOperatorName(const std::string &name);
    void SetConnectionText(const std::string &text);
    std::string OperatorName() const { return m_operatorName; }

protected:
    bool OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::string m_operatorName;
};

class CDlgRightPanelConnect : public CPanelBase {
public:
    // model: the card's model name ("KT660", ...; "" when unknown);
    // connect and disconnect: the main window's actions of the buttons.
    CDlgRightPanelConnect(QWidget *parent, const std::string &model, std::function<void()> connect,
                          std::function<void()> disconnect);
    // The buttons of a connection phase (kPhase...).
    void SetPhase(int phase);
    int Phase() const { return m_phase; }
    const CMyBitmap &Logo() const { return m_logo; }
    int LogoNumber() const { return m_logoNumber; }
    // The logo of a model (skin numbers 401..404, else 147).
    static int LogoFor(const std::string &model);

protected:
    bool OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result) override;
    void OnCommand(int id) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void PlaceButtons();
    CMyBitmap m_logo;
    int m_logoNumber = 0;
    int m_phase = 3;
    QRect m_buttonArea;
    std::function<void()> m_connect, m_disconnect;
};

class CDlgRightPanelConnectRecords : public CPanelBase, private IConnectionRecordObserver {
public:
    CDlgRightPanelConnectRecords(QWidget *parent, CConnectionRecordList &records, IMessagePrompt &prompt,
                                 IDeleteConfirmation &confirmation);
    ~CDlgRightPanelConnectRecords() override;

    // Fills the records list, then the monthly list.
    void Refresh();
    RecordsView View() const { return m_view; }
    // Chooses a view as the drop-down does (the period view asks its dates).
    void ChooseView(RecordsView view);
    // The Delete button or key, and the Clear button.
    void DeleteSelected();
    void ClearAll();
    QTableWidget *List(int id) const;
    // The period dialog's answer, for tests: set, it replaces the dialog.
    std::function<bool(CalendarDay &, CalendarDay &)> askPeriod;

protected:
    bool OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result) override;
    void OnCommand(int id) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void OnRecordAdded(int index, const TConnectionRecord &record) override;
    void FillRecords();
    void FillMonths();
    void UpdateButtons();
    void ShowView(RecordsView view);
    void LayoutControls();
    bool AskPeriod(CalendarDay &first, CalendarDay &last);

    CRecordsPanelModel m_model;
    IMessagePrompt &m_prompt;
    IDeleteConfirmation &m_confirmation;
    RecordsView m_view = RecordsView::Records;
};

// The period dialog (template 285): two dates, both today at the start.
class CDlgStatTime : public CDialogBase {
public:
    CDlgStatTime(QWidget *parent, const std::string &caption);
    CalendarDay First() const;
    CalendarDay Last() const;
    QDateEdit *StartEdit() const;
    QDateEdit *EndEdit() const;

protected:
    void OnInitDialog() override;

private:
    std::string m_caption;
};

} // namespace carddash::ui
