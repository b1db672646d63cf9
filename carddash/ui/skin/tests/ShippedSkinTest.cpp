// The skin the build ships: every file of the table in the build's skin
// folder, every program picture the windows ask for, pairs of pictures of
// one button alike in size, and the pictures fitting the places the main
// window's background draws for them.
#include "carddash/ui/MainSkinLayout.h"
#include "carddash/ui/SkinNames.h"
#include "carddash/ui/SkinStore.h"

#include "platform/Paths.h"
#include "platform_testing/TempEnvironment.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace carddash::ui;
namespace layout = carddash::ui::main_layout;

namespace {

// The size of a picture by number, from the skin or the program.
QSize SizeOf(int number)
{
    CMyBitmap picture;
    return picture.LoadSkinBitmap(number) ? picture.Size() : QSize();
}

// A template rectangle's top left on the background, which the window
// stretches over its client area.
QPoint OnBackground(const QImage &background, const DluRect &rect)
{
    return QPoint(rect.x * background.width() / layout::kWindow.cx, rect.y * background.height() / layout::kWindow.cy);
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class ShippedSkinTest : public ::testing::Test {
protected:
    // The build's own skin folder (build/Localize/resource/).
    void SetUp() override { CSkinStore::Reset(); }
    void TearDown() override { CSkinStore::Reset(); }
};

} // namespace

TEST_F(ShippedSkinTest, EveryFileOfTheTableIsShippedAndReads)
{
    CSkinStore &store = CSkinStore::Instance();
    for (const SkinFile &entry : SkinFileTable()) {
        const QImage *picture = store.Find(entry.number);
        ASSERT_NE(picture, nullptr) << entry.file << " in " << SkinFolder();
        EXPECT_FALSE(picture->hasAlphaChannel()) << entry.file;
    }
    EXPECT_EQ(store.Count(), SkinFileTable().size());
}

TEST_F(ShippedSkinTest, EveryProgramPictureTheWindowsUseIsBuiltIn)
{
    std::vector<int> numbers = {kBmpMainBackground,     kBmpCloseUp,   kBmpCloseDown,        kBmpMinimiseUp,
                                kBmpMinimiseDown,       kBmpClockFace, kBmpNoticeBackground, kIconApplication,
                                kIconApplicationLocked, kBmpNoService, kBmpNewMessage,       kBmpVoiceMail,
                                kBmpLockState,          kBmpConnected, kBmpThreeWayUp,       kBmpThreeWayDown};
    for (int level = 0; level <= 5; ++level)
        numbers.push_back(kBmpSignalLevel0 + level);
    for (int type = 0; type < 3; ++type)
        numbers.push_back(kBmpNetworkType0 + type);
    for (int key = 194; key <= 223; ++key)
        numbers.push_back(key);
    for (int key = 272; key <= 277; ++key)
        numbers.push_back(key);
    for (int icon = kIconTrafficFirst; icon <= kIconTrafficLast; ++icon)
        numbers.push_back(icon);
    for (int number : numbers)
        EXPECT_FALSE(ProgramBitmap(number).isNull()) << number;
}

TEST_F(ShippedSkinTest, TheTwoPicturesOfAButtonHaveOneSize)
{
    const std::pair<int, int> pairs[] = {
        {kBmpNetUp, kBmpNetDown},
        {kBmpPlexa1Up, kBmpPlexa1Down},
        {kBmpPlexa2Up, kBmpPlexa2Down},
        {kBmpDialUp, kBmpDialDown},
        {kBmpDialRecordUp, kBmpDialRecordDown},
        {kBmpSmsWriteUp, kBmpSmsWriteDown},
        {kBmpSmsReadUp, kBmpSmsReadDown},
        {kBmpPhonebookUp, kBmpPhonebookDown},
        {kBmpSettingUp, kBmpSettingDown},
        {kBmpHelpUp, kBmpHelpDown},
        // The faces of the disabled toolbar and side buttons.
        {kBmpNetUp, kBmpNetDisabled},
        {kBmpPlexa1Up, kBmpPlexa1Disabled},
        {kBmpPlexa2Up, kBmpPlexa2Disabled},
        {kBmpDialUp, kBmpDialDisabled},
        {kBmpDialRecordUp, kBmpDialRecordDisabled},
        {kBmpSmsWriteUp, kBmpSmsWriteDisabled},
        {kBmpSmsReadUp, kBmpSmsReadDisabled},
        {kBmpPhonebookUp, kBmpPhonebookDisabled},
        {kBmpSettingUp, kBmpSettingDisabled},
        {kBmpHelpUp, kBmpHelpDisabled},
        {kBmpConnectUp, kBmpConnectDown},
        {kBmpDisconnectUp, kBmpDisconnectDown},
        // The connect panel sizes both of its buttons as the Disconnect picture.
        {kBmpConnectUp, kBmpDisconnectUp},
        {kBmpCloseUp, kBmpCloseDown},
        {kBmpMinimiseUp, kBmpMinimiseDown},
        {kBmpThreeWayUp, kBmpThreeWayDown},
    };
    for (auto [first, second] : pairs) {
        EXPECT_FALSE(SizeOf(first).isEmpty()) << first;
        EXPECT_EQ(SizeOf(first), SizeOf(second)) << first << " and " << second;
    }
    // The dial pad lays its 18 keys out in cells of the redial key's size.
    QSize cell = SizeOf(kBmpKeyRedialDown);
    for (int key : {194, 195, 196, 205, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 272, 273, 274, 276, 277})
        EXPECT_EQ(SizeOf(key), cell) << key;
    EXPECT_EQ(SizeOf(kBmpThreeWayUp).width(), 3 * cell.width() + 24);
    // Every operator logo has one size, so the panel looks alike for every model.
    for (int logo : {kBmpLogoKT660, kBmpLogoKV216Plus, kBmpLogoKV218Plus, kBmpLogoKT660Plus})
        EXPECT_EQ(SizeOf(logo), SizeOf(kBmpLogo)) << logo;
}

TEST_F(ShippedSkinTest, TheBackgroundLosesOnlyItsRoundedCornersToTheColourKey)
{
    QImage background = ProgramBitmap(kBmpMainBackground).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(background.isNull());
    const QRgb key = qRgb(0, 255, 0);
    int w = background.width(), h = background.height();
    for (QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_EQ(background.pixel(corner), key) << corner.x() << "," << corner.y();
    // Key pixels only within the corners' rounding, and no pixel that is
    // almost the key (it would show as a green fringe round the window).
    const int corner = 16;
    int keyed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            QRgb pixel = background.pixel(x, y);
            bool inCorner = (x < corner || x >= w - corner) && (y < corner || y >= h - corner);
            if ((pixel & 0xFFFFFF) == (key & 0xFFFFFF)) {
                ++keyed;
                EXPECT_TRUE(inCorner) << x << "," << y;
            } else {
                EXPECT_FALSE(qGreen(pixel) > 200 && qRed(pixel) < 80 && qBlue(pixel) < 80) << x << "," << y;
            }
        }
    EXPECT_GT(keyed, 4 * 20);
}

TEST_F(ShippedSkinTest, PicturesShownAtTheirOwnSizeMatchTheBackgroundUnderThem)
{
    QImage background = ProgramBitmap(kBmpMainBackground).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(background.isNull());
    struct Place {
        int number;
        DluRect rect;
        int shift = 0; // pixels to the left
    };
    const Place places[] = {
        {kBmpSignalLevel0, layout::kSignal},
        {kBmpSignalLevel0 + 5, layout::kSignal},
        {kBmpNoService, layout::kSignal},
        {kBmpConnected, layout::kSignal},
        {kBmpNetworkType0, layout::kNetworkType},
        {kBmpNewMessage, layout::kNewMessage},
        {kBmpVoiceMail, layout::kVoiceMail},
        {kBmpLockState, layout::kLock},
        // The clock moves 24 pixels left at its first update.
        {kBmpClockFace, layout::kClock, 24},
        {kBmpCloseUp, layout::kClose},
        {kBmpCloseDown, layout::kClose},
        {kBmpMinimiseUp, layout::kMinimise},
        {kBmpMinimiseDown, layout::kMinimise},
    };
    for (const Place &place : places) {
        QImage picture = ProgramBitmap(place.number).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull()) << place.number;
        QPoint at = OnBackground(background, place.rect) - QPoint(place.shift, 0);
        // The picture's corner pixel is the background's colour there.
        EXPECT_TRUE(Near(picture.pixel(0, 0), background.pixel(at), 8))
            << place.number << ": " << std::hex << picture.pixel(0, 0) << " on " << background.pixel(at);
        // And it stays inside the window.
        EXPECT_LE(at.x() + picture.width(), background.width()) << place.number;
    }
}

