// COptionsSheet: the Settings command's sheet (carddash/OptionsModel.h):
// CMySheet titled "settings" with the network page, run modally on the
// working copy of the connection settings.
#pragma once

#include "card/OptionsModel.h"

class QWidget;

namespace carddash::ui {

class COptionsSheet : public carddash::IOptionsSheet {
public:
    // owner: the sheet's owner (null: the application's main window).
    explicit COptionsSheet(QWidget *owner = nullptr) : m_owner(owner) {}
    bool Run(carddash::CConnectionSettings &working, std::string &sheetMode) override;

private:
    QWidget *m_owner;
};

} // namespace carddash::ui
