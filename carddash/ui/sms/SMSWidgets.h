// Small pieces the message panels and dialogs share: their buttons and the
// envelope icons of read and unread messages.
#pragma once

#include "carddash/ui/WindowBase.h"

#include <QIcon>
#include <QString>

#include <initializer_list>
#include <string>

class QTableWidget;

namespace carddash::ui::sms_widgets {

// A push button of the panels with a text of the table (and "..." when it opens a dialog).
QWidget *AddButton(CDialogBase &dialog, int id, int text, bool opensDialog = false);
// The icons of a read (state 0) and an unread (state 1) message.
QIcon StateIcon(int state);

} // namespace carddash::ui::sms_widgets
