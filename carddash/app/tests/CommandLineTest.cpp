// The programs' --help and --version, started as processes without a
// display (no window system could start) while the other program holds the
// one-instance lock: answered on standard output, exit code 0, nothing on
// standard error. Started plainly without a display they still say so.
#include "carddash/app/InstanceLock.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace {

struct Outcome {
    int code = -1;
    std::string output, errors;
};

Outcome RunProgram(const std::string &root, const std::string &program, const std::string &arguments)
{
    const std::string errorFile = root + "/stderr";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" SUITE_BIN_DIR "/" + program +
                                "' " + arguments + " </dev/null 2>'" + errorFile + "'";
    Outcome outcome;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        outcome.output.append(buffer, n);
    const int status = pclose(pipe);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE *errors = std::fopen(errorFile.c_str(), "r")) {
        while (size_t n = fread(buffer, 1, sizeof buffer, errors))
            outcome.errors.append(buffer, n);
        std::fclose(errors);
    }
    return outcome;
}

} // namespace

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplayOrTheLock)
{
    platform_testing::TempEnvironment env;
    // The other program runs: a normal start would end at once.
    const auto running = carddash::TakeInstanceLock("QuickDial");
    ASSERT_NE(running, nullptr);
    const struct {
        const char *program, *arguments, *starts;
    } cases[] = {
        {"CardDash", "--help", "Usage: CardDash [--help | --version]\n"},
        {"CardDash", "-h", "Usage: CardDash [--help | --version]\n"},
        {"CardDash", "--version", "CardDash 1.0.1\n"},
        {"QuickDial", "--help", "Usage: QuickDial [ADDRESS]\n"},
        {"QuickDial", "--version", "QuickDial 1.0.1\n"},
        {"QuickDial", "-V", "QuickDial 1.0.1\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.arguments);
        const Outcome outcome = RunProgram(env.root, c.program, c.arguments);
        EXPECT_EQ(outcome.code, 0);
        EXPECT_EQ(outcome.output.rfind(c.starts, 0), 0u) << outcome.output;
        EXPECT_EQ(outcome.errors, "");
    }
}

TEST(CommandLine, WithoutADisplayAPlainStartSaysSoAndEnds)
{
    platform_testing::TempEnvironment env;
    for (const char *program : {"CardDash", "QuickDial"}) {
        const Outcome outcome = RunProgram(env.root, program, "");
        EXPECT_EQ(outcome.code, 1) << program;
        EXPECT_EQ(outcome.output, "") << program;
        EXPECT_NE(outcome.errors.find(std::string(program) + ": no display to show the window on"), std::string::npos)
            << outcome.errors;
    }
}
