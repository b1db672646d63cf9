// Draws every picture of the dashboard's skin: the skin folder's files (the
// main window's buttons, the connect panel's buttons, the operator logos,
// the splash) and the program's own pictures (the main window's background
// with its green colour key, the caption buttons, the status pictures, the
// clock face, the dial pad's keys, the notice background and the icons).
// Rerun it after changing a picture and commit what it writes:
//
//   QT_QPA_PLATFORM=offscreen skinart <source root> [--sheet <file.png>]
//
// Every picture is drawn at scale 1 and at scale 2 (twice the pixels each
// way, for scaled screens: "<name>@2x.png" beside "<name>.bmp"); the
// pictures with words are drawn in Chinese and in English. Program pictures
// go to carddash/ui/skin/bitmaps/<number>.bmp (built into the program; icons
// as .png; English ones in bitmaps/en/), skin files to
// Localize/resource/<name>.bmp (English ones to Localize/en/). --sheet also
// writes contact sheets (<file.png> in Chinese, <file>-en.png in English):
// the main window put together from the pictures at the places of
// MainSkinLayout.h, then every picture with its number and file.
//
// One palette for all: deep blue, sky blue and white with an orange accent,
// green for connecting and calling, red for ending.
#include "ArtKit.h"
#include "Pictures.h"

#include "carddash/ui/DialogFont.h"
#include "carddash/ui/MainSkinLayout.h"
#include "carddash/ui/SkinNames.h"
#include "carddash/ui/SkinStore.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace carddash::ui;
using namespace skinart;
namespace layout = carddash::ui::main_layout;

// ---------------------------------------------------------------- output

struct Picture {
    QString path;  // relative to the source root
    QString label; // number and role, for the contact sheet
    QImage image;
    bool words; // the picture has words: drawn in each language
};

// The file of a picture for the current variant: the English pictures with
// words in an "en" folder, and the pictures of scale 2 as "<name>@2x.png"
// beside those of scale 1.
QString VariantPath(const QString &folder, const QString &file)
{
    QString path = folder + file;
    if (CurrentVariant().scale == 2) path = path.left(path.lastIndexOf(QLatin1Char('.'))) + QStringLiteral("@2x.png");
    return path;
}

struct Art {
    std::vector<Picture> pictures;
    QImage background;

    void Program(int number, const QImage &image, const QString &role, bool words = false)
    {
        QString extension = image.hasAlphaChannel() ? QStringLiteral(".png") : QStringLiteral(".bmp");
        const QString folder = CurrentVariant().english && words ? QStringLiteral("carddash/ui/skin/bitmaps/en/")
                                                                 : QStringLiteral("carddash/ui/skin/bitmaps/");
        pictures.push_back({VariantPath(folder, QString::number(number) + extension),
                            QStringLiteral("%1 %2").arg(number).arg(role), image, words});
    }
    void Skin(int number, const QImage &image, bool words = false)
    {
        QString file;
        for (const SkinFile &entry : SkinFileTable())
            if (entry.number == number) file = QString::fromLatin1(entry.file);
        // The English skin files beside the English texts.
        const QString folder =
            CurrentVariant().english && words ? QStringLiteral("Localize/en/") : QStringLiteral("Localize/resource/");
        pictures.push_back({VariantPath(folder, file), QStringLiteral("%1 %2").arg(number).arg(file), image, words});
    }
    const QImage &Find(int number) const
    {
        for (const Picture &picture : pictures)
            if (picture.label.startsWith(QString::number(number) + QLatin1Char(' '))) return picture.image;
        static const QImage none;
        return none;
    }
};