namespace {

// The pictures with words: drawn again in English.
const int kPicturesWithWords[] = {
    kBmpNetUp,       kBmpNetDown,      kBmpNetDisabled,   kBmpDialUp,        kBmpDialDown,      kBmpDialDisabled,
    kBmpSettingUp,   kBmpSettingDown,  kBmpSettingDisabled, kBmpHelpUp,      kBmpHelpDown,      kBmpHelpDisabled,
    kBmpLogo,        kBmpLogoKT660,    kBmpLogoKV216Plus, kBmpLogoKV218Plus, kBmpLogoKT660Plus, kBmpSplash};

QString SkinPath(const std::string &folder, const char *file)
{
    return QString::fromStdString(folder) + QString::fromLatin1(file);
}

QString PartnerOf(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('.'))) + QStringLiteral("@2x.png");
}

// Every picture of the list has a partner of exactly twice its size.
void ExpectPartners(const QStringList &paths)
{
    for (const QString &path : paths) {
        const QImage picture(path), sharp(PartnerOf(path));
        ASSERT_FALSE(picture.isNull()) << path.toStdString();
        ASSERT_FALSE(sharp.isNull()) << PartnerOf(path).toStdString();
        EXPECT_EQ(sharp.size(), picture.size() * 2) << path.toStdString();
        EXPECT_EQ(sharp.hasAlphaChannel(), picture.hasAlphaChannel()) << path.toStdString();
    }
}

} // namespace

