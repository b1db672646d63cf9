// The one-instance rule: the second start names the program that runs.
#include "carddash/app/InstanceLock.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

TEST(InstanceLock, TheSecondStartNamesTheRunningProgram)
{
    platform_testing::TempEnvironment env;
    auto first = carddash::TakeInstanceLock("QuickDial");
    ASSERT_NE(first, nullptr);

    // flock belongs to the open file: a second process is what a second
    // start is.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::CSingleInstanceLock second(carddash::kInstanceLockName, "CardDash");
        const std::string answer = (second.Held() ? "held" : "refused:") + second.OtherHolder();
        if (write(pipeFds[1], answer.data(), answer.size()) < 0) _exit(2);
        _exit(0);
    }
    close(pipeFds[1]);
    char buffer[256] = {};
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer - 1);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_GT(got, 0);
    EXPECT_EQ(std::string(buffer), "refused:QuickDial " + std::to_string(getpid()));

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
    for (const auto &c : cases) EXPECT_EQ(carddash::SecondInstanceLine("CardDash", c.holder), c.line) << c.holder;
}

} // namespace
