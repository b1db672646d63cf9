// The pppd dial-up back end on what it generates and reads: the user's
// options file and 0600 secrets file of an entry, the argument vector of a
// dial, pppd's output and exit codes turned into states and errors, and the
// statistics of the ppp interface from a fake sysfs tree. A script stands in
// for pppd (this kernel has no PPP): it records its arguments and prints
// what pppd prints.
#include "PppdFiles.h"
#include "RasTestSupport.h"

#include "platform/Clock.h"
#include "platform/FileUtil.h"
#include "platform/Ras.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <sstream>
#include <fstream>
#include <sys/stat.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using platform_testing::TempEnvironment;
using ras_test::DialRecorder;

namespace {

// Waits until a process of the test's making has made the file: woken by
// the folder's change events (10 s of real time at most: a guard).
bool WaitForFile(const std::string &path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // The watch is added before the first existence check, so a file made between that check and
    // the poll still wakes the loop instead of being missed.
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0) return false;
    // Creation, a rename into the folder and a finished write all wake the loop, so a file appears
    // however it is made.
    inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool found = std::filesystem::exists(path);
    while (!found && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{watch, POLLIN, 0};
        // The poll waits only for the time left, clamped at zero. Events are read just to drain
        // the descriptor, because the loop tests the path itself after every wake or time-out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (poll(&ready, 1, static_cast<int>(std::max<int64_t>(left.count(), 0))) > 0) {
            char events[4096];
            // A failed read ends the wait early; the final check still reports whether the file is
            // there.
            if (read(watch, events, sizeof events) < 0) break;
        }
        found = std::filesystem::exists(path);
    }
    close(watch);
    return found;
}

// A file that cannot be read fails the test without stopping it, and its empty content then fails
// the comparisons too.
std::string Read(const std::string &path)
{
    std::string content;
    EXPECT_TRUE(ReadWholeFile(path, content)) << path;
    return content;
}

// Only the permission bits are kept, so a regular file and a folder can both compare equal to
// modes such as 0600 or 0700.
unsigned ModeOf(const std::string &path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

// An entry dialling #777 on a device path; tests OR extra option flags into the default options
// value.
RasEntry ModemEntry(uint32_t options = 0x05200010)
{
    RasEntry entry;
    entry.options = options;
    entry.localPhoneNumber = "#777";
    entry.deviceName = "/dev/ttyUSB0";
    return entry;
}

// Prints pppd's output for the mode in $FAKE_PPPD_MODE and records its arguments.
constexpr const char *kFakePppd = R"SH(#!/bin/sh
printf '%s\n' "$@" > "$FAKE_PPPD_ARGS"
printf '%s\n' "${VELMARIT_NUMBER-unset}" > "$FAKE_PPPD_ARGS.number"
if [ "$FAKE_PPPD_MODE" = slowend ]; then
  # The link ends the way pppd ends it: the terminate exchange, then ip-down,
  # here when the test lets it.
  trap 'echo "Terminating on signal 15"; touch "$FAKE_PPPD_ARGS.term"; while [ ! -e "$FAKE_PPPD_ARGS.ended" ]; do sleep 0.02; done; touch "$FAKE_PPPD_ARGS.ipdown"; echo "Connection terminated."; exit 5' TERM
elif [ "$FAKE_PPPD_MODE" = deaf ]; then
  trap 'touch "$FAKE_PPPD_ARGS.term"' TERM
else
  trap 'echo "Terminating on signal 15"; exit 5' TERM
fi
chat() {
  echo "abort on (BUSY)"
  echo "send (AT^M)"
  echo "expect (OK)"
  echo "OK"
  echo " -- got it"
  echo "send (ATD#777^M)"
  echo "expect (CONNECT)"
}
link() {
  echo "CONNECT 230400"
  echo "Script /usr/sbin/chat -v -s -S -f x finished (pid 12), status = 0x0"
  echo "Serial connection established."
  echo "Using interface ppp7"
  echo "Connect: ppp7 <--> /dev/ttyUSB0"
}
case "$FAKE_PPPD_MODE" in
connect|drop|slowend|deaf)
  chat; link
  echo "PAP authentication succeeded"
  echo "local  IP address 10.1.2.3"
  echo "remote IP address 10.64.64.64"
  echo "primary   DNS address 10.11.12.13"
  while [ ! -e "$FAKE_PPPD_ARGS.drop" ]; do sleep 0.02; done
  echo "Modem hangup"
  echo "Connection terminated."
  exit 16 ;;
