// The Linux steps against a scratch root: card.conf and what is generated
// from it (the root peer file, chat script and DNS hooks) with their owners
// and modes; upgrades that keep the administrator's choices and removal of
// exactly what was generated, for every entry name; the peer file as pppd's
// own option parsing reads it, and a user's file that tries a privileged
// option refused by it while the options of the window's settings pass;
// the dip group; the udev rules.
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
    for (const std::string dns : {"", "61.139.2.69"}) {
        SCOPED_TRACE(dns.empty() ? "automatic DNS" : "static DNS");
        dial.dns1 = dns;
        std::string error;
        ASSERT_TRUE(drvsetup::InstallRules(root));
        ASSERT_TRUE(InstallSystemSetup(dial, options, error)) << error;
        // Installing twice is harmless: the same files.
        ASSERT_TRUE(InstallSystemSetup(dial, options, error)) << error;
        std::set<std::string> expected = before;
        expected.insert(std::string("/") + drvsetup::kRulesFile);
        expected.insert(std::string("/") + kCardConfFile);
        expected.insert(std::string("/") + kSetupFilesList);
        for (const std::string &file : GeneratedFiles(dial, options))
            expected.insert(file.substr(root.size()));
        EXPECT_EQ(FilesUnder(root), expected);
        for (const std::string &file : expected) {
            if (file == "/etc/ppp/peers/provider") continue;
            struct stat st {};
            ASSERT_EQ(stat((root + file).c_str(), &st), 0) << file;
            const bool hook = file.find(".d/velmarit-dns") != std::string::npos;
            EXPECT_EQ(st.st_mode & 07777, hook ? 0755u : 0644u) << file;
            EXPECT_EQ(st.st_uid, geteuid()) << file; // root's own on a real machine
        }
        // Removal without a package: card.conf, which this set-up created, goes too.
        EXPECT_TRUE(RemoveSystemSetup(options, {}, false, error)) << error;
        drvsetup::RemoveRules(root);
        EXPECT_EQ(FilesUnder(root), before);
        // Removing what is not there is quiet.
        EXPECT_TRUE(RemoveSystemSetup(options, {}, false, error)) << error;
        EXPECT_TRUE(drvsetup::RemoveRules(root));
    }
}

TEST_F(SetupFixture, UpgradesKeepTheAdministratorsChoicesAndRemovalKeepsThePackagesConffile)
{
    // The package ships card.conf; the administrator changed it.
    const std::string conf = root + "/" + kCardConfFile;
    fs::create_directories(fs::path(conf).parent_path());
    std::ofstream(conf) << "# mine\nENTRY=Campus Link\nNUMBER = *99#\nDNS1=61.139.2.69\n";
    std::string error;
    ASSERT_TRUE(ConfigureFromCardConf(options, error)) << error;
    const std::string peer = root + "/etc/ppp/peers/Campus Link";
    EXPECT_NE(Read(peer).find(":-*99#}"), std::string::npos) << Read(peer);
    EXPECT_NE(Read(root + "/etc/ppp/ip-up.d/velmarit-dns").find(" up \"61.139.2.69\" \"$@\"\n"), std::string::npos);
    // The next upgrade configures again: the same choices, the file untouched.
    const std::string conffile = Read(conf);
    ASSERT_TRUE(ConfigureFromCardConf(options, error)) << error;
    EXPECT_EQ(Read(conf), conffile);
    EXPECT_NE(Read(peer).find(":-*99#}"), std::string::npos);

    // A new entry name: the old entry's peer file goes.
    std::ofstream(conf, std::ios::app) << "ENTRY=High Speed Data\n";
    ASSERT_TRUE(ConfigureFromCardConf(options, error)) << error;
    EXPECT_FALSE(fs::exists(peer));
    EXPECT_TRUE(fs::exists(root + "/etc/ppp/peers/High Speed Data"));

    // install with a new number changes only that key, comments kept.
    DialUpSettings settings;
    ASSERT_TRUE(ParseCardConf(Read(conf), settings, error)) << error;
    settings.phoneNumber = "#777";
    ASSERT_TRUE(InstallSystemSetup(settings, options, error)) << error;
    EXPECT_EQ(Read(conf), "# mine\nENTRY=High Speed Data\nNUMBER=#777\nDNS1=61.139.2.69\nENTRY=High Speed Data\n"
                          "DNS2=\n");

    // Removal (the package's "remove") keeps card.conf; purge takes it.
    EXPECT_TRUE(RemoveSystemSetup(options, {"Campus Link"}, false, error)) << error;
    EXPECT_EQ(FilesUnder(root), std::set<std::string>{std::string("/") + kCardConfFile});
    EXPECT_TRUE(RemoveSystemSetup(options, {}, true, error)) << error;
    EXPECT_TRUE(FilesUnder(root).empty());
    EXPECT_FALSE(fs::exists(root + "/etc/velmarit"));

    // Files of an entry a version without the list set up go by their name.
    dial.entryName = "Old Entry";
    ASSERT_TRUE(ConfigureSystemSetup(dial, options));
    fs::remove(root + "/" + kSetupFilesList);
    EXPECT_TRUE(RemoveSystemSetup(options, {"Old Entry"}, false, error)) << error;
    EXPECT_TRUE(FilesUnder(root).empty());

    // What cannot be deleted is said, naming it; the rest goes all the same.
    ASSERT_TRUE(ConfigureSystemSetup(dial, options));
    fs::remove(root + "/etc/chatscripts/velmarit");
    fs::create_directories(root + "/etc/chatscripts/velmarit/kept");
    EXPECT_FALSE(RemoveSystemSetup(options, {}, false, error));
    EXPECT_EQ(error.rfind("cannot delete " + root + "/etc/chatscripts/velmarit: ", 0), 0u) << error;
    EXPECT_FALSE(fs::exists(root + "/etc/ppp/peers/Old Entry"));
}