Art DrawAll()
{
    Art art;
    // The main window.
    art.background = MainBackground();
    art.Program(kBmpMainBackground, art.background, QStringLiteral("main background"), true);
    QRect close = Px(layout::kClose), minimise = Px(layout::kMinimise);
    art.Program(kBmpCloseUp, CaptionButton(art.background, close, true, false), QStringLiteral("close"));
    art.Program(kBmpCloseDown, CaptionButton(art.background, close, true, true), QStringLiteral("close, pressed"));
    art.Program(kBmpMinimiseUp, CaptionButton(art.background, minimise, false, false), QStringLiteral("minimise"));
    art.Program(kBmpMinimiseDown, CaptionButton(art.background, minimise, false, true),
                QStringLiteral("minimise, pressed"));
    for (int level = 0; level <= 5; ++level)
        art.Program(kBmpSignalLevel0 + level, SignalPicture(level, false), QStringLiteral("signal %1").arg(level));
    art.Program(kBmpNoService, SignalPicture(0, true), QStringLiteral("no service"));
    static const char *types[] = {"EV-DO", "1X", "hybrid"};
    for (int type = 0; type < 3; ++type)
        art.Program(kBmpNetworkType0 + type, NetworkTypePicture(type), QString::fromLatin1(types[type]));
    art.Program(kBmpNewMessage, MessagePicture(false), QStringLiteral("new message"));
    art.Program(kBmpVoiceMail, MessagePicture(true), QStringLiteral("voice mail"));
    art.Program(kBmpLockState, LockPicture(), QStringLiteral("locked"));
    art.Program(kBmpConnected, ConnectedPicture(), QStringLiteral("connected"));
    art.Program(kBmpClockFace, ClockFace(), QStringLiteral("clock face"));
    art.Program(kBmpNoticeBackground, NoticeBackground(), QStringLiteral("notice"));
    art.Program(kIconApplication, ApplicationIcon(false), QStringLiteral("icon"));
    art.Program(kIconApplicationLocked, ApplicationIcon(true), QStringLiteral("icon, locked"));
    // Connected tray icons: (number, receiving, sending, simple).
    struct TrayIcon {
        int number;
        bool receiving, sending, simple;
    };
    for (TrayIcon icon :
         {TrayIcon{407, true, true, false}, TrayIcon{409, true, false, false}, TrayIcon{411, false, true, false},
          TrayIcon{410, false, false, false}, TrayIcon{412, true, true, true}, TrayIcon{413, false, false, true},
          TrayIcon{414, true, true, false}, TrayIcon{415, true, false, false}, TrayIcon{408, false, true, false},
          TrayIcon{416, false, false, false}})
        art.Program(icon.number, TrafficIcon(icon.receiving, icon.sending, icon.simple), QStringLiteral("tray"));

    // The toolbar and the dock.
    QSize tool(layout::kToolbarButtonWidth, layout::kToolbarButtonHeight);
    QSize dock(60, 56);
    struct Face {
        int up, down, disabled;
        QSize size;
        IconFn icon;
        const char *chinese, *english; // the label; none for the dock
    };
    IconFn antenna = Antenna, handset = Handset, gear = Gear, question = QuestionMark, globe = Globe;
    IconFn globeLive = [](QPainter &p, const QRectF &box, const QColor &) { Globe(p, box, kGreen); };
    IconFn callRecords = [](QPainter &p, const QRectF &box, const QColor &color) {
        Handset(p, box.adjusted(0, 0, -box.width() * 0.25, -box.height() * 0.25), color);
        ListWithClock(p, box.adjusted(box.width() * 0.35, box.height() * 0.35, 0, 0), color);
    };
    IconFn write = [](QPainter &p, const QRectF &box, const QColor &color) {
        Envelope(p, box.adjusted(0, box.height() * 0.1, -box.width() * 0.2, 0), color, false);
        Pen(p, box.adjusted(box.width() * 0.45, -box.height() * 0.05, box.width() * 0.05, -box.height() * 0.4), color);
    };
    IconFn read = [](QPainter &p, const QRectF &box, const QColor &color) { Envelope(p, box, color, true); };
    IconFn book = Book;
    std::vector<Face> faces = {
        {kBmpNetUp, kBmpNetDown, kBmpNetDisabled, tool, antenna, "上网", "Internet"},
        {kBmpDialUp, kBmpDialDown, kBmpDialDisabled, tool, handset, "语音", "Voice"},
        {kBmpSettingUp, kBmpSettingDown, kBmpSettingDisabled, tool, gear, "设置", "Settings"},
        {kBmpHelpUp, kBmpHelpDown, kBmpHelpDisabled, tool, question, "帮助", "Help"},
        {kBmpPlexa1Up, kBmpPlexa1Down, kBmpPlexa1Disabled, dock, globe, "", ""},
        {kBmpPlexa2Up, kBmpPlexa2Down, kBmpPlexa2Disabled, dock, globeLive, "", ""},
        {kBmpDialRecordUp, kBmpDialRecordDown, kBmpDialRecordDisabled, dock, callRecords, "", ""},
        {kBmpSmsWriteUp, kBmpSmsWriteDown, kBmpSmsWriteDisabled, dock, write, "", ""},
        {kBmpSmsReadUp, kBmpSmsReadDown, kBmpSmsReadDisabled, dock, read, "", ""},
        {kBmpPhonebookUp, kBmpPhonebookDown, kBmpPhonebookDisabled, dock, book, "", ""},
    };
    for (const Face &face : faces) {
        const QString label = Words(face.chinese, face.english);
        art.Skin(face.up, ToolFace(face.size, FaceState::Normal, face.icon, label), !label.isEmpty());
        art.Skin(face.down, ToolFace(face.size, FaceState::Pressed, face.icon, label), !label.isEmpty());
        art.Skin(face.disabled, ToolFace(face.size, FaceState::Disabled, face.icon, label), !label.isEmpty());
    }
    art.Skin(kBmpConnectUp, ConnectPanelButton(true, false));
    art.Skin(kBmpConnectDown, ConnectPanelButton(true, true));
    art.Skin(kBmpDisconnectUp, ConnectPanelButton(false, false));
    art.Skin(kBmpDisconnectDown, ConnectPanelButton(false, true));
    art.Skin(kBmpLogo, OperatorLogo(QString(), false), true);
    art.Skin(kBmpLogoKT660, OperatorLogo(QStringLiteral("KT660"), false), true);
    art.Skin(kBmpLogoKV216Plus, OperatorLogo(QStringLiteral("KV216+"), true), true);
    art.Skin(kBmpLogoKV218Plus, OperatorLogo(QStringLiteral("KV218+"), true), true);
    art.Skin(kBmpLogoKT660Plus, OperatorLogo(QStringLiteral("KT660+"), false), true);
    art.Skin(kBmpSplash, Splash(), true);

    // The dial pad.
    static const char *letters[] = {"", "", "ABC", "DEF", "GHI", "JKL", "MNO", "PQRS", "TUV", "WXYZ"};
    for (int digit = 0; digit <= 9; ++digit) {
        QString text = QString::number(digit);
        QString sub = QString::fromLatin1(letters[digit]);
        if (digit == 0) sub = QStringLiteral("+");
        art.Program(kBmpKeyDigit0Up + 2 * digit, DialKey(text, sub, kSky, false), QStringLiteral("key %1").arg(digit));
        art.Program(kBmpKeyDigit0Down + 2 * digit, DialKey(text, sub, kSky, true),
                    QStringLiteral("key %1, pressed").arg(digit));
    }
    art.Program(kBmpKeyStarUp, DialKey(QStringLiteral("*"), QString(), kSky, false), QStringLiteral("key *"));
    art.Program(kBmpKeyStarDown, DialKey(QStringLiteral("*"), QString(), kSky, true), QStringLiteral("key *, pressed"));
    art.Program(kBmpKeyHashUp, DialKey(QStringLiteral("#"), QString(), kSky, false), QStringLiteral("key #"));
    art.Program(kBmpKeyHashDown, DialKey(QStringLiteral("#"), QString(), kSky, true), QStringLiteral("key #, pressed"));
    struct Plain {
        int up, down;
        QColor hue;
        const char *role;
    };
    for (const Plain &key : {Plain{kBmpKeyCallUp, kBmpKeyCallDown, kGreen, "call/answer"},
                             Plain{kBmpKeyClearUp, kBmpKeyClearDown, kAccent, "clear"},
                             Plain{kBmpKeyHangUpUp, kBmpKeyHangUpDown, kRed, "hang up"},
                             Plain{kBmpKey1015Up, kBmpKey1015Down, kSky, "key 1015"},
                             Plain{kBmpKey1016Up, kBmpKey1016Down, kSky, "key 1016"},
                             Plain{kBmpKeyRedialUp, kBmpKeyRedialDown, QColor(0x3A, 0x7B, 0xD5), "redial"}}) {
        art.Program(key.up, DialKey(QString(), QString(), key.hue, false), QString::fromLatin1(key.role));
        art.Program(key.down, DialKey(QString(), QString(), key.hue, true),
                    QString::fromLatin1(key.role) + QStringLiteral(", pressed"));
    }
    art.Program(kBmpThreeWayUp, DialKey(QString(), QString(), kSky, false, QSize(216, 26)),
                QStringLiteral("three-way"));
    art.Program(kBmpThreeWayDown, DialKey(QString(), QString(), kSky, true, QSize(216, 26)),
                QStringLiteral("three-way, pressed"));
    return art;
}