busy) chat; echo "BUSY"; echo "Failed (BUSY)"; echo "Connect script failed"; exit 8 ;;
nodialtone) chat; echo "NO DIALTONE"; echo "Failed (NO DIALTONE)"; echo "Connect script failed"; exit 8 ;;
auth) chat; link; echo "PAP authentication failed"; echo "Connection terminated."; exit 19 ;;
noport) echo "Failed to open /dev/ttyUSB0: No such file or directory"; exit 7 ;;
heldport) echo "Failed to open /dev/velmarit-modem: Device or resource busy"; exit 7 ;;
*) exit 1 ;;
esac
)SH";

struct PppdFixture : ::testing::Test {
    TempEnvironment env;
    // The folder where the tests expect the back end to write the user's files for an entry, under
    // the temporary root.
    std::string folder = env.root + "/home/.config/velmarit/ppp";
    // The script writes its arguments here and uses this path as the prefix of its signal files
    // (.number, .drop, .term, .ended, .ipdown).
    std::string argsFile = env.root + "/pppd-args";
    std::string pppd = env.root + "/bin/pppd";
    std::string sysfs = env.root + "/sys";
    std::unique_ptr<IRas> ras;
    // Kept so a test can change one field and create a new back end from it.
    PppdRasOptions options;

    void SetUp() override
    {
        // The script must be executable, since the back end starts it directly as pppd.
        ASSERT_TRUE(WriteFileAtomically(pppd, kFakePppd, 0755));
        // The script reads this variable, so it has to be in the environment before any dial
        // starts it.
        env.Set("FAKE_PPPD_ARGS", argsFile);
        // Modem names are looked up in an empty device table.
        env.Set("CARDDASH_DEVICE_TABLE", env.root + "/devices.txt");
        // A local that shadows the member; it is copied into the member once every field is set.
        PppdRasOptions options;
        options.pppdPath = pppd;
        options.sysfsRoot = sysfs;
        options.terminateGraceMs = 2000;
        // The kernel's PPP device and the installer's peer file.
        options.devPpp = env.root + "/dev-ppp";
        options.systemPeers = env.root + "/etc/ppp/peers";
        options.procRoot = env.root + "/proc";
        // The PPP device only has to exist.
        ASSERT_TRUE(WriteFileAtomically(options.devPpp, "", 0600));
        // The root peer file names the modem link the card's rules make.
        ASSERT_TRUE(WriteFileAtomically(env.root + "/dev-modem", "", 0600));
        std::filesystem::create_directories(options.systemPeers);
        // The installer's peer file carries the entry's name and names the modem link made just
        // above; several failure cases remove one of these to check the dial refuses.
        ASSERT_TRUE(WriteFileAtomically(options.systemPeers + "/High Speed Data",
                                        "# root's\n" + env.root + "/dev-modem\n230400\n", 0644));
        env.Set("VELMARIT_ROOT", env.root);
        this->options = options;
        // The back end is created last, after the environment and its files are in place.
        ras = CreatePppdRas(options);
    }

    // Each call rewrites the entry's files, so a test can call it again with other texts and check
    // what changed.
    void WriteEntry(const RasEntry &entry, const std::string &user = "ctnet@mycdma.cn",
                    const std::string &password = "vnet.mobi")
    {
        ASSERT_EQ(ras->SetEntryProperties("High Speed Data", entry), kRasOk);
        RasDialParams params{"High Speed Data", "", "", user, password, ""};
        ASSERT_EQ(ras->SetEntryDialParams(params, false), kRasOk);
    }

    // Writes the interface counter files the back end reads; the packet and CRC counters are fixed
    // at 10, 20 and 1.
    void WriteStatistics(const std::string &interface, uint64_t tx, uint64_t rx)
    {
        const std::string dir = sysfs + "/class/net/" + interface + "/statistics";
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/tx_bytes") << tx << "\n";
        std::ofstream(dir + "/rx_bytes") << rx << "\n";
        std::ofstream(dir + "/tx_packets") << 10 << "\n";
        std::ofstream(dir + "/rx_packets") << 20 << "\n";
        std::ofstream(dir + "/rx_crc_errors") << 1 << "\n";
    }

