// The Linux steps against a scratch root: the udev rules, the root peer file,
// chat script and DNS hooks, the desktop entries, with their owners and
// modes; the peer file as pppd's own option parsing reads it, and a user's
// file that tries a privileged option refused by it; the dip group; removal
// of exactly what was written.
#include "SystemSetup.h"

#include "drvsetup/CardRules.h"
#include "drvsetup/DrvSetup.h"
#include "platform/FileUtil.h"
#include "platform/Ras.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace installer;
using platform_testing::TempEnvironment;
namespace fs = std::filesystem;

namespace {

std::string Read(const std::string &path)
{
    std::string text;
    EXPECT_TRUE(platform::ReadWholeFile(path, text)) << path;
    return text;
}

std::set<std::string> FilesUnder(const std::string &root)
{
    std::set<std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory()) files.insert(entry.path().string().substr(root.size()));
    return files;
}

// Runs a command line through the shell; its exit code and output.
int Shell(const std::string &command, std::string *output = nullptr)
{
    std::string text;
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    const int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr int kPppdOptionError = 2; // pppd's exit code for a bad option

struct SetupFixture : ::testing::Test {
    TempEnvironment env;
    std::string root = env.root + "/rootfs";
    DialUpSettings dial;
    SystemSetupOptions options;

    void SetUp() override
    {
        options.root = root;
        options.programFolder = "/usr/lib/velmarit/bin/";
    }
};

} // namespace

