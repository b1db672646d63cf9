// CColorStatic and CColorEdit: a label and an edit with their own
// background and text colours (Windows colour values).
#pragma once

#include "carddash/ui/WindowMessages.h"

#include <QLabel>
#include <QLineEdit>

namespace carddash::ui {

class CColorStatic : public QLabel {
public:
    explicit CColorStatic(QWidget *parent = nullptr);
    void SetBackColor(ColorRef color);
    void SetTextColor(ColorRef color);
    ColorRef BackColor() const { return m_back; }
    ColorRef TextColor() const { return m_text; }

private:
    ColorRef m_back;
    ColorRef m_text = RGB(0, 0, 0);
};

class CColorEdit : public QLineEdit {
public:
    explicit CColorEdit(QWidget *parent = nullptr);
    void SetBackColor(ColorRef color);
    void SetTextColor(ColorRef color);
    ColorRef BackColor() const { return m_back; }
    ColorRef TextColor() const { return m_text; }

private:
    ColorRef m_back;
    ColorRef m_text = RGB(0, 0, 0);
};

} // namespace carddash::ui
