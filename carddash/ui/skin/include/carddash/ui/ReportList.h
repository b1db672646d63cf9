// The panels' and dialogs' lists of whole rows: a table with grid lines,
// rows selected whole (several at once), nothing edited in place, and a
// heading per column from the text table. Their columns fit what they show.
#pragma once

#include "carddash/ui/WindowBase.h"

#include <initializer_list>
#include <vector>

class QTableView;
class QTableWidget;

namespace carddash::ui {

struct TListColumn {
    int text;   // the heading's text number; 0 for no heading
    int width;  // pixels, until the list has been fitted
    bool right = false;  // the heading (and the rows a filler aligns by it) on the right
    bool yields = false; // gives way first when the list is too narrow (names, free texts)
};

// Creates the list as control id of the dialog, its columns kept fitted.
QTableWidget *AddReportList(CDialogBase &dialog, int id, std::initializer_list<TListColumn> columns);

// Keeps a list's columns fitted to the list and to what they show: every
// column as wide as its heading and its widest text, the last one taking
// what is left. When that is more than the list is wide, columns give way
// down to their headings, the widest first: first the last column and the
// columns named as yielding (names, free texts), then the others. A text
// that does not fit is elided and shown whole as the cell's tool tip (unless
// the model gives one), so a list needs no horizontal scroll bar. Refitted
// after every change of the rows and of the list's size, before it paints.
void KeepColumnsFitted(QTableView *view, const std::vector<int> &yielding = {});

} // namespace carddash::ui
