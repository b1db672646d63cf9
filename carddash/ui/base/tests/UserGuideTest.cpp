// The user guide of the Help menu: the desktop's launcher gets the file as
// its one argument; when it cannot be started or finds no program for the
// file, the guide opens in our own window; a missing guide is said.
#include "carddash/ui/UserGuide.h"
#include "carddash_ui_testing/UiTest.h"

#include "platform/MessageBox.h"
#include "platform_testing/TempEnvironment.h"

#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace carddash::ui;
using namespace carddash_ui_testing;

namespace {

// Keeps the text of each message box and answers IDOK, so a test can check what was said without a
// box waiting for a click.
class RecordingBoxes : public platform::IMessageBoxHost {
public:
    int ShowMessageBox(const std::string &text, const std::string &, unsigned) override
    {
        texts.push_back(text);
        return platform::IDOK;
    }
    std::vector<std::string> texts;
};

class UserGuideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        // A guide in a folder whose name has a blank: one argument all the same.
        folder = env.root + "/Localize/re source/";
        // The folder name has a blank in it, so a launcher that split its argument at blanks would
        // write two lines to args.txt instead of one.
        std::filesystem::create_directories(folder);
        guide = folder + "help.html";
        // The heading text is what the own-window tests look for in the browser's plain text.
        std::ofstream(guide) << "<html><body><h1 id='top'>CardDash user guide</h1></body></html>";
    }
    void TearDown() override
    {
        // The launcher is static state shared by every test, so it is put back here and no test's
        // script reaches the next test.
        CUserGuide::SetLauncher(QStringLiteral("xdg-open"));
        // Deleting the window makes OwnWindow return null at the start of the next test, which
        // several tests check.
        if (QWidget *window = CUserGuide::OwnWindow()) delete window;
    }
    // A launcher that writes its arguments, one a line, and ends with status.
    QString Launcher(int status)
    {
        // The status is part of the file name, so scripts for different statuses never overwrite
        // each other.
        const std::string path = env.root + "/bin/launcher" + std::to_string(status);
        // The script echoes each element of "$@" on its own line into args.txt. One argument of
        // "/x/re source/help.html" therefore gives exactly one line ending in a newline.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << env.root << "/args.txt'\nexit "
                            << status << "\n";
        // Without the execute bit the launcher could not start, and Open would take the
        // no-launcher path instead.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return QString::fromStdString(path);
    }
    std::string Arguments()
    {
        std::ifstream file(env.root + "/args.txt");
        // Reads the whole file. If the launcher never ran, the file is missing and the result is
        // empty.
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    bool LauncherDone()
    {
        // WatchedLaunchers counts launchers still running, and zero means every one has ended.
        return WaitUntil([] { return CUserGuide::WatchedLaunchers() == 0; });
    }

    platform_testing::TempEnvironment env;
    std::string folder, guide;
};

} // namespace

TEST_F(UserGuideTest, TheDesktopsLauncherGetsTheGuideAsItsOneArgument)
{
    CUserGuide::SetLauncher(Launcher(0));
    CUserGuide::Open(guide, nullptr);
    ASSERT_TRUE(LauncherDone());
    // The launcher's end is handled in the event loop, so events are run before checking that no
    // window of our own opened.
    QApplication::processEvents();
    EXPECT_EQ(Arguments(), guide + "\n");
    EXPECT_EQ(CUserGuide::OwnWindow(), nullptr) << "the browser shows it";
}

TEST_F(UserGuideTest, WithoutABrowserTheGuideOpensInAWindowOfOurOwn)
{
    // xdg-open ends with 3 when it finds no program for the file.
    CUserGuide::SetLauncher(Launcher(3));
    CUserGuide::Open(guide, nullptr);
    // With exit status 3 the window opens only after the launcher ends, so the test waits for it.
    ASSERT_TRUE(WaitUntil([] { return CUserGuide::OwnWindow() != nullptr; }));
    QWidget *window = CUserGuide::OwnWindow();
    EXPECT_TRUE(window->isVisible());
    auto *browser = window->findChild<QTextBrowser *>();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("CardDash user guide")));
    // The browser's source is the guide file itself, so relative picture paths resolve from the
    // guide's folder.
    EXPECT_EQ(browser->source().toLocalFile(), QString::fromStdString(guide));

    // Help again raises the same window.
    CUserGuide::Open(guide, nullptr);
    // The second Open starts the launcher again; once it has ended with 3, the existing window is
    // kept rather than a new one made.
    ASSERT_TRUE(LauncherDone());
    QApplication::processEvents();
    EXPECT_EQ(CUserGuide::OwnWindow(), window);
}

TEST_F(UserGuideTest, WithoutALauncherTheGuideOpensInAWindowOfOurOwnAtOnce)
{
    CUserGuide::SetLauncher(QString::fromStdString(env.root + "/bin/no-such-launcher"));
    CUserGuide::Open(guide, nullptr);
    // A launcher that cannot start opens the window before Open returns, so there is no wait here.
    ASSERT_NE(CUserGuide::OwnWindow(), nullptr);
    EXPECT_TRUE(CUserGuide::OwnWindow()->isVisible());
    SaveShot(*CUserGuide::OwnWindow(), QStringLiteral("user-guide-window"));
}

TEST_F(UserGuideTest, AMissingGuideIsSaidAndNothingIsStarted)
{
    RecordingBoxes boxes;
    // The recording host is installed only around Open and removed right after.
    platform::SetMessageBoxHost(&boxes);
    CUserGuide::SetLauncher(Launcher(0));
    CUserGuide::Open(folder + "gone.html", nullptr);
    platform::SetMessageBoxHost(nullptr);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find(folder + "gone.html"), std::string::npos) << boxes.texts[0];
    EXPECT_EQ(CUserGuide::WatchedLaunchers(), 0);
    EXPECT_EQ(CUserGuide::OwnWindow(), nullptr);
}

TEST_F(UserGuideTest, TheShippedGuidesReadInOurWindowWithTheirPictures)
{
    struct Case {
        const char *guide, *picture, *title;
    } cases[] = {
        {"/resource/help.html", "images/main-started-zh.png",
         "CardDash \xe4\xbd\xbf\xe7\x94\xa8\xe8\xaf\xb4\xe6\x98\x8e"},
        {"/en/help.html", "../resource/images/main-started-en.png", "CardDash user guide"},
    };
    for (const Case &c : cases) {
        const QString shipped = QStringLiteral(CARDDASH_UI_LOCALIZE_DIR) + QString::fromLatin1(c.guide);
        // ShowOwnWindow skips the launcher and returns the window directly.
        QWidget *window = CUserGuide::ShowOwnWindow(shipped, nullptr);
        auto *browser = window->findChild<QTextBrowser *>();
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(browser->toPlainText().contains(QString::fromUtf8(c.title))) << c.guide;
        // Its pictures are found from where it is.
        const QVariant loaded =
            browser->loadResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(c.picture)));
        // loadResource may give raw bytes or an image, and both forms are turned into a QImage.
        const QImage picture =
            loaded.typeId() == QMetaType::QByteArray ? QImage::fromData(loaded.toByteArray()) : loaded.value<QImage>();
        EXPECT_FALSE(picture.isNull()) << c.picture;
        SaveShot(*window, QString::fromLatin1(c.guide).contains(QStringLiteral("/en/"))
                              ? QStringLiteral("user-guide-shipped-en")
                              : QStringLiteral("user-guide-shipped-zh"));
        // Each case deletes its window, so the next guide gets a new one.
        delete window;
    }
}
