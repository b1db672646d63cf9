// CMySheet and CMyPage: the dashboard's property sheet and the base of its
// pages. The sheet shows its pages as tabs over OK, Cancel and Apply, and
// a Restore button at the left; the pages edit a working copy of the
// connection settings that the sheet holds but does not own.
//
// What the framework's property sheet does and these keep:
//   - a page tells the sheet whether it differs from what it edits by
//     posting kMsgPageModified (wParam 1: equal, 0: differs); the sheet
//     marks the current page modified or not, and Apply is enabled while
//     any page is modified;
//   - OK runs every page's OK step (OnPageOK) in order and ends the sheet
//     with IDOK; Cancel runs every page's OnPageCancel and ends with IDCANCEL;
//   - Apply (command kIdcApply) marks the current page unmodified, runs
//     every page's OK step and saves the working copy; the sheet stays;
//   - Restore (command kIdcRestore) sets the working copy's defaults and
//     reloads every page; nothing is saved.
// Pages are created with the sheet's window (their OnInitDialog runs from
// the sheet's) and stay owned by whoever made them; a page destroyed before
// the sheet leaves it.
#pragma once

#include "card/DashEvents.h"

#include "carddash/ui/WindowBase.h"

#include <QPointer>

#include <string>
#include <vector>

class QPushButton;
class QTabWidget;

namespace carddash {
class CConnectionSettings;
}

namespace carddash::ui {

class CMySheet;

// Numbers of the sheet.
constexpr int kIdcApply = 12321;
constexpr int kIdcRestore = 12340;
constexpr int kTextApply = 569;
constexpr int kTextRestoreDefaults = 408;

class CMyPage : public CDialogBase {
public:
    // The title is the page's caption and tab text.
    explicit CMyPage(const std::string &title = {});
    ~CMyPage() override;

    const std::string &Title() const { return m_title; }
    void SetTitle(const std::string &title) { m_title = title; }
    CMySheet *Sheet() const { return m_sheet; }
    // Whether the page's window has been initialised (by the sheet).
    bool HasWindow() const { return m_hasWindow; }

    // ---- The framework's page operations.
    // The page differs from what it edits (Apply follows).
    void SetModified(bool modified);
    bool IsModified() const { return m_modified; }
    // The OK step: run for OK and for Apply. The default does nothing.
    virtual void OnPageOK() {}
    // Run when the sheet is cancelled. The default does nothing.
    virtual void OnPageCancel() {}
    // The page becomes or stops being the shown page; false keeps it.
    virtual bool OnSetActive() { return true; }
    virtual bool OnKillActive() { return true; }

    // ---- The dashboard's additions, in this order.
    // Takes every value again from what the page edits and shows it.
    virtual void Reload() = 0;
    // Compares the page with what it edits and tells the sheet
    // (kMsgPageModified). The base does nothing.
    virtual void CheckModified() {}

protected:
    // Enter and Escape inside a page are the sheet's OK and Cancel.
    void OnCommand(int id) override;
    // Tells the sheet through kMsgPageModified.
    void PostModified(bool equal);

private:
    friend class CMySheet;
    std::string m_title;
    CMySheet *m_sheet = nullptr;
    bool m_modified = false;
    bool m_hasWindow = false;
};

class CMySheet : public CDialogBase {
public:
    // The working settings are edited by the pages and not owned.
    explicit CMySheet(carddash::CConnectionSettings *settings, QWidget *parent = nullptr);
    ~CMySheet() override;

    carddash::CConnectionSettings *Settings() const { return m_settings; }

    // ---- The framework's sheet operations.
    void AddPage(CMyPage *page);
    void SetTitle(const std::string &title);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CMyPage *GetPage(int index) const;
    CMyPage *GetActivePage() const;
    int GetActiveIndex() const;
    bool SetActivePage(int index);
    // (DoModal is the window base's.)

    // ---- The network mode chosen on a page; empty until a page's OK step
    // or Reload gave one.
    void SetMode(const std::string &mode) { m_mode = mode; }
    const std::string &GetMode() const { return m_mode; }

    // ---- The buttons' commands, also for tests.
    void Apply();
    void Restore();
    bool ApplyEnabled() const;
    QTabWidget *Tabs() const { return m_tabs; }

protected:
    void OnInitDialog() override;
    bool OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result) override;
    void OnCommand(int id) override;
    void OnOK() override;
    void OnCancel() override;
    void showEvent(QShowEvent *event) override;

private:
    friend class CMyPage;
    void UpdateApply();
    void PlaceRestore();
    void OnTabChanging(int index);
    void Layout();

    carddash::CConnectionSettings *m_settings;
    std::vector<QPointer<CMyPage>> m_pages;
    std::string m_mode;
    std::string m_title;
    QTabWidget *m_tabs = nullptr;
    QPushButton *m_restore = nullptr;
    int m_shownIndex = -1;
    bool m_initialised = false;
};

} // namespace carddash::ui
