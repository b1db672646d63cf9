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

// What a column shows, which decides the least width it keeps: besides its
// given width and its heading, a name, a phone number or a date and time
// shows whole. Free text takes what is left of the row and gives way first.
enum class ColumnShows {
    Words,    // words of its own (a priority, a type, a traffic amount)
    Name,     // a name of ten letters or six Chinese characters
    Number,   // a phone number of 15 digits
    DateTime, // a date and time, "2008-05-06 09:05:03"
    Free,     // free text: a message, an e-mail address, a remark
};

// One column of a fitted list: its least width in pixels and what it shows.
struct TColumnFit {
    int width;
    ColumnShows shows = ColumnShows::Words;
};

struct TListColumn {
    int text;  // the heading's text number; 0 for no heading
    int width; // the least width in pixels
    ColumnShows shows = ColumnShows::Words;
    bool right = false; // the heading (and the rows a filler aligns by it) on the right
};

// Creates the list as control id of the dialog, its columns kept fitted.
QTableWidget *AddReportList(CDialogBase &dialog, int id, std::initializer_list<TListColumn> columns);

// Keeps a list's columns fitted to the list and to what they show. Each
// column keeps a least width: the given one, its heading, and its rows'
// texts whole up to the size of its kind (ColumnShows: a name of ten
// letters, 15 digits, a date and time; beside the rows' icon and in the
// bold face of unread rows). Above that, a column is as wide as its
// widest text, and the last one takes what is left of the row. When the
// row is wider than the list, the free texts give way first, then the
// widest of the others, none below its least width; what is still too wide
// scrolls. A column the user widens or narrows keeps that width for the
// rest of the program's run, in every list of the same place. A text that
// does not fit is elided and shown whole as the cell's tool tip (unless the
// model gives one). Refitted after every change of the rows and of the
// list's size, before it paints.
void KeepColumnsFitted(QTableView *view, std::vector<TColumnFit> columns);

} // namespace carddash::ui
