// Message boxes with the Windows type flags over QMessageBox.
#include "carddash/ui/QtMessageBox.h"

#include "card/TextTable.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/MessageBoxFlags.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/WindowBase.h"
#include "platform/Locale.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QThread>

namespace carddash::ui {
namespace {

const char *const kResultProperty = "carddashResult";

QMessageBox::Icon ToQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

std::unique_ptr<QMessageBox> BuildMessageBox(const std::string &text, const std::string &caption, unsigned type,
                                             QWidget *parent)
{
    MessageBoxLayout layout = DescribeMessageBox(type);
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(FromAnsi(caption));
    box->setText(FromAnsi(text));
    box->setTextFormat(Qt::PlainText);
    box->setIcon(ToQtIcon(layout.icon));
    // The buttons speak the language of the texts.
    const int language = platform::UserDefaultUILanguage();
    for (int result : layout.buttons) {
        // One role for all keeps the buttons in the Windows order on every
        // desktop's button layout, and keeps Qt from choosing an Escape
        // button of its own.
        QPushButton *button =
            box->addButton(QString::fromStdString(StandardButtonText(result, language)), QMessageBox::ActionRole);
        button->setProperty(kResultProperty, result);
        if (result == layout.defaultButton) box->setDefaultButton(button);
        if (result == layout.escapeButton) box->setEscapeButton(button);
    }
    // A box is as wide as its text, which may be shorter than its title: a
    // spacer across the bottom keeps the title whole.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(WholeTitleWidth(box->windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

int ResultOf(const QMessageBox &box)
{
    QAbstractButton *clicked = box.clickedButton();
    return clicked ? clicked->property(kResultProperty).toInt() : 0;
}

int CQtMessageBoxHost::ShowMessageBox(const std::string &text, const std::string &caption, unsigned type)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) return platform::ConsoleMessageBoxHost().ShowMessageBox(text, caption, type);
    if (QThread::currentThread() == app->thread()) return ShowHere(text, caption, type);
    int result = 0;
    QMetaObject::invokeMethod(
        app, [&] { result = ShowHere(text, caption, type); }, Qt::BlockingQueuedConnection);
    return result;
}

int CQtMessageBoxHost::ShowHere(const std::string &text, const std::string &caption, unsigned type)
{
    QWidget *owner = m_owner ? m_owner.data() : ApplicationMainWindow();
    if (!owner) owner = QApplication::activeWindow();
    std::unique_ptr<QMessageBox> box = BuildMessageBox(text, caption, type, owner);
    // Over a window in sight; a window not shown yet (the start-up's boxes)
    // or hidden in the tray has no place on the screen to go by: the box
    // goes to the middle of the screen.
    if (!owner || !owner->isVisible()) {
        box->adjustSize();
        QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen) box->move(screen->availableGeometry().center() - box->rect().center());
    }
    box->exec();
    int result = ResultOf(*box);
    return result ? result : platform::DefaultButton(type);
}

CScopedQtMessageBoxHost::CScopedQtMessageBoxHost(QWidget *owner)
{
    m_host.SetOwner(owner);
    platform::SetMessageBoxHost(&m_host);
}

CScopedQtMessageBoxHost::~CScopedQtMessageBoxHost()
{
    platform::SetMessageBoxHost(nullptr);
}

} // namespace carddash::ui