    RasHandle Dial(const std::string &mode, DialRecorder &recorder)
    {
        // The mode is set before the dial so the script started by it sees the mode.
        env.Set("FAKE_PPPD_MODE", mode);
        RasHandle handle = 0;
        EXPECT_EQ(ras->Dial({"High Speed Data", "", "", "", "", ""}, recorder.Callback(), handle), kRasOk);
        EXPECT_NE(handle, 0u);
        return handle;
    }
};

} // namespace

TEST_F(PppdFixture, EntryBecomesUserOptionsAndSecretsOnly)
{
    WriteEntry(ModemEntry());
    // Gives the paths of the entry's options, secrets and chat files inside the folder.
    const auto files = ras::PppdFilesFor(folder, "High Speed Data");
    EXPECT_EQ(Read(files.peer), "# The user's pppd options of the dial-up entry \"High Speed Data\".\n"
                                "# The privileged options are in /etc/ppp/peers/, written by the installer;\n"
                                "# the password is in the secrets file.\n"
                                "user \"ctnet@mycdma.cn\"\n"
                                "file \"" +
                                    files.secrets +
                                    "\"\n"
                                    "usepeerdns\n"
                                    "ipparam \"velmarit dns peer\"\n");
    // No chat script is written for the user.
    EXPECT_FALSE(std::filesystem::exists(files.chat));
    EXPECT_NE(Read(files.secrets).find("password \"vnet.mobi\"\n"), std::string::npos);
    // The password is in the owner-only secrets file and nowhere else.
    EXPECT_EQ(ModeOf(files.secrets), 0600u);
    EXPECT_EQ(ModeOf(files.peer), 0600u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(Read(files.peer).find("vnet.mobi"), std::string::npos);

    // Without a password there is no secrets file to include.
    WriteEntry(ModemEntry(), "user", "");
    // Rewriting with an empty password removes the secrets file written before, together with its
    // include line.
    EXPECT_FALSE(std::filesystem::exists(files.secrets));
    EXPECT_EQ(Read(files.peer).find("file \""), std::string::npos);

    // Deleting removes the options file; a second delete finds no entry.
    EXPECT_EQ(ras->DeleteEntry("High Speed Data"), kRasOk);
    EXPECT_FALSE(std::filesystem::exists(files.peer));
    EXPECT_EQ(ras->DeleteEntry("High Speed Data"), kRasErrorCannotFindEntry);
}

TEST_F(PppdFixture, EntryAuthenticationChoosesTheRefusedProtocols)
{
    struct Case {
        const char *name;
        uint32_t options;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"plain", 0x05200010, {}, {"refuse-"}},
        {"CHAP only", 0x05200010 | kRasEoRequireChap, {"refuse-pap\n", "refuse-eap\n"}, {"refuse-chap\n"}},
        {"PAP only", 0x05200010 | kRasEoRequirePap, {"refuse-chap\n", "refuse-mschap\n"}, {"refuse-pap\n"}},
        {"CHAP and PAP", 0x05200010 | kRasEoRequireChap | kRasEoRequirePap, {"refuse-mschap-v2\n"},
         {"refuse-pap\n", "refuse-chap\n"}},
    };
    // Every case rewrites the same entry. Its present lines must appear and its absent ones must
    // not; for "plain", the absent "refuse-" means no refuse option at all.
    for (const Case &c : cases) {
        WriteEntry(ModemEntry(c.options));
        const std::string file = Read(ras::PppdFilesFor(folder, "High Speed Data").peer);
        for (const std::string &line : c.present)
            EXPECT_NE(file.find(line), std::string::npos) << c.name << ": " << line;
        for (const std::string &line : c.absent)
            EXPECT_EQ(file.find(line), std::string::npos) << c.name << ": " << line;
    }
}