// ---------------------------------------------------------------- contact sheet

// The main window put together from the pictures as the window places them,
// with sample texts where buttons and panels write their own.
QImage MainWindowMockup(const Art &art)
{
    QImage window = art.background.copy();
    QPainter p(&window);
    Smooth(p);
    auto draw = [&](int number, QPoint at) { p.drawImage(at, art.Find(number)); };
    auto stretch = [&](int number, QRect box) {
        p.drawImage(box, art.Find(number));
        // The kit's raised edge of a bordered button.
        p.setPen(QColor(0xFF, 0xFF, 0xFF));
        p.drawLine(box.topLeft(), box.topRight());
        p.drawLine(box.topLeft(), box.bottomLeft());
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(box.bottomLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomRight());
    };
    draw(kBmpMinimiseUp, Px(layout::kMinimise).topLeft());
    draw(kBmpCloseUp, Px(layout::kClose).topLeft());
    QPoint voice = Px(layout::kVoiceButton).topLeft();
    QSize tool(layout::kToolbarButtonWidth, layout::kToolbarButtonHeight);
    int toolbar[] = {kBmpDialUp, kBmpNetUp, kBmpSettingUp, kBmpHelpUp};
    for (int i = 0; i < 4; ++i)
        stretch(toolbar[i], QRect(voice + QPoint(i * layout::kToolbarButtonPitch, 0), tool));
    int dock[] = {kBmpPlexa1Up, kBmpDialRecordUp, kBmpSmsWriteUp, kBmpSmsReadUp, kBmpPhonebookUp};
    for (int i = 0; i < 5; ++i)
        stretch(dock[i], Px(layout::kDockButton[i]));
    draw(kBmpPlexa1Up, Px(layout::kPortal).topLeft());
    draw(kBmpSignalLevel0 + 4, Px(layout::kSignal).topLeft());
    draw(kBmpNetworkType0 + 2, Px(layout::kNetworkType).topLeft());
    draw(kBmpNewMessage, Px(layout::kNewMessage).topLeft());
    draw(kBmpVoiceMail, Px(layout::kVoiceMail).topLeft());
    draw(kBmpLockState, Px(layout::kLock).topLeft());
    QRect clock = Px(layout::kClock).adjusted(-24, 0, 0, 0);
    draw(kBmpClockFace, clock.topLeft());
    p.setPen(Qt::black);
    p.setFont(DialogFont());
    p.drawText(QRect(clock.topLeft(), art.Find(kBmpClockFace).size()), Qt::AlignCenter,
               QStringLiteral("2026-12-13 15:20"));
    // The left connect panel: operator name and status text.
    QRect left = Px(layout::kLeftArea);
    p.fillRect(left, Qt::white);
    p.setPen(Qt::black);
    QFont font = DialogFont();
    p.setFont(font);
    p.drawText(left.adjusted(0, 12, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Orvane"));
    p.drawText(left.adjusted(10, 60, -10, 0), Qt::AlignLeft | Qt::AlignTop,
               Words("开始时间: 15:02:11\n连接时间: 00:18:09\n发送: 1.24 MB\n接收: 18.6 MB",
                     "Start time: 15:02:11\nConnection time: 00:18:09\nSend: 1.24 MB\nReceive: 18.6 MB"));
    // The right connect panel: logo and the Connect button.
    QRect right = Px(layout::kRightArea);
    p.fillRect(right, Qt::white);
    const QImage &connect = art.Find(kBmpConnectUp);
    QRect button(right.left() + (right.width() - connect.width()) / 2, right.bottom() - 10 - connect.height(),
                 connect.width(), connect.height());
    p.drawImage(QRect(right.left(), right.top(), right.width(), button.top() - right.top()),
                art.Find(kBmpLogoKV216Plus));
    p.drawImage(button.topLeft(), connect);
    QFont heavy = DialogFont();
    heavy.setPointSize(14);
    heavy.setWeight(QFont::Black);
    p.setFont(heavy);
    p.drawText(button, Qt::AlignCenter, Words("连接", "Connect"));
    return window;
}

QImage DialPadMockup(const Art &art)
{
    QImage panel(360, 300, QImage::Format_RGB32);
    panel.fill(Qt::white);
    QPainter p(&panel);
    Smooth(p);
    int k = 64, h = 26;
    int left = (panel.width() - (3 * k + 24)) / 2, top = 12;
    int grid[6][3] = {{kBmpKeyCallUp, kBmpKeyClearUp, kBmpKeyHangUpUp},
                      {197, 199, 201},
                      {203, 205, 207},
                      {209, 211, 213},
                      {kBmpKeyStarUp, kBmpKeyDigit0Up, kBmpKeyHashUp},
                      {kBmpKey1015Up, kBmpKey1016Up, kBmpKeyRedialUp}};
    const char *chinese[6][3] = {{"呼出/接听", "取消", "挂断"}, {}, {}, {}, {}, {"", "", "重拨"}};
    const char *english[6][3] = {{"Call/Answer", "Cancel", "Hang up"}, {}, {}, {}, {}, {"", "", "Redial"}};
    p.setFont(DialogFont());
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 3; ++col) {
            QRect box(left + col * (k + 12), top + row * (h + 4), k, h);
            p.drawImage(box.topLeft(), art.Find(grid[row][col]));
            if (chinese[row][col]) {
                p.setPen(Qt::black);
                p.drawText(box, Qt::AlignCenter, Words(chinese[row][col], english[row][col]));
            }
        }
    QRect threeWay(left, top + 6 * (h + 4), 3 * k + 24, h);
    p.drawImage(threeWay.topLeft(), art.Find(kBmpThreeWayUp));
    p.drawText(threeWay, Qt::AlignCenter, Words("呼叫第三方", "Call a third party"));
    return panel;
}

QImage ContactSheet(const Art &art)
{
    QImage window = MainWindowMockup(art);
    QImage dialPad = DialPadMockup(art);
    const int columnWidth = 190, margin = 16;
    int columns = 6;
    int width = std::max(window.width() + dialPad.width() + 3 * margin, columns * columnWidth + 2 * margin);
    // Lay the tiles out first to know the height.
    struct Tile {
        QPoint at;
        const Picture *picture;
        QSize shown;
    };
    std::vector<Tile> tiles;
    int x = margin, y = std::max(window.height(), dialPad.height()) + 3 * margin, rowHeight = 0;
    for (const Picture &picture : art.pictures) {
        if (&picture == &art.pictures.front()) continue; // the background is in the window
        QSize shown = picture.image.deviceIndependentSize().toSize();
        if (shown.width() > columnWidth - 10) shown.scale(columnWidth - 10, 1000, Qt::KeepAspectRatio);
        if (shown.width() <= 40 && shown.height() <= 40) shown *= 2;
        int tileWidth = std::max(columnWidth, ((shown.width() + 10 + columnWidth - 1) / columnWidth) * columnWidth);
        if (x + tileWidth > width - margin) {
            x = margin;
            y += rowHeight + 8;
            rowHeight = 0;
        }
        tiles.push_back({QPoint(x, y), &picture, shown});
        rowHeight = std::max(rowHeight, shown.height() + 22);
        x += tileWidth;
    }
    QImage sheet(width, y + rowHeight + margin, QImage::Format_RGB32);
    sheet.fill(QColor(0x8C, 0x96, 0xA3));
    QPainter p(&sheet);
    Smooth(p);
    p.drawImage(margin, margin, window);
    p.drawImage(window.width() + 2 * margin, margin, dialPad);
    p.setFont(Font(11));
    for (const Tile &tile : tiles) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, tile.shown.width() < tile.picture->image.width());
        p.drawImage(QRect(tile.at, tile.shown), tile.picture->image);
        p.setPen(Qt::white);
        p.drawText(QRect(tile.at.x(), tile.at.y() + tile.shown.height() + 2, columnWidth * 2, 16),
                   Qt::AlignLeft | Qt::AlignTop, tile.picture->label);
    }
    return sheet;
}

