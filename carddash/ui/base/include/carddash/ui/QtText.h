// The window boundary's conversions: texts of the programs are bytes in the
// ANSI code page (platform/CodePage.h) and become QStrings only here;
// Windows colour values become QColors.
#pragma once

#include "carddash/ui/WindowMessages.h"

#include <QColor>
#include <QLocale>
#include <QString>

#include <string>
#include <string_view>

namespace carddash::ui {

QString FromAnsi(std::string_view text);
std::string ToAnsi(const QString &text);
// A text of the text table (carddash/TextTable.h) as a QString.
QString Text(int number);
// A text for a label or a text box: the table's texts keep their CR LF
// line ends, a message its CR LF, LF or CR line breaks; the widget wants LF.
QString LabelText(const std::string &text);
// The Qt locale of the texts' language, for what Qt itself writes (the
// month and day names of a date picker's calendar).
QLocale TextsLocale();

inline QColor ToQColor(ColorRef color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}
inline ColorRef ToColorRef(const QColor &color)
{
    return RGB(color.red(), color.green(), color.blue());
}

} // namespace carddash::ui
