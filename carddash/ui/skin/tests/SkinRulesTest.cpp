// The skin kit's rules without a window: the skin file table and store,
// pictures by number, the button's look in each state, the mask region,
// and the notice's slide.
#include "carddash/ui/DlgMsg.h"
#include "carddash/ui/SkinButton.h"
#include "carddash/ui/SkinNames.h"
#include "carddash/ui/SkinStore.h"

#include "platform_testing/TempEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using namespace carddash::ui;

TEST(SkinStoreTest, TheTableNamesEveryPictureOnce)
{
    const auto &table = SkinFileTable();
    // The 30 pictures of the design and the ten faces of disabled buttons.
    EXPECT_EQ(table.size(), 40u);
    std::set<int> numbers;
    std::set<std::string> files;
    for (const SkinFile &entry : table) {
        numbers.insert(entry.number);
        files.insert(entry.file);
    }
    EXPECT_EQ(numbers.size(), table.size());
    EXPECT_EQ(files.size(), table.size());
    auto fileOf = [&](int number) {
        for (const SkinFile &entry : table)
            if (entry.number == number) return std::string(entry.file);
        return std::string();
    };
    EXPECT_EQ(fileOf(kBmpDisconnectUp), "disconnect-up.bmp");
    EXPECT_EQ(fileOf(kBmpDisconnectDown), "disconnect-down.bmp");
    EXPECT_EQ(fileOf(kBmpLogoKV216Plus), "SP-logo-KV216+.bmp");
    EXPECT_EQ(fileOf(kBmpNetDisabled), "Net-disabled.bmp");
    EXPECT_EQ(fileOf(kBmpPhonebookDisabled), "phonebook-disabled.bmp");
    EXPECT_EQ(fileOf(kBmpSplash), "Splash.bmp");
}

TEST(SkinStoreTest, PresentFilesAreLoadedOnceAndMissingOrUnreadableOnesLeftOut)
{
    platform_testing::TempEnvironment env;
    std::string folder = env.root + "/Localize/resource/";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(SkinFolder(), folder);
    QImage green(8, 6, QImage::Format_RGB32);
    green.fill(QColor(0, 200, 0));
    ASSERT_TRUE(green.save(QString::fromStdString(folder + "Net-up.bmp")));
    std::ofstream(folder + "Net-down.bmp") << "not a picture";

    CSkinStore::Reset();
    CSkinStore &store = CSkinStore::Instance();
    ASSERT_NE(store.Find(kBmpNetUp), nullptr);
    EXPECT_EQ(store.Find(kBmpNetUp)->size(), QSize(8, 6));
    EXPECT_EQ(store.Find(kBmpNetDown), nullptr);
    EXPECT_EQ(store.Count(), 1u);

    // Read once: a file added later is not seen until the next run.
    ASSERT_TRUE(green.save(QString::fromStdString(folder + "help-up.bmp")));
    EXPECT_EQ(CSkinStore::Instance().Find(kBmpHelpUp), nullptr);

    CMyBitmap skin, program, none;
    EXPECT_TRUE(skin.LoadSkinBitmap(kBmpNetUp));
    EXPECT_TRUE(skin.IsShared());
    EXPECT_EQ(skin.Size(), QSize(8, 6));
    // Not in the skin: the program's own picture.
    EXPECT_TRUE(program.LoadSkinBitmap(kBmpNoticeBackground));
    EXPECT_FALSE(program.IsShared());
    EXPECT_EQ(program.Size(), QSize(181, 116));
    // Neither: empty.
    EXPECT_FALSE(none.LoadSkinBitmap(kBmpNetDown));
    EXPECT_TRUE(none.IsNull());
    CSkinStore::Reset();
}

