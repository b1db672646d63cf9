// Message boxes on the console: a box is printed once and waits for its
// Enter; without any input left, a box says once that nobody can answer and
// then only pauses on the clock, however often a caller asks again.
#include "ConsoleQuestion.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace progresspane;

namespace {

struct ConsoleFixture : ::testing::Test {
    int input[2] = {-1, -1};
    FILE *output = std::tmpfile();
    platform::ManualClock clock;
    platform::ScopedClock scoped{clock};

    void SetUp() override { ASSERT_EQ(pipe(input), 0); }
    void TearDown() override
    {
        close(input[0]);
        if (input[1] >= 0) close(input[1]);
        std::fclose(output);
    }
    void Type(const std::string &keys) { ASSERT_EQ(write(input[1], keys.data(), keys.size()), ssize_t(keys.size())); }
    void EndInput()
    {
        close(input[1]);
        input[1] = -1;
    }
    std::string Printed()
    {
        std::fflush(output);
        std::rewind(output);
        std::string text;
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, output))
            text.append(buffer, n);
        return text;
    }
    static size_t Count(const std::string &text, const std::string &part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
};

} // namespace

TEST_F(ConsoleFixture, EachBoxIsAskedOnceAndWaitsForItsEnter)
{
    CConsoleQuestion question(input[0], output);
    Type("\n");
    EXPECT_EQ(question.Ask("Please unplug the card.", "Setup", platform::MB_ICONINFORMATION), platform::IDOK);
    // A line typed before Enter is the answer too; the default button answers.
    Type("yes\n");
    EXPECT_EQ(question.Ask("Go on?", "Setup", platform::MB_YESNO | platform::MB_DEFBUTTON2), platform::IDNO);
    const std::string printed = Printed();
    EXPECT_EQ(printed, "[Setup] Please unplug the card.\n(Press Enter to go on.)\n"
                       "[Setup] Go on?\n(Press Enter to go on.)\n");
    EXPECT_EQ(clock.SleptMs(), 0u); // answered boxes do not wait on the clock
}

TEST_F(ConsoleFixture, WithoutInputABoxAskedAgainAndAgainPrintsOnceAndPauses)
{
    CConsoleQuestion question(input[0], output);
    EndInput();
    constexpr int kAsks = 50;
    for (int i = 0; i < kAsks; ++i)
        EXPECT_EQ(question.Ask("Please unplug the card.", "Setup", platform::MB_ICONINFORMATION), platform::IDOK);
    const std::string printed = Printed();
    EXPECT_EQ(Count(printed, "Please unplug the card."), 1u) << printed;
    EXPECT_EQ(Count(printed, "No answer can be read here"), 1u) << printed;
    EXPECT_EQ(clock.SleptMs(), uint64_t(kAsks) * kUnansweredBoxPauseMs);
    // Another box is still said, once.
    question.Ask("Removed.", "Setup", platform::MB_ICONINFORMATION);
    question.Ask("Removed.", "Setup", platform::MB_ICONINFORMATION);
    EXPECT_EQ(Count(Printed(), "[Setup] Removed."), 1u);
}