TEST_F(SetupFixture, CardConfWithUnusableValuesIsRefusedNamingTheKey)
{
    struct Case {
        const char *text;
        const char *key;
    } cases[] = {
        {"NUMBER=#777\"; rm -rf /\n", "NUMBER"},
        {"DNS1=Auto\n", "DNS1"},
        {"DNS2=1.2.3.4 5.6.7.8\n", "DNS2"},
        {"DNS1=0.0.0.0\n", "DNS1"},
        {"DNS2=224.0.0.251\n", "DNS2"},
        {"DNS2=255.255.255.255\n", "DNS2"},
        {"ENTRY=../../shadow\n", "ENTRY"},
        {"just words\n", "line 1"},
    };
    const std::string conf = root + "/" + kCardConfFile;
    fs::create_directories(fs::path(conf).parent_path());
    for (const Case &c : cases) {
        std::ofstream(conf) << c.text;
        std::string error;
        EXPECT_FALSE(ConfigureFromCardConf(options, error)) << c.text;
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(root + "/etc/ppp")) << c.text;
    }
}

TEST_F(SetupFixture, PeerFileHoldsThePrivilegedOptionsAndPppdAcceptsIt)
{
    const std::string peer = SystemPeerFileText(dial, options);
    for (const char *line :
         {"\n/dev/velmarit-modem\n", "\n230400\n",
          "\nconnect \"/usr/sbin/chat -v -s -S -T \\\"${VELMARIT_NUMBER:-#777}\\\" -f /etc/chatscripts/velmarit\"\n",
          "\ndefaultroute\n", "\nreplacedefaultroute\n", "\nnoipdefault\n", "\nlcp-restart 3\n",
          "\nlcp-max-terminate 2\n", "\nchild-timeout 5\n", "\nipparam \"velmarit\"\n", "\nlinkname velmarit\n"})
        EXPECT_NE(peer.find(line), std::string::npos) << line;
    // The DNS choice is the dialling user's (usepeerdns is theirs to give).
    EXPECT_EQ(peer.find("\nusepeerdns\n"), std::string::npos);
    EXPECT_NE(SystemChatScriptText().find("OK \"ATD\\T\"\n"), std::string::npos);

    // pppd's own option parsing: every option is known (a bad one ends it
    // with its option error before it looks for the kernel's PPP device).
    if (access("/usr/sbin/pppd", X_OK) != 0) GTEST_SKIP() << "no /usr/sbin/pppd (package ppp)";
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
    if (geteuid() != 0) GTEST_SKIP() << "not root: a peer file in /etc/ppp/peers and a second user need root";
    if (access("/usr/sbin/pppd", X_OK) != 0 || !fs::is_directory("/etc/ppp/peers"))
        GTEST_SKIP() << "no /usr/sbin/pppd or /etc/ppp/peers (package ppp)";
    if (!dip) GTEST_SKIP() << "no group dip on this machine";
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/setpriv (package util-linux)";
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
        {"the default route of its own choosing", "user \"u\"\nreplacedefaultroute\n", true},
    };
    // The first case is the file the dial-up back end really writes, with
    // the window's static IP and DNS server in it: options a user may give.
    platform::PppdRasOptions rasOptions;
    rasOptions.folder = env.root + "/ppp";
    auto ras = platform::CreatePppdRas(rasOptions);
    platform::RasEntry entry;
    entry.localPhoneNumber = "#777";
    entry.deviceName = "/dev/null";
    entry.options = platform::kRasEoRequireChap | platform::kRasEoSpecificIpAddr | platform::kRasEoSpecificNameServers;
    const uint8_t ip[4] = {10, 64, 0, 7}, dns[4] = {61, 139, 2, 69};
    std::copy(ip, ip + 4, entry.ipAddress);
    std::copy(dns, dns + 4, entry.dnsAddress);
    ASSERT_EQ(ras->SetEntryProperties(name, entry), platform::kRasOk);
    ASSERT_EQ(ras->SetEntryDialParams({name, "", "", "ctnet@mycdma.cn", "vnet.mobi", ""}, false), platform::kRasOk);
    ASSERT_TRUE(platform::ReadWholeFile(rasOptions.folder + "/" + name, cases[0].userFile));
    ASSERT_NE(cases[0].userFile.find("refuse-pap"), std::string::npos);
    ASSERT_NE(cases[0].userFile.find("\n10.64.0.7:\n"), std::string::npos);
    ASSERT_NE(cases[0].userFile.find("\nipparam \"velmarit dns 61.139.2.69\"\n"), std::string::npos);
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

