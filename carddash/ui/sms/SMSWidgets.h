// Small pieces the message panels and dialogs share: their buttons, list
// tables, the envelope icons of read and unread messages, and texts for
// labels.
#pragma once

#include "carddash/ui/WindowBase.h"

#include <QIcon>
#include <QString>

#include <initializer_list>
#include <string>

class QTableWidget;

namespace carddash::ui::sms_widgets {

// A text of the table with CR LF line ends turned into LF.
QString LabelText(const std::string &text);
// A push button of the panels with a text of the table (and "..." when it opens a dialog).
QWidget *AddButton(CDialogBase &dialog, int id, int text, bool opensDialog = false);
// A list of full rows with grid lines: (text number, width) per column.
QTableWidget *AddTable(CDialogBase &dialog, int id, std::initializer_list<std::pair<int, int>> columns);
// The icons of a read (state 0) and an unread (state 1) message.
QIcon StateIcon(int state);

} // namespace carddash::ui::sms_widgets
