// The one-instance rule: the second start names the program that runs and
// asks it to show its window.
#include "carddash/app/InstanceLock.h"
#include "carddash/app/ShowRequests.h"
#include "carddash_ui_testing/UiTest.h"
#include "platform/FileUtil.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// The test process itself holds the lock as QuickDial, so the holder text it expects ends in this
// process's own id.
TEST(InstanceLock, TheSecondStartNamesTheRunningProgram)
{
    platform_testing::TempEnvironment env;
    auto first = carddash::TakeInstanceLock("QuickDial");
    ASSERT_NE(first, nullptr);

    // flock belongs to the open file: a second process is what a second
    // start is.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // The child must report through a pipe, because its test assertions would not reach this
    // process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child asks under the shared lock name but as the other program. It is refused
        // because both programs use one lock.
        platform::CSingleInstanceLock second(carddash::kInstanceLockName, "CardDash");
        const std::string answer = (second.Held() ? "held" : "refused:") + second.OtherHolder();
        if (write(pipeFds[1], answer.data(), answer.size()) < 0) _exit(2);
        // _exit ends the child without running exit handlers or the destructors of the objects
        // copied from this process.
        _exit(0);
    }
    // With its own write end closed, read returns 0 instead of blocking if the child ends without
    // writing.
    close(pipeFds[1]);
    // Reading one byte less than the zeroed buffer holds keeps the text terminated for
    // std::string(buffer).
    char buffer[256] = {};
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer - 1);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_GT(got, 0);
    EXPECT_EQ(std::string(buffer), "refused:QuickDial " + std::to_string(getpid()));

    // Once the first holder is reset, the lock is free and the other program can take it.
    first.reset();
    EXPECT_NE(carddash::TakeInstanceLock("CardDash"), nullptr) << "released with its holder";
}

TEST(InstanceLock, TheLineNamesTheHolderOrBothPrograms)
{
    const struct {
        const char *holder, *line;
    } cases[] = {
        {"QuickDial 4242",
         "CardDash: not started, QuickDial (process 4242) is running already; only one of them runs at a time."},
        {"", "CardDash: not started, the dashboard or QuickDial is running already; only one of them runs at a time."},
        {"garbage", "CardDash: not started, the dashboard or QuickDial is running already; only one of them runs at "
                    "a time."},
    };
    // A holder text of name and process id names that program. An empty or unparsable text falls
    // back to naming both.
    for (const auto &c : cases) EXPECT_EQ(carddash::SecondInstanceLine("CardDash", c.holder), c.line) << c.holder;
}

TEST(InstanceLock, ASecondStartAsksTheRunningProgramToShowItsWindow)
{
    // The show request arrives through the event loop, so the test application must exist before
    // WaitUntil can see it.
    carddash_ui_testing::App();
    platform_testing::TempEnvironment env;
    auto first = carddash::TakeInstanceLock("CardDash");
    ASSERT_NE(first, nullptr);
    int shown = 0;
    auto requests = std::make_unique<carddash::CShowRequests>(first->Folder(), [&] { ++shown; });
    ASSERT_TRUE(requests->Listening());

    // The second start is another process; it ends without waiting.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Exit code 0 means the take was refused. The refused take is also what asks the holder to
    // show, which makes shown reach 1.
    if (child == 0) _exit(carddash::TakeInstanceLock("QuickDial") == nullptr ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return shown == 1; }));

    // Nobody listens once the program ends.
    requests.reset();
    EXPECT_FALSE(std::filesystem::exists(carddash::ShowRequestPath(first->Folder())));
    EXPECT_FALSE(carddash::AskRunningProgramToShow(first->Folder()));
    // What a program that died left is replaced by the next holder.
    ASSERT_TRUE(platform::WriteFileAtomically(carddash::ShowRequestPath(first->Folder()), "stale"));
    carddash::CShowRequests again(first->Folder(), [&] { ++shown; });
    ASSERT_TRUE(again.Listening());
    EXPECT_TRUE(carddash::AskRunningProgramToShow(first->Folder()));
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return shown == 2; }));
}

TEST(InstanceLock, NoRequestsWhereNoLocalSocketCanBe)
{
    EXPECT_EQ(carddash::ShowRequestPath(""), "");
    EXPECT_EQ(carddash::ShowRequestPath("/run/user/1000/velmarit"), "/run/user/1000/velmarit/VelmaritEVDOCard.show");
    const std::string deep = "/tmp/" + std::string(120, 'x');
    // "/tmp/" plus 120 characters plus the file name is more than a local socket address can hold.
    // The path then comes back empty, and neither listening nor asking happens.
    EXPECT_EQ(carddash::ShowRequestPath(deep), "") << "longer than a local socket's address";
    carddash::CShowRequests none(deep, [] {});
    EXPECT_FALSE(none.Listening());
    EXPECT_FALSE(carddash::AskRunningProgramToShow(deep));
}

} // namespace