TEST_F(ShippedSkinTest, EveryPictureHasAPartnerOfTwiceItsSizeForScaledScreens)
{
    const std::string english = SkinFolder() + "../en/";
    QStringList paths;
    for (const SkinFile &entry : SkinFileTable())
        paths << SkinPath(SkinFolder(), entry.file);
    for (int number : kPicturesWithWords)
        for (const SkinFile &entry : SkinFileTable())
            if (entry.number == number) paths << SkinPath(english, entry.file);
    for (const char *folder : {":/carddash/bitmaps/", ":/carddash/bitmaps/en/"})
        for (const QString &name : QDir(QString::fromLatin1(folder)).entryList(QDir::Files))
            if (!name.contains(QStringLiteral("@2x"))) paths << QString::fromLatin1(folder) + name;
    EXPECT_GT(paths.size(), 100);
    ExpectPartners(paths);

    // The background of twice the size keeps its colour key in the corners only.
    const QImage sharp = QImage(QStringLiteral(":/carddash/bitmaps/129@2x.png")).convertToFormat(QImage::Format_RGB32);
    const int w = sharp.width(), h = sharp.height();
    for (QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_EQ(sharp.pixel(corner) & 0xFFFFFF, 0x00FF00u) << corner.x() << "," << corner.y();
    EXPECT_NE(sharp.pixel(w / 2, h / 2) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(ShippedSkinTest, AnEnglishReaderSeesEveryPictureWithWordsInEnglish)
{
    platform_testing::TempEnvironment env;
    // The build's skin beside the test program, not the scratch folder's.
    platform::Paths::OverrideProgramPath("");
    auto pictures = [] {
        CSkinStore::Reset();
        std::vector<QImage> shown;
        for (int number : kPicturesWithWords) {
            CMyBitmap picture;
            EXPECT_TRUE(picture.LoadSkinBitmap(number)) << number;
            shown.push_back(picture.Image());
        }
        shown.push_back(ProgramBitmap(kBmpMainBackground));
        CMyBitmap connect; // no words: one picture for both
        EXPECT_TRUE(connect.LoadSkinBitmap(kBmpConnectUp));
        shown.push_back(connect.Image());
        return shown;
    };
    env.Set("CARDDASH_LANG", "zh");
    const std::vector<QImage> chinese = pictures();
    env.Set("CARDDASH_LANG", "en");
    const std::vector<QImage> english = pictures();
    ASSERT_EQ(chinese.size(), english.size());
    for (size_t i = 0; i + 1 < chinese.size(); ++i) {
        EXPECT_EQ(english[i].size(), chinese[i].size()) << i;
        EXPECT_NE(english[i], chinese[i]) << i;
    }
    EXPECT_EQ(english.back(), chinese.back());
    CSkinStore::Reset();
}