TEST_F(SetupFixture, DnsHooksRunTheDnsScriptWithTheAdministratorsServers)
{
    dial.dns1 = "61.139.2.69";
    dial.dns2 = "8.8.8.8";
    const std::string up = DnsHookText(true, dial, options), down = DnsHookText(false, dial, options);
    EXPECT_NE(up.find("[ -x /usr/lib/velmarit/bin/velmarit-dns ] || exit 0\n"), std::string::npos);
    EXPECT_NE(up.find("exec /usr/lib/velmarit/bin/velmarit-dns up \"61.139.2.69 8.8.8.8\" \"$@\"\n"),
              std::string::npos);
    EXPECT_NE(down.find("exec /usr/lib/velmarit/bin/velmarit-dns down \"\" \"$@\"\n"), std::string::npos);
    for (const std::string &script : {up, down}) {
        const std::string file = env.root + "/hook";
        ASSERT_TRUE(platform::WriteFileAtomically(file, script, 0755));
        EXPECT_EQ(Shell("sh -n '" + file + "'"), 0) << script;
        // Without the script (the package removed, card.conf kept) the hook does nothing.
        EXPECT_EQ(Shell("sh '" + file + "' ppp0 /dev/x 230400 1.2.3.4 5.6.7.8 velmarit"), 0);
    }
}