bool Save(const QImage &image, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    // Pictures without transparency are kept as 24-bit files.
    bool saved = (image.hasAlphaChannel() ? image : image.convertToFormat(QImage::Format_RGB888)).save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

// Every variant: each language at each scale. The Chinese pass writes every
// picture; the English pass only those with words.
bool DrawVariants(const QString &root, const QString &sheet)
{
    bool ok = true;
    for (int scale : {1, 2})
        for (bool english : {false, true}) {
            SetVariant({scale, english});
            Art art = DrawAll();
            for (const Picture &picture : art.pictures)
                if (!english || picture.words) ok = Save(picture.image, root + picture.path) && ok;
            // The contact sheet of each language, of the pictures at scale 1.
            if (scale == 1 && !sheet.isEmpty()) {
                const QString path =
                    english ? sheet.left(sheet.lastIndexOf(QLatin1Char('.'))) + QStringLiteral("-en.png") : sheet;
                ok = Save(ContactSheet(art), path) && ok;
            }
        }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString sheet;
    int at = args.indexOf(QStringLiteral("--sheet"));
    if (at >= 0 && at + 1 < args.size()) {
        sheet = args[at + 1];
        args.remove(at, 2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: skinart <source root> [--sheet <file.png>]\n");
        return 2;
    }
    QString root = args[0] + QLatin1Char('/');
    DialogBaseUnits units = Units();
    std::printf("dialog base units %d x %d: main window %d x %d pixels\n", units.cx, units.cy,
                Px(layout::kWindow).width(), Px(layout::kWindow).height());
    return DrawVariants(root, sheet) ? 0 : 1;
}