TEST_F(PppdFixture, NoEntryOptionPutsAPrivilegedOptionIntoTheUsersFile)
{
    // Whatever the entry asks for, routes, addresses, name servers, device
    // and connect script stay with root's peer file.
    const uint32_t everything = 0x05200010 | kRasEoRequireChap | kRasEoRequirePap | kRasEoSpecificIpAddr |
                                kRasEoSpecificNameServers | kRasEoIpHeaderCompression | kRasEoSwCompression;
    // Options 0, the default value and every listed flag together are each checked.
    for (uint32_t options : {0u, 0x05200010u, everything}) {
        WriteEntry(ModemEntry(options), "user", "secret");
        const std::string text = Read(ras::PppdFilesFor(folder, "High Speed Data").peer);
        std::istringstream lines(text);
        std::string line;
        // Every non-comment line must start with a user-level option, a local address or a refuse-
        // option; anything else would be a privileged option in the user's file.
        while (std::getline(lines, line)) {
            if (line.empty() || line[0] == '#') continue;
            const std::string word = line.substr(0, line.find(' '));
            const bool localAddress = word.back() == ':' && pppd::IsIpv4Text(word.substr(0, word.size() - 1));
            EXPECT_TRUE(word == "user" || word == "file" || word == "usepeerdns" || word == "ipparam" ||
                        localAddress || word.rfind("refuse-", 0) == 0)
                << options << ": " << line;
        }
    }
}

TEST_F(PppdFixture, BadNamesNumbersAndDevicesAreRefused)
{
    EXPECT_EQ(ras->ValidateEntryName("High Speed Data"), kRasOk);
    // Names that are empty, contain a slash or line break, or start with a dot are refused.
    for (const char *name : {"", "../peers", ".hidden", "a/b", "line\nbreak"})
        EXPECT_EQ(ras->ValidateEntryName(name), kRasErrorInvalidName) << name;
    EXPECT_EQ(ras->SetEntryProperties("a/b", ModemEntry()), kRasErrorInvalidName);

    RasEntry entry = ModemEntry();
    entry.deviceName = "No Such Modem";
    EXPECT_EQ(ras->SetEntryProperties("High Speed Data", entry), kRasErrorDeviceDoesNotExist);
    // A refused device leaves nothing stored, so the name is still free.
    EXPECT_EQ(ras->ValidateEntryName("High Speed Data"), kRasOk); // nothing was stored

    WriteEntry(ModemEntry());
    EXPECT_EQ(ras->ValidateEntryName("High Speed Data"), kRasErrorAlreadyExists);
    // Quotes and line breaks in the texts cannot add options.
    WriteEntry(ModemEntry(), "a\"b\nnoauth", "p\"w\\x");
    const auto files = ras::PppdFilesFor(folder, "High Speed Data");
    // The quote is escaped with a backslash and the line break becomes octal \012, so "noauth"
    // stays inside the user string and never starts a line. In the password, the backslash is
    // doubled.
    EXPECT_NE(Read(files.peer).find("user \"a\\\"b\\012noauth\"\n"), std::string::npos);
    EXPECT_EQ(Read(files.peer).find("\nnoauth"), std::string::npos);
    EXPECT_NE(Read(files.secrets).find("password \"p\\\"w\\\\x\"\n"), std::string::npos);
}

TEST(PppdFiles, QuotingAndArguments)
{
    // Quote wraps the text in double quotes, puts a backslash before a quote or a backslash, and
    // writes a tab as octal \011.
    EXPECT_EQ(pppd::Quote("plain"), "\"plain\"");
    EXPECT_EQ(pppd::Quote("a\"b\\c\td"), "\"a\\\"b\\\\c\\011d\"");
    char first[] = "PATH=/bin", stale[] = "VELMARIT_NUMBER=1;2";
    char *environment[] = {first, stale, nullptr};
    // The environment is copied with any earlier number variable replaced by the dial's number, so
    // the stale "1;2" does not reach pppd.
    EXPECT_EQ(ras::PppdEnvironment(environment, "#777"),
              (std::vector<std::string>{"PATH=/bin", "VELMARIT_NUMBER=#777"}));
    // Each argument is its own vector element, so entry names and paths with spaces reach pppd
    // unsplit.
    EXPECT_EQ(ras::PppdArguments("/usr/sbin/pppd", "High Speed Data", "/home/u/.config/velmarit/ppp/High Speed Data"),
              (std::vector<std::string>{"/usr/sbin/pppd", "call", "High Speed Data", "file",
                                        "/home/u/.config/velmarit/ppp/High Speed Data", "nodetach"}));
}