TEST_F(SetupFixture, BadEntriesNumbersAndServersWriteNothing)
{
    struct Case {
        DialUpSettings settings;
        const char *key;
    } cases[] = {
        {{"", "#777", "", ""}, "ENTRY"},          {{"../x", "#777", "", ""}, "ENTRY"},
        {{"a/b", "#777", "", ""}, "ENTRY"},       {{".hidden", "#777", "", ""}, "ENTRY"},
        {{"line\nbreak", "#777", "", ""}, "ENTRY"}, {{"High Speed Data", "\"; rm", "", ""}, "NUMBER"},
        {{"High Speed Data", "", "", ""}, "NUMBER"}, {{"High Speed Data", "#777", "Auto", ""}, "DNS1"},
        {{"High Speed Data", "#777", "", "10.0.0"}, "DNS2"},
        {{"High Speed Data", "#777", "239.1.1.1", ""}, "DNS1"},
    };
    for (const Case &c : cases) {
        std::string error;
        EXPECT_FALSE(InstallSystemSetup(c.settings, options, error)) << c.settings.entryName;
        EXPECT_EQ(error.rfind(c.key, 0), 0u) << error;
    }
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

TEST_F(SetupFixture, RulesBindEveryProductGiveItsPortsToTheUserAndKeepModemManagerOff)
{
    const std::string rules = drvsetup::RulesText();
    for (const drvsetup::CardProduct &p : drvsetup::CardProducts()) {
        // The chipset maker's numbers only with the card's manufacturer string.
        const std::string maker = p.manufacturer ? "Velmar*" : "";
        EXPECT_EQ(std::string(p.vendor) == "05c6", !maker.empty()) << p.vendor;
        std::string product = std::string("ATTR{idVendor}==\"") + p.vendor + "\", ATTR{idProduct}==\"" + p.product + "\"";
        if (!maker.empty()) product += ", ATTR{manufacturer}==\"" + maker + "\"";
        // ModemManager keeps off the device on every event, not only at its arrival.
        EXPECT_NE(rules.find("SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", " + product +
                             ", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n"),
                  std::string::npos)
            << p.product;
        EXPECT_NE(rules.find(std::string("echo ") + p.vendor + " " + p.product +
                             " > /sys/bus/usb-serial/drivers/option1/new_id"),
                  std::string::npos);
        std::string port = std::string("ENV{ID_VENDOR_ID}==\"") + p.vendor + "\", ENV{ID_MODEL_ID}==\"" + p.product + "\"";
        if (!maker.empty()) port += ", ATTRS{manufacturer}==\"" + maker + "\"";
        EXPECT_NE(rules.find(port + ", TAG+=\"uaccess\", ENV{ID_MM_DEVICE_IGNORE}=\"1\""), std::string::npos);
        EXPECT_NE(rules.find(port + ", ENV{ID_USB_INTERFACE_NUM}==\"" + p.modemInterface +
                             "\", SYMLINK+=\"velmarit-modem\""),
                  std::string::npos);
    }
    // The logged-in user's, not the dialout group's.
    EXPECT_EQ(rules.find("GROUP="), std::string::npos);
    EXPECT_EQ(rules.find("MODE="), std::string::npos);
    // The helper runs only for the card's SCSI generic node of type CD-ROM.
    EXPECT_NE(rules.find("ACTION==\"add\", SUBSYSTEM==\"scsi_generic\", ENV{VELMARIT_CARD}==\"1\", ATTRS{type}==\"5\", "
                         "RUN+=\"/usr/lib/velmarit/velmarit-modeswitch /dev/%k\""),
              std::string::npos);
    EXPECT_NE(rules.find("SUBSYSTEM==\"scsi_generic\", ATTRS{idVendor}==\"3a9c\", ENV{VELMARIT_CARD}=\"1\"\n"),
              std::string::npos);
    // How to hand the card to ModemManager instead is written in the file.
    EXPECT_NE(rules.find("To hand the card to ModemManager instead"), std::string::npos);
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

    // Where the package's rules are, the installer writes no second copy.
    fs::create_directories(root + "/usr/lib/udev/rules.d");
    std::ofstream(root + "/" + drvsetup::kPackagedRulesFile) << rules;
    EXPECT_TRUE(drvsetup::InstallRules(root));
    EXPECT_FALSE(fs::exists(root + "/" + drvsetup::kRulesFile));
    EXPECT_TRUE(drvsetup::RemoveRules(root));
    EXPECT_TRUE(fs::exists(root + "/" + drvsetup::kPackagedRulesFile));
    // The administrator's own copy in /etc (handing the card to
    // ModemManager) is not the installer's to delete.
    fs::create_directories(root + "/etc/udev/rules.d");
    std::string handedOver = rules;
    handedOver.replace(handedOver.find(", ENV{ID_MM_DEVICE_IGNORE}=\"1\""), 30, "");
    std::ofstream(root + "/" + drvsetup::kRulesFile) << handedOver;
    EXPECT_TRUE(drvsetup::RemoveRules(root));
    EXPECT_TRUE(fs::exists(root + "/" + drvsetup::kRulesFile));
}

TEST_F(SetupFixture, ThePluggedInCardIsFoundAndNoOtherDevice)
{
    // What the package asks udev to look at again: the card's USB devices
    // only, as the rules claim them.
    const struct {
        const char *name, *vendor, *product, *manufacturer;
        bool card;
    } devices[] = {
        {"1-1", "3a9c", "fffe", "", true},
        {"1-2", "05c6", "6000", "Velmar", true},
        {"1-3", "05c6", "3197", "Velmar Technologies", true},
        {"1-4", "05c6", "6000", "Siemens AG", false},
        {"1-5", "05c6", "9000", "Velmar", false},
        {"1-6", "0403", "6001", "FTDI", false},
        {"2-1", "3a9c", "f000", "", true}, // the CD-ROM face, which the helper switches
    };
    std::vector<std::string> expected;
    for (const auto &d : devices) {
        const std::string folder = root + "/sys/bus/usb/devices/" + d.name;
        fs::create_directories(folder);
        std::ofstream(folder + "/idVendor") << d.vendor << "\n";
        std::ofstream(folder + "/idProduct") << d.product << "\n";
        if (*d.manufacturer) std::ofstream(folder + "/manufacturer") << d.manufacturer << "\n";
        EXPECT_EQ(drvsetup::IsCardUsbDevice(d.vendor, d.product, d.manufacturer), d.card) << d.name;
        if (d.card) expected.push_back(folder);
    }
    // A folder of an interface has no numbers of its own.
    fs::create_directories(root + "/sys/bus/usb/devices/1-2:1.0");
    EXPECT_EQ(drvsetup::PluggedCardDevices(root), expected);
    EXPECT_TRUE(drvsetup::PluggedCardDevices(root + "/nothing").empty());
}

TEST_F(SetupFixture, DriverInstallerOnUdevWritesTheRulesAndBinds)
{
    // Without a device table the machine's devices are asked; updating a
    // driver means the rules and the binding.
    env.Unset("CARDDASH_DEVICE_TABLE");
    env.Set(drvsetup::kRootVariable, root);
    fs::create_directories(root + "/sys/bus/usb-serial/drivers/option1");
    // The port INF's interfaces, by its name in whatever folder.
    IDriverInstaller *driver = CreateInstaller(env.root + "/Driver/WinXP/velmarmtser.inf");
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