// An English reader's pictures with words come from the English folder;
// on a scaled screen a picture's partner of exactly twice its size replaces
// it (same size in the layout), and a partner of any other size does not.
TEST(SkinStoreTest, TheLanguagesPicturesComeFirstAndPartnersOfTwiceTheSizeServeScaledScreens)
{
    platform_testing::TempEnvironment env;
    const std::string folder = env.root + "/Localize/resource/";
    const std::string english = env.root + "/Localize/en/";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(english);
    auto save = [](const std::string &path, QSize size, QColor colour) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(QString::fromStdString(path))) << path;
    };
    save(folder + "Net-up.bmp", {8, 6}, Qt::green);
    save(folder + "Net-up@2x.png", {16, 12}, Qt::red);
    save(folder + "help-up.bmp", {8, 6}, Qt::green);
    save(folder + "help-up@2x.png", {10, 10}, Qt::red); // not its partner: a replaced picture
    save(english + "Net-up.bmp", {8, 6}, Qt::blue);

    CSkinStore plain;
    plain.LoadFolder(folder, "", 1);
    EXPECT_EQ(plain.Find(kBmpNetUp)->pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(plain.Find(kBmpNetUp)->devicePixelRatio(), 1.0);

    CSkinStore scaled;
    scaled.LoadFolder(folder, "", 2);
    const QImage *sharp = scaled.Find(kBmpNetUp);
    EXPECT_EQ(sharp->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(sharp->size(), QSize(16, 12));
    EXPECT_EQ(sharp->devicePixelRatio(), 2.0);
    EXPECT_EQ(sharp->deviceIndependentSize().toSize(), QSize(8, 6));
    EXPECT_EQ(scaled.Find(kBmpHelpUp)->pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(scaled.Find(kBmpHelpUp)->devicePixelRatio(), 1.0);

    CSkinStore inEnglish;
    inEnglish.LoadFolder(folder, english, 1);
    EXPECT_EQ(inEnglish.Find(kBmpNetUp)->pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(inEnglish.Find(kBmpHelpUp)->pixelColor(0, 0), QColor(Qt::green)); // no English one: the common one

    // The process's store takes the folder of the reader's language.
    env.Set("LANG", "zh_CN.UTF-8");
    EXPECT_EQ(LanguageSkinFolder(), "");
    env.Set("CARDDASH_LANG", "en");
    EXPECT_EQ(LanguageSkinFolder(), english);
    CSkinStore::Reset();
    EXPECT_EQ(CSkinStore::Instance().Find(kBmpNetUp)->pixelColor(0, 0), QColor(Qt::blue));
    CSkinStore::Reset();

    // A picture of twice the size counts once in the layout.
    CMyBitmap bitmap;
    bitmap.LoadImage(*sharp);
    EXPECT_EQ(bitmap.Size(), QSize(8, 6));
    EXPECT_EQ(AtOwnSize(*sharp).size(), QSize(8, 6));
    EXPECT_EQ(AtOwnSize(*sharp).devicePixelRatio(), 1.0);
}

TEST(SkinButtonLookTest, EachStateShowsItsPictureEdgeAndText)
{
    using P = SkinPicture;
    using E = SkinEdge;
    struct Case {
        bool held, enabled, pushed, border;
        SkinButtonLook look;
    } cases[] = {
        {false, true, false, true, {P::Normal, E::Raised, false}},
        {false, true, true, true, {P::Pressed, E::Sunken, false}},
        {false, false, false, true, {P::Disabled, E::Raised, true}},
        {false, false, true, true, {P::Disabled, E::Raised, true}},
        {true, true, false, true, {P::Pressed, E::Sunken, false}},
        {true, false, false, true, {P::Pressed, E::Sunken, false}}, // held wins over disabled
        {false, true, false, false, {P::Normal, E::None, false}},
        {false, true, true, false, {P::Pressed, E::None, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChooseSkinLook(c.held, c.enabled, c.pushed, c.border), c.look)
            << c.held << c.enabled << c.pushed << c.border;
}

TEST(SkinButtonLookTest, TheMaskRegionIsEveryPixelThatIsNotWhite)
{
    // . = white, # = black, g = grey (kept: only pure white is cut).
    const char *rows[] = {"..##..", ".####.", "##..g#"};
    QImage mask(6, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            mask.setPixel(x, y, rows[y][x] == '.' ? qRgb(255, 255, 255) : rows[y][x] == 'g' ? qRgb(128, 128, 128) : 0);
    QRegion region = RegionFromMask(mask);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(region.contains(QPoint(x, y)), rows[y][x] != '.') << x << "," << y;
    EXPECT_TRUE(RegionFromMask(QImage()).isEmpty());
}

TEST(NoticeSlideTest, RisesHoldsFallsAndCloses)
{
    const QRect work(0, 0, 1024, 738);
    CNoticeSlide slide;
    CNoticeSlide::Step show = slide.Show();
    EXPECT_EQ(show.kill, (std::vector<unsigned>{kTimerNoticeRise, kTimerNoticeFall, kTimerNoticeHold}));
    EXPECT_EQ(show.start, (std::vector<std::pair<unsigned, uint32_t>>{{kTimerNoticeRise, 20}}));

    // Rise: 5 pixels a tick, full size, out of the bottom edge.
    CNoticeSlide::Step step = slide.OnTimer(kTimerNoticeRise, work);
    EXPECT_EQ(step.geometry, QRect(1024 - 181, 738 - 5, 181, 116));
    for (int i = 0; i < 22; ++i)
        step = slide.OnTimer(kTimerNoticeRise, work);
    EXPECT_EQ(slide.Height(), 115);
    step = slide.OnTimer(kTimerNoticeRise, work);
    EXPECT_EQ(slide.Height(), 120);
    EXPECT_EQ(step.geometry, QRect(843, 738 - 116, 181, 116)); // at most 116 shown
    // Above 116: hold for five seconds.
    step = slide.OnTimer(kTimerNoticeRise, work);
    EXPECT_FALSE(step.geometry);
    EXPECT_EQ(step.kill, (std::vector<unsigned>{kTimerNoticeRise}));
    EXPECT_EQ(step.start, (std::vector<std::pair<unsigned, uint32_t>>{{kTimerNoticeHold, 5000}}));
    step = slide.OnTimer(kTimerNoticeHold, work);
    EXPECT_EQ(step.kill, (std::vector<unsigned>{kTimerNoticeHold}));
    EXPECT_EQ(step.start, (std::vector<std::pair<unsigned, uint32_t>>{{kTimerNoticeFall, 20}}));

    // Fall: the window shrinks into the edge, then closes.
    step = slide.OnTimer(kTimerNoticeFall, work);
    EXPECT_EQ(step.geometry, QRect(843, 738 - 115, 181, 115));
    int ticks = 1;
    while (!step.close && ticks < 100) {
        step = slide.OnTimer(kTimerNoticeFall, work);
        ++ticks;
        if (step.geometry) {
            EXPECT_GE(step.geometry->height(), 0);
        }
    }
    EXPECT_TRUE(step.close);
    EXPECT_EQ(ticks, 26); // 120 down to -5 in 25 ticks, then the close
    EXPECT_EQ(step.kill, (std::vector<unsigned>{kTimerNoticeFall}));
}

TEST(NoticeSlideTest, ANewNoticeRisesFromTheHeightReachedOnAWorkAreaAwayFromTheOrigin)
{
    const QRect work(1920, 0, 1280, 1000); // a second screen
    CNoticeSlide slide;
    for (int i = 0; i < 10; ++i)
        slide.OnTimer(kTimerNoticeRise, work);
    for (int i = 0; i < 4; ++i)
        slide.OnTimer(kTimerNoticeFall, work);
    EXPECT_EQ(slide.Height(), 30);
    slide.Show();
    CNoticeSlide::Step step = slide.OnTimer(kTimerNoticeRise, work);
    EXPECT_EQ(step.geometry, QRect(1920 + 1280 - 181, 1000 - 35, 181, 116));
}