TEST_F(PppdFixture, DialRunsPppdWithoutShellAndFollowsItsOutput)
{
    WriteEntry(ModemEntry());
    // The counters are written for ppp7, the interface the script's output names.
    WriteStatistics("ppp7", 1234, 56789);
    DialRecorder recorder;
    RasHandle handle = Dial("connect", recorder);
    ASSERT_TRUE(recorder.WaitState(kRasConnected));
    EXPECT_EQ(recorder.States(),
              (std::vector<uint32_t>{kRasOpenPort, kRasPortOpened, kRasConnectDevice, kRasDeviceConnected,
                                     kRasAllDevicesConnected, kRasAuthenticate, kRasAuthNotify, kRasAuthProject,
                                     kRasAuthAck, kRasConnected}));
    // Every callback carries the dial event message.
    for (uint32_t message : recorder.Messages())
        EXPECT_EQ(message, kRasDialEventMessage);
    // One argument each, exactly "pppd call <entry> file <options> nodetach"; no password.
    EXPECT_EQ(Read(argsFile), "call\nHigh Speed Data\nfile\n" + folder + "/High Speed Data\nnodetach\n");

    RasStatistics statistics;
    ASSERT_EQ(ras->GetConnectionStatistics(handle, statistics), kRasOk);
    EXPECT_EQ(statistics.bytesXmited, 1234u);
    EXPECT_EQ(statistics.bytesRcved, 56789u);
    EXPECT_EQ(statistics.framesXmited, 10u);
    EXPECT_EQ(statistics.framesRcved, 20u);
    EXPECT_EQ(statistics.crcErr, 1u);
    RasConnStatus status;
    ASSERT_EQ(ras->GetConnectStatus(handle, status), kRasOk);
    EXPECT_EQ(status.state, kRasConnected);
    EXPECT_EQ(status.error, 0u);

    // Hang-up ends pppd; then the handle is gone.
    EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle));
    // After the hang-up, the handle is refused both for statistics and for a second hang-up.
    EXPECT_EQ(ras->GetConnectionStatistics(handle, statistics), kRasErrorInvalidHandle);
    EXPECT_EQ(ras->HangUp(handle), kRasErrorInvalidHandle);
}

TEST_F(PppdFixture, DialFailuresBecomeRasErrors)
{
    WriteEntry(ModemEntry());
    struct Case {
        const char *mode;
        uint32_t error;
        uint32_t state;
    } cases[] = {
        {"busy", kRasErrorLineBusy, kRasConnectDevice},
        {"nodialtone", kRasErrorNoDialtone, kRasConnectDevice},
        {"auth", kRasErrorAuthenticationFailure, kRasAuthenticate},
        {"noport", kRasErrorPortNotAvailable, kRasOpenPort},
    };
    for (const Case &c : cases) {
        DialRecorder recorder;
        // Each mode makes the script print pppd's output for that failure and exit with its code:
        // 8 for busy and no dial tone, 19 for authentication, 7 for the port. The recorded state
        // is the step at which the dial failed.
        RasHandle handle = Dial(c.mode, recorder);
        ASSERT_TRUE(recorder.WaitError()) << c.mode;
        EXPECT_EQ(recorder.Last().error, c.error) << c.mode;
        EXPECT_EQ(recorder.Last().state, c.state) << c.mode;
        // The error stays in the status until the hang-up.
        RasConnStatus status;
        ASSERT_EQ(ras->GetConnectStatus(handle, status), kRasOk);
        EXPECT_EQ(status.error, c.error) << c.mode;
        EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle)) << c.mode;
    }
}