TEST_F(SetupFixture, WritesEveryFileWithItsOwnerAndModeAndRemovesExactlyThem)
{
    fs::create_directories(root + "/etc/ppp/peers");
    std::ofstream(root + "/etc/ppp/peers/provider") << "# someone else's\n";
    const std::set<std::string> before = FilesUnder(root);
    struct Case {
        const char *name;
        std::string dns1;
        bool hooks;
    } cases[] = {{"automatic DNS", "", false}, {"static DNS", "61.139.2.69", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dial.dns1 = c.dns1;
        ASSERT_TRUE(drvsetup::InstallRules(root));
        ASSERT_TRUE(InstallSystemSetup(dial, options));
        // Installing twice is harmless: the same files.
        ASSERT_TRUE(InstallSystemSetup(dial, options));
        std::set<std::string> expected = before;
        expected.insert(std::string("/") + drvsetup::kRulesFile);
        for (const std::string &file : SystemSetupFiles(dial, options))
            expected.insert(file.substr(root.size()));
        EXPECT_EQ(FilesUnder(root), expected);
        EXPECT_EQ(fs::exists(root + "/etc/ppp/ip-up.d/velmarit-dns"), c.hooks);
        for (const std::string &file : expected) {
            if (file == "/etc/ppp/peers/provider") continue;
            struct stat st {};
            ASSERT_EQ(stat((root + file).c_str(), &st), 0) << file;
            const bool hook = file.find(".d/velmarit-dns") != std::string::npos;
            EXPECT_EQ(st.st_mode & 07777, hook ? 0755u : 0644u) << file;
            EXPECT_EQ(st.st_uid, geteuid()) << file; // root's own on a real machine
        }
        RemoveSystemSetup(dial, options);
        drvsetup::RemoveRules(root);
        EXPECT_EQ(FilesUnder(root), before);
        // Removing what is not there is quiet.
        RemoveSystemSetup(dial, options);
        EXPECT_TRUE(drvsetup::RemoveRules(root));
    }
}

TEST_F(SetupFixture, PeerFileHoldsThePrivilegedOptionsAndPppdAcceptsIt)
{
    for (const std::string dns : {"", "61.139.2.69"}) {
        dial.dns1 = dns;
        const std::string peer = SystemPeerFileText(dial, options);
        for (const char *line : {"\n/dev/velmarit-modem\n", "\n230400\n", "\nconnect \"/usr/sbin/chat -v -f /etc/chatscripts/velmarit\"\n",
                                 "\ndefaultroute\n", "\nreplacedefaultroute\n", "\nnoipdefault\n",
                                 "\nipparam \"High Speed Data\"\n"})
            EXPECT_NE(peer.find(line), std::string::npos) << line;
        EXPECT_EQ(peer.find("usepeerdns") != std::string::npos, dns.empty()) << dns;
    }
    EXPECT_NE(SystemChatScriptText("#777").find("OK \"ATD#777\"\n"), std::string::npos);
    // Nothing but dial characters reaches the chat script.
    EXPECT_NE(SystemChatScriptText("#777\"\nSAY x").find("OK \"ATD#777\"\n"), std::string::npos);

    // pppd's own option parsing: every option is known (a bad one ends it
    // with its option error before it looks for the kernel's PPP device).
    if (access("/usr/sbin/pppd", X_OK) != 0) GTEST_SKIP() << "no pppd";
    options.modemDevice = "/dev/null"; // a character device that exists here
    const std::string file = env.root + "/peer";
    ASSERT_TRUE(platform::WriteFileAtomically(file, SystemPeerFileText(dial, options), 0644));
    std::string output;
    EXPECT_NE(Shell("/usr/sbin/pppd file '" + file + "' dryrun nodetach", &output), kPppdOptionError) << output;
    ASSERT_TRUE(platform::WriteFileAtomically(file, SystemPeerFileText(dial, options) + "no-such-option\n", 0644));
    EXPECT_EQ(Shell("/usr/sbin/pppd file '" + file + "' dryrun nodetach", &output), kPppdOptionError) << output;
}

TEST_F(SetupFixture, AUsersFileCannotOverrideThePeerFilesPrivilegedOptions)
{
    // pppd trusts only /etc/ppp/peers: the check needs root to put a peer
    // file there for a moment, and a user of the dip group to run pppd as.
    group *dip = getgrnam("dip");
    if (geteuid() != 0 || access("/usr/sbin/pppd", X_OK) != 0 || !dip || access("/usr/bin/setpriv", X_OK) != 0 ||
        !fs::is_directory("/etc/ppp/peers"))
        GTEST_SKIP() << "needs root, pppd, setpriv and the dip group";
    const std::string name = "velmarit-test-" + std::to_string(getpid());
    const std::string peer = "/etc/ppp/peers/" + name;
    options.modemDevice = "/dev/null";
    ASSERT_TRUE(platform::WriteFileAtomically(peer, SystemPeerFileText(dial, options), 0644));
    struct Case {
        const char *name;
        std::string userFile;
        bool refused;
    } cases[] = {
        {"the generated user options", "", false},
        {"its own connect script", "user \"u\"\nconnect \"/bin/sh -c id\"\n", true},
        {"no authentication of the peer", "user \"u\"\nnoauth\n", true},
        {"its own pppd plugin", "user \"u\"\nplugin /tmp/x.so\n", true},
    };
    // The first case is the file the dial-up back end really writes.
    platform::PppdRasOptions rasOptions;
    rasOptions.folder = env.root + "/ppp";
    auto ras = platform::CreatePppdRas(rasOptions);
    platform::RasEntry entry;
    entry.localPhoneNumber = "#777";
    entry.deviceName = "/dev/null";
    entry.options = platform::kRasEoRequireChap; // with the protocols it refuses
    ASSERT_EQ(ras->SetEntryProperties(name, entry), platform::kRasOk);
    ASSERT_EQ(ras->SetEntryDialParams({name, "", "", "ctnet@mycdma.cn", "vnet.mobi", ""}, false), platform::kRasOk);
    ASSERT_TRUE(platform::ReadWholeFile(rasOptions.folder + "/" + name, cases[0].userFile));
    ASSERT_NE(cases[0].userFile.find("refuse-pap"), std::string::npos);
    ASSERT_EQ(chown(rasOptions.folder.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown((rasOptions.folder + "/" + name + ".secrets").c_str(), 65534, 65534), 0);
    const std::string user = env.root + "/user-options";
    for (const Case &c : cases) {
        ASSERT_TRUE(platform::WriteFileAtomically(user, c.userFile, 0644));
        ASSERT_EQ(chown(user.c_str(), 65534, 65534), 0);
        chmod(env.root.c_str(), 0755);
        std::string output;
        const int code = Shell("setpriv --reuid 65534 --regid 65534 --groups " + std::to_string(dip->gr_gid) +
                                   " /usr/sbin/pppd call " + name + " file '" + user + "' dryrun nodetach",
                               &output);
        EXPECT_EQ(code == kPppdOptionError, c.refused) << c.name << ": " << output;
    }
    fs::remove(peer);
}

TEST_F(SetupFixture, DnsHooksAreShellScriptsForTheEntryOnly)
{
    dial.dns1 = "61.139.2.69";
    dial.dns2 = "not an address";
    const std::string up = DnsUpHookText(dial);
    EXPECT_NE(up.find("SERVERS=\"61.139.2.69\"\n"), std::string::npos);
    EXPECT_NE(up.find("[ \"$6\" = \"High Speed Data\" ] || exit 0\n"), std::string::npos);
    EXPECT_NE(up.find("resolvconf -a"), std::string::npos);
    EXPECT_NE(DnsDownHookText(dial).find("resolvconf -d"), std::string::npos);
    for (const std::string &script : {up, DnsDownHookText(dial)}) {
        const std::string file = env.root + "/hook";
        ASSERT_TRUE(platform::WriteFileAtomically(file, script, 0755));
        EXPECT_EQ(Shell("sh -n '" + file + "'"), 0) << script;
        // Another entry's link is left alone.
        EXPECT_EQ(Shell("sh '" + file + "' ppp0 /dev/x 230400 1.2.3.4 5.6.7.8 other"), 0);
    }
    EXPECT_TRUE(IsDottedQuad("10.0.0.1"));
    for (const char *bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", "a.b.c.d"})
        EXPECT_FALSE(IsDottedQuad(bad)) << bad;
}

TEST_F(SetupFixture, BadEntriesAndNumbersWriteNothing)
{
    for (const char *name : {"", "../x", "a/b", ".hidden", "line\nbreak"}) {
        dial.entryName = name;
        EXPECT_FALSE(InstallSystemSetup(dial, options)) << name;
    }
    dial = DialUpSettings();
    dial.phoneNumber = "\"; rm";
    EXPECT_FALSE(InstallSystemSetup(dial, options));
    EXPECT_TRUE(FilesUnder(root).empty());
}

TEST_F(SetupFixture, UserJoinsTheDipGroupOnce)
{
    const std::string groups = env.root + "/group";
    ASSERT_TRUE(platform::WriteFileAtomically(groups, "root:x:0:\ndip:x:30:alice\ndialout:x:20:\n", 0644));
    EXPECT_TRUE(AddUserToGroup(groups, "dip", "bob"));
    EXPECT_TRUE(AddUserToGroup(groups, "dip", "bob"));
    EXPECT_TRUE(AddUserToGroup(groups, "dialout", "bob"));
    EXPECT_EQ(Read(groups), "root:x:0:\ndip:x:30:alice,bob\ndialout:x:20:bob\n");
    EXPECT_FALSE(AddUserToGroup(groups, "nogroup", "bob"));
}

TEST_F(SetupFixture, RulesBindEveryProductNameItsPortsAndRunTheSwitchHelper)
{
    const std::string rules = drvsetup::RulesText();
    for (const drvsetup::CardProduct &p : drvsetup::CardProducts()) {
        const std::string product = std::string("ATTR{idVendor}==\"") + p.vendor + "\", ATTR{idProduct}==\"" + p.product + "\"";
        EXPECT_NE(rules.find(product), std::string::npos) << p.product;
        EXPECT_NE(rules.find(std::string("echo ") + p.vendor + " " + p.product +
                             " > /sys/bus/usb-serial/drivers/option1/new_id"),
                  std::string::npos);
        EXPECT_NE(rules.find(std::string("ENV{ID_MODEL_ID}==\"") + p.product + "\", ENV{ID_USB_INTERFACE_NUM}==\"" +
                             p.modemInterface + "\", SYMLINK+=\"velmarit-modem\""),
                  std::string::npos);
    }
    EXPECT_NE(rules.find("GROUP=\"dialout\", MODE=\"0660\""), std::string::npos);
    EXPECT_NE(rules.find("RUN+=\"/usr/lib/velmarit/velmarit-modeswitch /dev/%k\""), std::string::npos);
    if (access("/usr/bin/udevadm", X_OK) == 0) {
        const std::string file = env.root + "/61-velmarit-card.rules";
        ASSERT_TRUE(platform::WriteFileAtomically(file, rules, 0644));
        std::string output;
        // udevadm verify appeared in systemd 253; older ones lack it.
        if (Shell("udevadm verify --help", &output) == 0) {
            EXPECT_EQ(Shell("udevadm verify '" + file + "'", &output), 0) << output;
        }
    }

    // The driver binding hands the product to the option driver's new_id.
    fs::create_directories(root + "/sys/bus/usb-serial/drivers/option1");
    EXPECT_TRUE(drvsetup::BindToSerialDriver(root, "3a9c", "fffe"));
    EXPECT_EQ(Read(root + "/sys/bus/usb-serial/drivers/option1/new_id"), "3a9c fffe\n");
}

TEST_F(SetupFixture, DriverInstallerOnUdevWritesTheRulesAndBinds)
{
    // Without a device table the machine's devices are asked; updating a
    // driver means the rules and the binding.
    env.Unset("CARDDASH_DEVICE_TABLE");
    env.Set(drvsetup::kRootVariable, root);
    fs::create_directories(root + "/sys/bus/usb-serial/drivers/option1");
    const std::string inf = env.root + "/velmarmtser.inf";
    std::ofstream(inf) << "# ports\nUSB\\VID_3A9C&PID_FFFE&MI_01\n";
    IDriverInstaller *driver = CreateInstaller(inf);
    ASSERT_NE(driver, nullptr);
    bool reboot = true;
    EXPECT_TRUE(driver->UpdateDriver("USB\\VID_3A9C&PID_FFFE&MI_01", reboot));
    EXPECT_FALSE(reboot);
    EXPECT_TRUE(fs::exists(root + "/" + drvsetup::kRulesFile));
    EXPECT_EQ(Read(root + "/sys/bus/usb-serial/drivers/option1/new_id"), "3a9c fffe\n");
    driver->Uninstall();
    EXPECT_FALSE(fs::exists(root + "/" + drvsetup::kRulesFile));
    ReleaseInstaller(driver);
    EXPECT_EQ(CreateInstaller(env.root + "/missing.inf"), nullptr);
    ReleaseInstaller(nullptr);
}
