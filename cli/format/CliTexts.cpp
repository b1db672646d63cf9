// The command line's texts from the suite's one text table.
#include "format/CliTexts.h"

#include "card/TextTable.h"
#include "platform/CodePage.h"

namespace velmarit::cli {

// Reads the text by number through carddash::GetText, converts it with platform::AnsiToWide to
// UTF-16, and turns each "\r\n" into "\n" so that a line break in the table prints as one line
// break.
QString Text(int number)
{
    const std::u16string wide = platform::AnsiToWide(carddash::GetText(number));
    return QString::fromStdU16String(wide).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QString ListEntry(int number, int index, const QString &fallback)
{
    const QStringList entries = Text(number).split(QLatin1Char('|'));
    return index >= 0 && index < entries.size() ? entries.at(index) : fallback;
}

QString Fill(const QString &format, const QStringList &arguments)
{
    QString out;
    qsizetype next = 0;
    // Each "%s" or "%d" takes the next argument in order; a missing argument becomes an empty
    // string because QStringList::value returns one out of range, and any other "%" is copied
    // unchanged. Example: Fill("%s of %d", {"3"}) gives "3 of ".
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('%') && i + 1 < format.size() &&
            (format[i + 1] == QLatin1Char('s') || format[i + 1] == QLatin1Char('d'))) {
            out += arguments.value(next++);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace velmarit::cli