TEST_F(PppdFixture, ADialThatCannotWorkFailsAtOnceWithItsError)
{
    const std::string unrunnable = env.root + "/pppd-of-root-and-dip";
    ASSERT_TRUE(WriteFileAtomically(unrunnable, "#!/bin/sh\n", 0640)); // no execute right for us
    struct Case {
        const char *name;
        // Each case breaks one thing, either in the options or in the entry.
        std::function<void(PppdRasOptions &, RasEntry &)> breakIt;
        uint32_t error;
    } cases[] = {
        {"no pppd", [&](PppdRasOptions &o, RasEntry &) { o.pppdPath = env.root + "/no-pppd"; }, kRasErrorPppdMissing},
        {"a pppd the user may not run", [&](PppdRasOptions &o, RasEntry &) { o.pppdPath = unrunnable; },
         kRasErrorNotInDipGroup},
        {"no /dev/ppp", [&](PppdRasOptions &o, RasEntry &) { o.devPpp = env.root + "/no-ppp"; }, kRasErrorNoKernelPpp},
        {"no peer file of the installer", [&](PppdRasOptions &o, RasEntry &) { o.systemPeers = env.root + "/no-peers"; },
         kRasErrorEntryNotSetUp},
        {"no modem link and no udev rules",
         [&](PppdRasOptions &, RasEntry &) { std::filesystem::remove(env.root + "/dev-modem"); },
         kRasErrorCardRulesMissing},
        {"no modem link though the rules are there",
         [&](PppdRasOptions &, RasEntry &) {
             std::filesystem::remove(env.root + "/dev-modem");
             std::filesystem::create_directories(env.root + "/usr/lib/udev/rules.d");
             std::ofstream(env.root + "/usr/lib/udev/rules.d/61-velmarit-card.rules") << "# rules\n";
         },
         kRasErrorDeviceDoesNotExist},
        {"a number with shell text", [](PppdRasOptions &, RasEntry &e) { e.localPhoneNumber = "#777\"; rm -rf /"; },
         kRasErrorBadPhoneNumber},
        {"a number with a line break", [](PppdRasOptions &, RasEntry &e) { e.localPhoneNumber = "#777\nATH"; },
         kRasErrorBadPhoneNumber},
        {"a loopback static IP",
         [](PppdRasOptions &, RasEntry &e) {
             e.options |= kRasEoSpecificIpAddr;
             e.ipAddress[0] = 127, e.ipAddress[3] = 1;
         },
         kRasErrorBadAddress},
        {"a multicast DNS server",
         [](PppdRasOptions &, RasEntry &e) {
             e.options |= kRasEoSpecificNameServers;
             e.dnsAddressAlt[0] = 224, e.dnsAddressAlt[3] = 1;
         },
         kRasErrorBadAddress},
    };
    for (const Case &c : cases) {
        // Every case restores the modem link, removes any rules folder an earlier case made and
        // starts from the fixture's options, so only its own problem is present.
        ASSERT_TRUE(WriteFileAtomically(env.root + "/dev-modem", "", 0600));
        std::filesystem::remove_all(env.root + "/usr");
        PppdRasOptions broken = options;
        RasEntry entry = ModemEntry();
        c.breakIt(broken, entry);
        ras = CreatePppdRas(broken);
        WriteEntry(entry);
        RasHandle handle = 0;
        DialRecorder recorder;
        // The error comes back from Dial itself, with no handle and no callback-driven dial.
        EXPECT_EQ(ras->Dial({"High Speed Data", "", "", "", "", ""}, recorder.Callback(), handle), c.error) << c.name;
        EXPECT_EQ(handle, 0u) << c.name;
        EXPECT_FALSE(std::filesystem::exists(argsFile)) << c.name; // pppd never ran
        EXPECT_FALSE(RasErrorText(c.error).empty()) << c.name;
    }
    // Each problem of the set-up has its own text.
    std::set<std::string> texts;
    for (const Case &c : cases)
        texts.insert(RasErrorText(c.error));
    // Ten cases give eight distinct errors, because the two number cases share one error and so do
    // the two address cases; each distinct error must have its own text.
    EXPECT_EQ(texts.size(), 8u);
}

TEST_F(PppdFixture, APortThatModemManagerHoldsSaysSo)
{
    WriteEntry(ModemEntry());
    for (bool modemManager : {false, true}) {
        // A fake process table with the single process 812, whose name is either bash or
        // ModemManager.
        std::filesystem::remove_all(env.root + "/proc");
        std::filesystem::create_directories(env.root + "/proc/812");
        std::ofstream(env.root + "/proc/812/comm") << (modemManager ? "ModemManager\n" : "bash\n");
        DialRecorder recorder;
        RasHandle handle = Dial("heldport", recorder);
        ASSERT_TRUE(recorder.WaitError());
        // The busy-port failure becomes the held-by error only when a process with that name is
        // found.
        EXPECT_EQ(recorder.Last().error, modemManager ? kRasErrorPortHeldByModemManager : kRasErrorPortNotAvailable);
        EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle));
    }
}

