// The small dialogs of the phonebook workflows: the contact detail dialog
// (template 169), the destination dialog (236) and the number choice
// (237); and CPhonebookDialogs, which asks the workflows' questions
// (carddash/UserPrompts.h) with them.
#pragma once

#include "card/UserPrompts.h"
#include "carddash/ui/WindowBase.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <string>

namespace carddash::ui {

// An edit that keeps at most a number of bytes of the ANSI code page while
// the user types or pastes (a longer text set by the program stays).
class CByteLimitEdit : public QLineEdit {
public:
    explicit CByteLimitEdit(QWidget *parent = nullptr);
    void SetByteLimit(int bytes) { m_limit = bytes; }
    int ByteLimit() const { return m_limit; }
    // The limit that follows the text after every change (-1: none).
    void SetLimitRule(int (*rule)(const std::string &text)) { m_rule = rule; }

private:
    friend class CByteLimitValidator;
    int m_limit = 32767;
    int m_acceptedBytes = 0; // the text before the change being checked
    int (*m_rule)(const std::string &) = nullptr;
};

// A multi-line edit with a byte limit while typing.
class CByteLimitTextEdit : public QPlainTextEdit {
public:
    explicit CByteLimitTextEdit(QWidget *parent = nullptr);
    void SetByteLimit(int bytes) { m_limit = bytes; }

private:
    void OnChanged();
    int m_limit = 32767;
    QString m_accepted;
    bool m_restoring = false;
};

class CPhoneBookDetail : public CDialogBase {
public:
    CPhoneBookDetail(IMessagePrompt &prompt, QWidget *parent = nullptr);
    // Caption, fields, mode and full flag, set before the dialog shows; the
    // fields confirmed after OK.
    ContactDetail detail;

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    IMessagePrompt &m_prompt;
};

class CDlgPhoneBookSelect : public CDialogBase {
public:
    CDlgPhoneBookSelect(QWidget *parent, bool hasRuim);
    // The location the window shows (kPhonebookKindNone: none).
    int currentKind = kPhonebookKindNone;
    // The kind checked when OK was pressed.
    int Chosen() const { return m_chosen; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    bool m_hasRuim;
    int m_chosen = kPhonebookKindNone;
};

class CDlgPhoneBookDialSelect : public CDialogBase {
public:
    CDlgPhoneBookDialSelect(const std::string &mobile, const std::string &home, const std::string &office,
                            QWidget *parent = nullptr);
    const std::string &Chosen() const { return m_chosen; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    std::string m_numbers[3];
    std::string m_chosen;
};

// The workflows' questions asked with the dialogs above, over the active
// modal window (else the application's main window).
class CPhonebookDialogs : public IContactDetailDialog, public IPhonebookDestinationDialog, public INumberChoiceDialog {
public:
    explicit CPhonebookDialogs(IMessagePrompt &prompt) : m_prompt(prompt) {}
    bool Show(ContactDetail &detail) override;
    int ChooseDestination(int currentKind, bool hasRuim) override;
    bool ChooseNumber(const std::string &mobile, const std::string &home, const std::string &office,
                      std::string &chosen) override;

private:
    IMessagePrompt &m_prompt;
};

// The parent of the workflows' dialogs: the active modal window, else the
// application's main window.
QWidget *DialogParent();

} // namespace carddash::ui
