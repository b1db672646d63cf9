// The panels' and dialogs' lists of whole rows: a table with grid lines,
// rows selected whole (several at once), nothing edited in place, and a
// heading per column from the text table.
#pragma once

#include "carddash/ui/WindowBase.h"

#include <initializer_list>

class QTableWidget;

namespace carddash::ui {

struct TListColumn {
    int text;   // the heading's text number; 0 for no heading
    int width;  // pixels
    bool right = false; // the heading (and the rows a filler aligns by it) on the right
};

// Creates the list as control id of the dialog.
QTableWidget *AddReportList(CDialogBase &dialog, int id, std::initializer_list<TListColumn> columns);

} // namespace carddash::ui