TEST_F(PppdFixture, TheWindowsNumberDnsAndAddressReachTheDial)
{
    // Number: in pppd's environment, for the root peer file's chat -T.
    // Static IP and DNS: in the user's options file, as options a user may
    // give; the DNS servers for the root hook in the ipparam.
    RasEntry entry = ModemEntry(0x05200010 | kRasEoSpecificIpAddr | kRasEoSpecificNameServers);
    const uint8_t ip[4] = {10, 64, 0, 7}, dns[4] = {61, 139, 2, 69};
    std::copy(ip, ip + 4, entry.ipAddress);
    std::copy(dns, dns + 4, entry.dnsAddress);
    entry.localPhoneNumber = "*99#";
    WriteEntry(entry);
    const std::string file = Read(ras::PppdFilesFor(folder, "High Speed Data").peer);
    EXPECT_NE(file.find("\n10.64.0.7:\n"), std::string::npos) << file;
    // Given name servers travel in the ipparam, and usepeerdns is then left out so the peer's
    // servers do not replace them.
    EXPECT_NE(file.find("\nipparam \"velmarit dns 61.139.2.69\"\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("usepeerdns"), std::string::npos) << file;

    DialRecorder recorder;
    RasHandle handle = Dial("connect", recorder);
    ASSERT_TRUE(recorder.WaitState(kRasConnected));
    // The script recorded the number variable it received.
    EXPECT_EQ(Read(argsFile + ".number"), "*99#\n");
    EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle));
    // A number given at the dial wins over the entry's.
    env.Set("VELMARIT_NUMBER", "stale"); // the program's own environment is not passed on as the number
    env.Set("FAKE_PPPD_MODE", "connect");
    // The second dial parameter is the number given at the dial, here #777.
    ASSERT_EQ(ras->Dial({"High Speed Data", "#777", "", "", "", ""}, recorder.Callback(), handle), kRasOk);
    ASSERT_TRUE(ras_test::WaitStatus(*ras, handle, kRasConnected));
    EXPECT_EQ(Read(argsFile + ".number"), "#777\n");
    EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle));
}

TEST_F(PppdFixture, HangUpLetsPppdEndTheLinkAndRunIpDownBeforeAnyKill)
{
    // The bound is longer than pppd's own time to end a link as the peer
    // file sets it: the terminate exchange plus the wait for ip-down.
    EXPECT_GT(pppd::kHangUpBoundMs, (pppd::kLcpRestartSeconds * pppd::kLcpMaxTerminate + pppd::kChildTimeoutSeconds) * 1000);
    // By default the grace before a kill equals the bound.
    EXPECT_EQ(PppdRasOptions().terminateGraceMs, pppd::kHangUpBoundMs);

    options.terminateGraceMs = pppd::kHangUpBoundMs;
    ras = CreatePppdRas(options);
    WriteEntry(ModemEntry());
    // The back end's grace timer runs on this test clock, so only the test's advances bring the
    // kill nearer.
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    {
        // A peer slow to answer the terminate request: pppd takes its time,
        // and the clock does not reach the bound, so nothing kills it.
        DialRecorder recorder;
        RasHandle handle = Dial("slowend", recorder);
        ASSERT_TRUE(recorder.WaitState(kRasConnected));
        ras->HangUp(handle);
        // The test waits until the script has the signal, so the grace timer is already running
        // before the clock moves.
        ASSERT_TRUE(WaitForFile(argsFile + ".term"));
        // One millisecond short of the bound: pppd must not be killed yet.
        clock.Advance(pppd::kHangUpBoundMs - 1);
        // Lets the script finish its terminate exchange, run ip-down and exit.
        std::ofstream(argsFile + ".ended") << "";
        ASSERT_TRUE(ras_test::HangUpAndWait(*ras, handle));
        EXPECT_TRUE(std::filesystem::exists(argsFile + ".ipdown"));
    }
    for (const char *file : {".term", ".ended", ".ipdown"})
        std::filesystem::remove(argsFile + file);
    {
        // A pppd that never ends is killed once the bound has passed.
        DialRecorder recorder;
        RasHandle handle = Dial("deaf", recorder);
        ASSERT_TRUE(recorder.WaitState(kRasConnected));
        ras->HangUp(handle);
        ASSERT_TRUE(WaitForFile(argsFile + ".term"));
        // The full bound passes; the deaf script never exits on the signal, so only a kill ends
        // it, and ip-down never runs.
        clock.Advance(pppd::kHangUpBoundMs);
        EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle));
        EXPECT_FALSE(std::filesystem::exists(argsFile + ".ipdown"));
    }
}

