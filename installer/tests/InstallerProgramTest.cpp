// The Installer program itself, started as a process: its command line
// (only "/i" and "/u" do anything; the usage and exit codes of the rest),
// a user told to run it as root, the removal's question on the console without a display (asked
// once, waiting for Enter, or polling quietly when nothing can answer), and
// a display that cannot be opened.
#include "SystemSetup.h"

#include "platform/DeviceTable.h"
#include "platform/FileUtil.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using platform_testing::TempEnvironment;
namespace fs = std::filesystem;

namespace {

// Runs the installer program from a scratch program folder (a copy of the
// program beside links to the build's libraries and programs), after the
// prefix (a command that runs it as another user, say); its exit code,
// standard output and standard error.
int RunInstallerProgram(TempEnvironment &env, const std::vector<std::string> &arguments, std::string &output,
                        std::string *errors = nullptr, const std::string &prefix = "")
{
    const std::string bin = env.root + "/app/bin/";
    if (!fs::exists(bin + "Installer")) {
        fs::create_directories(bin);
        for (const auto &entry : fs::directory_iterator(SUITE_BIN_DIR))
            if (entry.path().filename() != "Installer")
                fs::create_symlink(entry.path(), bin + entry.path().filename().string());
        fs::copy_file(std::string(SUITE_BIN_DIR) + "/Installer", bin + "Installer");
    }
    std::string command = prefix + "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + bin + "Installer'";
    for (const std::string &argument : arguments)
        command += " '" + argument + "'";
    const std::string errorFile = env.root + "/stderr";
    FILE *pipe = popen((command + " </dev/null 2>'" + errorFile + "'").c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    output.clear();
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int status = pclose(pipe);
    if (errors) platform::ReadWholeFile(errorFile, *errors);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr const char *kUsage = "Usage:\nInstaller.exe /i ------- for install\nInstaller.exe /u ------- for uninstall\n";

} // namespace

TEST(InstallerProgram, OnlySlashIAndSlashURunAndEverythingElseChangesNothing)
{
    TempEnvironment env;
    env.Set("CARDDASH_DEVICE_TABLE", env.root + "/devices.txt");
    const std::string root = env.root + "/rootfs";
    env.Set("VELMARIT_ROOT", root);
    // Set up as the package leaves it (card.conf the package's), with the
    // user's settings file.
    installer::SystemSetupOptions options;
    options.root = root;
    fs::create_directories(root + "/etc/velmarit");
    std::ofstream(root + "/etc/velmarit/card.conf") << "ENTRY=High Speed Data\n";
    ASSERT_TRUE(installer::ConfigureSystemSetup(installer::DialUpSettings(), options));
    const std::string settings = env.root + "/home/.config/VelmarEVDO/Setting.txt";
    fs::create_directories(fs::path(settings).parent_path());
    std::ofstream(settings) << "x";
    fs::create_directory(env.root + "/run"); // the runtime folder, the user's own
    fs::permissions(env.root + "/run", fs::perms::owner_all);
    // The files of the system's root and the installer's settings files.
    const auto files = [&] {
        std::vector<std::string> found;
        for (const char *folder : {"/rootfs", "/home/.config/VelmarEVDO"})
            for (const auto &entry : fs::recursive_directory_iterator(env.root + folder))
                if (!entry.is_directory()) found.push_back(entry.path().string().substr(env.root.size()));
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> setUp = files();
    ASSERT_GE(setUp.size(), 7u);

    const struct Case {
        std::vector<std::string> arguments;
        int code;
        std::string output;
        const char *error; // a part of standard error; "" for none
        bool removes;
    } cases[] = {
        {{}, 2, kUsage, "", false},
        {{"/U"}, 2, kUsage, "Installer: takes /i or /u alone; nothing was changed\n", false},
        {{"--help"}, 0, kUsage, "", false},
        {{"--version"}, 0, "Installer 1.0.1\n", "", false},
        {{"/u", "/i"}, 2, kUsage, "takes /i or /u alone", false},
        {{"/i", "extra"}, 2, kUsage, "takes /i or /u alone", false},
        {{"-u"}, 2, kUsage, "takes /i or /u alone", false},
        {{"/u"}, 0, "", "", true},
    };
    for (const Case &c : cases) {
        std::string joined;
        for (const std::string &a : c.arguments)
            joined += "[" + a + "]";
        SCOPED_TRACE("arguments " + joined);
        std::string output, errors;
        EXPECT_EQ(RunInstallerProgram(env, c.arguments, output, &errors), c.code) << errors;
        EXPECT_EQ(output, c.output);
        if (*c.error == '\0')
            EXPECT_EQ(errors, "");
        else
            EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        // /u takes the generated set-up, the settings file and the list; the
        // package's card.conf stays. Nothing else changes anything.
        if (c.removes)
            EXPECT_EQ(files(), std::vector<std::string>{"/rootfs/etc/velmarit/card.conf"});
        else
            EXPECT_EQ(files(), setUp);
    }
}

TEST(InstallerProgram, AsAUserItSaysToRunItAsRootAndChangesNothing)
{
    if (geteuid() != 0) GTEST_SKIP() << "runs the program as the user nobody, which only root can start";
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs setpriv (package util-linux)";
    TempEnvironment env;
    env.Unset("VELMARIT_ROOT"); // the machine's own set-up, which a user cannot change
    chmod(env.root.c_str(), 0755);
    std::string output, errors;
    RunInstallerProgram(env, {"--version"}, output); // the program folder, made as root
    for (const char *argument : {"/u", "/i"}) {
        EXPECT_EQ(RunInstallerProgram(env, {argument}, output, &errors,
                                      "setpriv --reuid 65534 --regid 65534 --clear-groups "),
                  1)
            << argument << ": " << output << errors;
        EXPECT_EQ(errors, "Installer: cannot change the card's set-up as this user; run it as root (sudo " + env.root +
                              "/app/bin/Installer " + argument + ")\n");
        EXPECT_EQ(output, "");
    }
}

namespace {

// The installer program started with its standard input and output on
// pipes, so that a test reads what it asks and answers it.
struct RunningInstaller {
    pid_t pid = -1;
    int input = -1;  // the program's standard input; -1 once closed
    int output = -1; // its standard output and error
    std::string seen;

    RunningInstaller(TempEnvironment &env, const std::vector<std::string> &arguments, bool withInput,
                     const std::vector<std::string> &environment = {})
    {
        std::string ignored;
        RunInstallerProgram(env, {}, ignored); // puts the program folder in place
        int in[2], out[2];
        EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (withInput)
            posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        std::vector<std::string> args = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"};
        args.insert(args.end(), environment.begin(), environment.end());
        args.push_back(env.root + "/app/bin/Installer");
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawnp(&pid, "env", &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input = in[1];
        output = out[0];
        if (!withInput) CloseInput();
    }
    ~RunningInstaller()
    {
        CloseInput();
        if (output >= 0) close(output);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    void CloseInput()
    {
        if (input >= 0) close(input);
        input = -1;
    }
    // Reads the output until it holds the text (true) or ends (false).
    bool WaitFor(const std::string &text)
    {
        char buffer[512];
        while (seen.find(text) == std::string::npos) {
            pollfd p{output, POLLIN, 0};
            if (poll(&p, 1, 30000) <= 0) return false; // the test's guard
            const ssize_t n = read(output, buffer, sizeof buffer);
            if (n <= 0) return false;
            seen.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    int Finish()
    {
        WaitFor(std::string(1, '\0')); // reads to the end
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

size_t Occurrences(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(InstallerProgram, RemovalOnTheConsoleAsksOnceAndWaitsForTheUnplug)
{
    // No display: the questions are asked on the console. The card stays
    // plugged in until the test pulls it out after the first question.
    TempEnvironment env;
    const std::string table = env.root + "/devices.txt";
    env.Set("CARDDASH_DEVICE_TABLE", table);
    env.Set("VELMARIT_ROOT", env.root + "/rootfs");
    env.Set("VELMARIT_SETUP_TEXTS", SETUP_TEXTS_EN);
    fs::create_directories(env.root + "/app");
    const std::string port = "USB\\VID_3A9C&PID_FFFE&MI_01";
    const auto plug = [&](bool present) {
        ASSERT_TRUE(platform::WriteDeviceTable(table, {{"Ports", port, port + "\\7&1&0001", "/tmp/p1", "x", present, 0}}));
    };
    const std::string question = "Please unplug the data card";
    for (bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered with Enter" : "no input to answer from");
        plug(true);
        RunningInstaller program(env, {"/u"}, answered);
        ASSERT_TRUE(program.WaitFor(answered ? "(Press Enter to go on.)" : "No answer can be read here"))
            << program.seen;
        plug(false);
        if (answered) {
            ASSERT_EQ(write(program.input, "\n", 1), 1);
            program.CloseInput();
        }
        EXPECT_EQ(program.Finish(), 0) << program.seen;
        // Asked once, not hundreds of thousands of times.
        EXPECT_EQ(Occurrences(program.seen, question), 1u) << program.seen;
    }
}

TEST(InstallerProgram, ADisplayThatCannotBeOpenedIsTheFrameworksFatalError)
{
    TempEnvironment env;
    env.Set("CARDDASH_DEVICE_TABLE", env.root + "/devices.txt");
    env.Set("VELMARIT_ROOT", env.root + "/rootfs");
    // A display no X server serves.
    RunningInstaller program(env, {"/u"}, false, {"DISPLAY=:97", "XAUTHORITY=/nonexistent"});
    EXPECT_EQ(program.Finish(), 1) << program.seen;
    EXPECT_NE(program.seen.find("FatalError: MFC initialize fail\n"), std::string::npos) << program.seen;
}
