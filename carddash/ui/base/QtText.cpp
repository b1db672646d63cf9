// ANSI texts and Windows colours at the window boundary.
#include "carddash/ui/QtText.h"

#include "card/TextTable.h"
#include "platform/CodePage.h"

namespace carddash::ui {

QString FromAnsi(std::string_view text)
{
    return QString::fromStdU16String(platform::AnsiToWide(text));
}

std::string ToAnsi(const QString &text)
{
    return platform::WideToAnsi(text.toStdU16String());
}

QLocale TextsLocale()
{
    return UserTextLanguage() == TextLanguage::Chinese ? QLocale(QLocale::Chinese, QLocale::China)
                                                       : QLocale(QLocale::English, QLocale::UnitedStates);
}

QString Text(int number)
{
    return FromAnsi(carddash::GetText(number));
}

QString LabelText(const std::string &text)
{
    // CR LF, lone LF and lone CR all break the line.
    QString shown = FromAnsi(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace carddash::ui