TEST_F(PppdFixture, DropAfterConnectingEndsTheConnectionWithoutError)
{
    WriteEntry(ModemEntry());
    DialRecorder recorder;
    RasHandle handle = Dial("drop", recorder);
    ASSERT_TRUE(recorder.WaitState(kRasConnected));
    // The drop file makes the script print "Modem hangup" and exit with 16.
    std::ofstream(argsFile + ".drop") << "";
    ASSERT_TRUE(ras_test::WaitStatus(*ras, handle, kRasDisconnected));
    RasConnStatus status;
    ASSERT_EQ(ras->GetConnectStatus(handle, status), kRasOk);
    // Exit 16 on its own maps to no carrier, yet a drop after connecting leaves the status without
    // error.
    EXPECT_EQ(status.error, 0u);
    EXPECT_EQ(recorder.Last().state, kRasConnected); // no callback after the dial
    EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle));
}

TEST(PppdOutput, ExitCodesAndStatusesMapToRasErrors)
{
    struct Case {
        int code;
        uint32_t error;
    } cases[] = {
        {2, kRasErrorCannotFindEntry}, {4, kRasErrorPortNotAvailable}, {5, kRasErrorUserDisconnection},
        {7, kRasErrorPortNotAvailable}, {8, kRasErrorFromDevice},    {10, kRasErrorPppLcpTerminated},
        {15, kRasErrorPppTimeout},      {16, kRasErrorNoCarrier},    {19, kRasErrorAuthenticationFailure},
        {1, kRasErrorUnknown},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ras::PppdExitCodeError(c.code), c.error) << c.code;

    ras::PppdOutputParser parser;
    // ExitError takes a wait status: 8 << 8 is exit code 8, and a kill by SIGKILL counts as a user
    // disconnection.
    EXPECT_EQ(parser.ExitError(8 << 8), kRasErrorFromDevice); // exit status 8
    EXPECT_EQ(parser.ExitError(SIGKILL), kRasErrorUserDisconnection);
    parser.Line("send (ATD#777^M)");
    parser.Line("alarm");
    parser.Line("Failed (NO CARRIER)");
    // "alarm" after the dial command counts as no answer. It comes before "Failed (NO CARRIER)"
    // and wins, where exit 8 alone would be an error from the device.
    EXPECT_EQ(parser.ExitError(8 << 8), kRasErrorNoAnswer); // the first error named wins
    ras::PppdOutputParser lcp;
    lcp.Line("LCP: timeout sending Config-Requests");
    // An LCP time-out line turns exit 10, otherwise LCP terminated, into the PPP time-out error.
    EXPECT_EQ(lcp.ExitError(10 << 8), kRasErrorPppTimeout);
}

TEST(PppdStatistics, ReadFromSysfsAndOnlyForPlainInterfaceNames)
{
    TempEnvironment env;
    const std::string dir = env.root + "/sys/class/net/ppp0/statistics";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/tx_bytes") << "5000000000\n"; // beyond 32 bits
    std::ofstream(dir + "/rx_bytes") << "42\n";
    RasStatistics statistics;
    // The counters are read as 64-bit values from the interface's statistics folder.
    ASSERT_TRUE(ras::ReadInterfaceStatistics(env.root + "/sys", "ppp0", statistics));
    EXPECT_EQ(statistics.bytesXmited, 5000000000u);
    EXPECT_EQ(statistics.bytesRcved, 42u);
    // An interface with no counters fails the read.
    EXPECT_FALSE(ras::ReadInterfaceStatistics(env.root + "/sys", "ppp1", statistics));
    // A name with path parts is refused even though it leads to existing counters.
    EXPECT_FALSE(ras::ReadInterfaceStatistics(env.root + "/sys", "../net/ppp0", statistics));
}
