// Telling the user about their files: the texts of the notices, and the
// presenter that shows each notice once, on the window thread, whatever
// thread the store that raised it ran on.
#include "carddash/app/UserFileNotices.h"
#include "card/TextTable.h"
#include "carddash_ui_testing/UiTest.h"
#include "platform/MessageBox.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

using namespace carddash;

namespace {

// Stands in as the message box host for its lifetime. It records each box's text and type, and
// answers IDOK without showing anything.
class RecordedBoxes : public platform::IMessageBoxHost {
public:
    RecordedBoxes() { platform::SetMessageBoxHost(this); }
    ~RecordedBoxes() override { platform::SetMessageBoxHost(nullptr); }
    int ShowMessageBox(const std::string &text, const std::string &, unsigned type) override
    {
        // The mutex guards the list, because boxes may be added from the event loop while the test
        // thread reads them.
        std::lock_guard<std::mutex> guard(m_lock);
        m_boxes.push_back({text, type});
        return platform::IDOK;
    }
    std::vector<std::pair<std::string, unsigned>> Boxes()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_boxes;
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<std::string, unsigned>> m_boxes;
};

TEST(UserFileNotices, TextsNameTheFileAndTheCopyOrTheReason)
{
    // The test texts give 593 two %s slots, for the file and the copy. Text 594 gets two %s slots
    // plus a stray %d and %n.
    TextTable().LoadFromText("593;;;%s kept as %s\r\n594;;;%s not saved: %s %d %n\r\n");
    EXPECT_EQ(UserFileNoticeText({platform::UserFileNotice::Kind::KeptAside, "/d/SMSRecv.txt",
                                  "/d/SMSRecv.txt.unreadable-20240101-101010", 0}),
              "/d/SMSRecv.txt kept as /d/SMSRecv.txt.unreadable-20240101-101010");
    // A translator's text is no printf format: "%d" and "%n" stay as they are.
    EXPECT_EQ(UserFileNoticeText({platform::UserFileNotice::Kind::SaveFailed, "/d/a %s.txt", "", ENOSPC}),
              "/d/a %s.txt not saved: No space left on device %d %n");

    // The shipped English text is checked only at its start. The Chinese check only needs the
    // converted file name to appear somewhere.
    carddash_ui_testing::LoadShippedTexts(carddash_ui_testing::Language::English);
    const std::string english =
        UserFileNoticeText({platform::UserFileNotice::Kind::KeptAside, "/d/Phonebook.txt", "/d/x", 0});
    EXPECT_EQ(english.rfind("The file \"/d/Phonebook.txt\" could not be read completely", 0), 0u) << english;
    carddash_ui_testing::LoadShippedTexts(carddash_ui_testing::Language::Chinese);
    const std::string chinese =
        UserFileNoticeText({platform::UserFileNotice::Kind::SaveFailed, "/d/\xe6\x96\x87.txt", "", EROFS});
    EXPECT_NE(chinese.find("/d/\xce\xc4.txt"), std::string::npos) << "the UTF-8 name in code page 936";
    // The table is emptied so these texts cannot leak into later tests.
    TextTable().LoadFromText("");
}

TEST(UserFileNotices, EachNoticeIsShownOnceOnTheWindowThread)
{
    carddash_ui_testing::App();
    platform_testing::TempEnvironment env;
    // This clears notices left by earlier tests, so only this test's notices get counted.
    platform::TakeUserFileNotices();
    TextTable().LoadFromText("593;;;kept %s\r\n594;;;not saved %s\r\n");
    RecordedBoxes boxes;
    const std::string unreadable = env.root + "/Config.ini";
    // A folder at the file's path cannot be read as a file. The load therefore raises a kept-aside
    // notice before any presenter exists, and the presenter must still show it.
    std::filesystem::create_directories(unreadable + "/inside");
    {
        std::string content;
        platform::LoadUserFile(unreadable, content); // waiting before the presenter exists
    }
    CUserFileNoticePresenter presenter;
    const std::string blocked = env.root + "/callrecord.txt";
    std::filesystem::create_directories(blocked + "/inside");
    // Both saves fail at the same path, yet only one notice is expected. The presenter queues its
    // showing, so right after join nothing has been shown.
    std::thread worker([&] {
        platform::SaveUserFile(blocked, "one");
        platform::SaveUserFile(blocked, "two"); // the same failure again: not told again
    });
    worker.join();
    EXPECT_TRUE(boxes.Boxes().empty()) << "shown from the event loop, not the worker";
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return boxes.Boxes().size() >= 2; }));
    // One more round of events gives any extra box its chance to appear, so the exact count of 2
    // would catch a duplicate.
    QCoreApplication::processEvents();
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, "kept " + unreadable);
    EXPECT_EQ(shown[1].first, "not saved " + blocked);
    // A failed save is shown as a warning with only an OK button.
    EXPECT_EQ(shown[1].second, platform::MB_OK | platform::MB_ICONWARNING);
    TextTable().LoadFromText("");
}

} // namespace

namespace {

TEST(UserFileNotices, HeldNoticesWaitUntilReleased)
{
    carddash_ui_testing::App();
    platform_testing::TempEnvironment env;
    platform::TakeUserFileNotices();
    TextTable().LoadFromText("593;;;kept %s\r\n");
    RecordedBoxes boxes;
    CUserFileNoticePresenter presenter;
    // Holding starts before the notice is raised. Neither the queued call nor a direct ShowWaiting
    // may show it.
    presenter.Hold();
    const std::string unreadable = env.root + "/callrecord.txt";
    std::filesystem::create_directories(unreadable + "/inside");
    std::string content;
    platform::LoadUserFile(unreadable, content);
    // Five rounds of events let any queued call run first, so an empty list really means the
    // notice was held.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    presenter.ShowWaiting();
    EXPECT_TRUE(boxes.Boxes().empty()) << "held: nothing is shown";

    // Release queues the showing instead of showing at once, so right after it nothing has been
    // shown yet.
    presenter.Release();
    EXPECT_TRUE(boxes.Boxes().empty()) << "shown from the event loop";
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return !boxes.Boxes().empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Boxes(), (std::vector<std::pair<std::string, unsigned>>{
                                 {"kept " + unreadable, platform::MB_OK | platform::MB_ICONWARNING}}));
    TextTable().LoadFromText("");
}

} // namespace
