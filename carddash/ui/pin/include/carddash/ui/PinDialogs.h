// The PIN dialogs: PIN entry (template 399), PUK entry with a new PIN
// (400) and the PIN change (401). Each shows the attempts left, keeps its
// entries hidden, and ends with OK only when its check (carddash/PinFlows.h)
// accepts them; otherwise it shows the check's message and stays open.
#pragma once

#include "card/PinFlows.h"
#include "carddash/ui/WindowBase.h"

#include <string>

namespace carddash::ui {

class CDlgInputPin : public CDialogBase {
public:
    CDlgInputPin(int attempts, platform::IMessageBoxHost &boxes, QWidget *parent = nullptr);
    ~CDlgInputPin() override;
    // The PIN once the dialog ended with OK; the caller wipes it.
    std::string &Pin() { return m_pin; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    int m_attempts;
    platform::IMessageBoxHost &m_boxes;
    std::string m_pin;
};

class CDlgInputPuk : public CDialogBase {
public:
    CDlgInputPuk(int attempts, platform::IMessageBoxHost &boxes, QWidget *parent = nullptr);
    ~CDlgInputPuk() override;
    std::string &Puk() { return m_puk; }
    std::string &NewPin() { return m_newPin; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    int m_attempts;
    platform::IMessageBoxHost &m_boxes;
    std::string m_puk, m_newPin;
};

class CDlgChangePin : public CDialogBase {
public:
    CDlgChangePin(int attempts, platform::IMessageBoxHost &boxes, QWidget *parent = nullptr);
    ~CDlgChangePin() override;
    std::string &CurrentPin() { return m_current; }
    std::string &NewPin() { return m_newPin; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    int m_attempts;
    platform::IMessageBoxHost &m_boxes;
    std::string m_current, m_newPin;
};

// The three dialogs as the PIN flows' dialogs, owned by the given window
// (else the application's main window), their messages in the given boxes
// (else the platform's).
class CPinDialogs : public carddash::IPinDialogs {
public:
    explicit CPinDialogs(QWidget *owner = nullptr, platform::IMessageBoxHost *boxes = nullptr)
        : m_owner(owner), m_boxes(boxes)
    {
    }
    bool AskPin(int attempts, std::string &pin) override;
    bool AskPuk(int attempts, std::string &puk, std::string &newPin) override;
    bool AskChangePin(int attempts, std::string &current, std::string &newPin) override;

private:
    QWidget *Owner() const;
    platform::IMessageBoxHost &Boxes() const;
    QWidget *m_owner;
    platform::IMessageBoxHost *m_boxes;
};

} // namespace carddash::ui
