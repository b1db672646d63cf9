// Connection settings: first start, the defaults file, loading what is
// there, the start-with-Windows entry, the MTU values and the folders.
#include "card/ConnectionSettings.h"
#include "card/CoreNames.h"
#include "card/SettingsPaths.h"
#include "platform/Autostart.h"
#include "platform/FileUtil.h"
#include "platform/Registry.h"
#include "platform/UserFiles.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace carddash;
using platform_testing::TempEnvironment;

namespace {

// Returns what ReadWholeFile left in the string, starting from empty.
std::string FileText(const std::string &path)
{
    std::string text;
    platform::ReadWholeFile(path, text);
    return text;
}

} // namespace

// With no settings file, Load runs SetDefaults and Save, so the flag set beforehand is replaced
// and no Run entry is made.
TEST(ConnectionSettings, FirstStartWritesTheDefaults)
{
    TempEnvironment env;
    CConnectionSettings settings;
    settings.connectAtStartup = true; // overwritten by the defaults
    ASSERT_TRUE(settings.Load());
    // The settings folder sits under the environment's home/.config.
    const std::string file = env.root + "/home/.config/Velmar_CDMA_1X/Config.ini";
    EXPECT_EQ(SettingsFilePath(), file);
    // Keys come in the order Save lists them, each line ended by CR LF, with flags written as 0 or
    // 1.
    EXPECT_EQ(FileText(file), "[Setting]\r\n"
                              "phone=#777\r\n"
                              "UserId=\r\n"
                              "PassWord=\r\n"
                              "DNS1=\r\n"
                              "DNS2=\r\n"
                              "StaticIP=\r\n"
                              "DNSEnable=0\r\n"
                              "UseStaticIP=0\r\n"
                              "ConnectOnStartup=0\r\n"
                              "AutoReconnect=1\r\n"
                              "Chap=0\r\n"
                              "Pap=0\r\n");
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // Only the permission bits are compared: owner read and write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(settings.entryName, "High Speed Data");
    EXPECT_EQ(settings.networkMode, "HYBRID");
    EXPECT_TRUE(settings.reconnectAutomatically);
    EXPECT_FALSE(settings.connectAtStartup);
    EXPECT_FALSE(platform::Autostart::IsSet(kRunValueName));
}

// Expected per case: comment lines are skipped and a quoted value with a space comes back
// unquoted. A value with path parts, or a file holding a line that cannot be read, falls back to
// the default entry.
TEST(ConnectionSettings, TheEntryIsTheOneCardConfNames)
{
    // The programs dial the peer file the set-up generated from card.conf.
    const struct {
        const char *conf; // nullptr: no card.conf
        const char *entry;
    } cases[] = {
        {nullptr, "High Speed Data"},
        {"# set up by the administrator\nNUMBER=#777\nENTRY=Office\n", "Office"},
        {"ENTRY = \"Home Net\"\n", "Home Net"},
        {"ENTRY=../../etc/shadow\n", "High Speed Data"},
        {"ENTRY=Office\nnot a line of the file\n", "High Speed Data"},
        {"NUMBER=#777\n", "High Speed Data"},
    };
    for (const auto &c : cases) {
        TempEnvironment env;
        if (c.conf) {
            std::filesystem::create_directories(env.root + "/rootfs/etc/velmarit");
            ASSERT_TRUE(platform::WriteFileAtomically(env.root + "/rootfs/etc/velmarit/card.conf", c.conf, 0644));
        }
        // Each case gets a fresh environment, so no card.conf is left over from the case before.
        EXPECT_EQ(CConnectionSettings().entryName, c.entry) << (c.conf ? c.conf : "no card.conf");
    }
}

// The constructor reads the [Network] section of the defaults file beside the settings folder;
// Load, finding no settings file, saves those values.
TEST(ConnectionSettings, DefaultsFileGivesTheFirstValues)
{
    TempEnvironment env;
    ASSERT_TRUE(platform::WriteFileAtomically(env.root + "/home/.config/default_conf.txt",
                                              "[Network]\r\nnumber=#999\r\nuser=card@operator\r\n"
                                              "password=secret\r\nmode=1X\r\n"));
    CConnectionSettings settings;
    EXPECT_EQ(settings.phoneNumber, "#999");
    EXPECT_EQ(settings.userName, "card@operator");
    EXPECT_EQ(settings.password, "secret");
    EXPECT_EQ(settings.networkMode, "1X");
    ASSERT_TRUE(settings.Load());
    EXPECT_NE(FileText(SettingsFilePath()).find("phone=#999\r\nUserId=card@operator\r\nPassWord=secret\r\n"),
              std::string::npos);
}

TEST(ConnectionSettings, LoadTakesWhatTheFileHolds)
{
    TempEnvironment env;
    std::filesystem::create_directories(env.root + "/home/.config/Velmar_CDMA_1X");
    ASSERT_TRUE(platform::WriteFileAtomically(SettingsFilePath(), "[Setting]\r\n"
                                                                  "UserId=me\r\n"
                                                                  "DNS1=10.0.0.1\r\n"
                                                                  "DNSEnable=2\r\n"
                                                                  "Pap=1\r\n"
                                                                  "LastCall=123\r\n"));
    CConnectionSettings settings;
    ASSERT_TRUE(settings.Load());
    // Each field is read with an empty or zero fallback, so a missing key does not bring back a
    // default.
    EXPECT_EQ(settings.phoneNumber, ""); // a missing key is empty, not the default
    EXPECT_EQ(settings.userName, "me");
    EXPECT_EQ(settings.primaryDns, "10.0.0.1");
    // Any nonzero flag reads as true, so DNSEnable=2 counts.
    EXPECT_TRUE(settings.useDnsServers);
    EXPECT_TRUE(settings.requirePap);
    EXPECT_FALSE(settings.reconnectAutomatically); // missing: 0
    EXPECT_FALSE(settings.requireChap);

    // Saving keeps the keys other parts of the program keep in the file.
    settings.phoneNumber = "#777";
    ASSERT_TRUE(settings.Save());
    CConnectionSettings again;
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.phoneNumber, "#777");
    // LastCall is not one of Save's keys, yet it survives the save, so only the listed keys are
    // replaced.
    EXPECT_NE(FileText(SettingsFilePath()).find("LastCall=123\r\n"), std::string::npos);
}

TEST(ConnectionSettings, SavingTightensAWiderFileToOwnerOnlyInOneReplacement)
{
    TempEnvironment env;
    const std::string file = SettingsFilePath();
    // Written with mode 0644 so that the test can see Save narrow it.
    ASSERT_TRUE(platform::WriteFileAtomically(file, "[Setting]\r\nphone=#777\r\nLastCall=5\r\n", 0644));
    CConnectionSettings settings;
    ASSERT_TRUE(settings.Load());
    settings.password = "s3cret";
    ASSERT_TRUE(settings.Save());
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(FileText(file).find("PassWord=s3cret\r\n"), std::string::npos);
    EXPECT_NE(FileText(file).find("LastCall=5\r\n"), std::string::npos) << "other keys stay";
    // Nothing but the file itself in its folder: no temporary file left.
    size_t entries = 0;
    for ([[maybe_unused]] const auto &entry :
         std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
    // A value that would break the file's lines writes nothing at all.
    settings.userName = "two\r\nlines";
    settings.password = "changed";
    EXPECT_FALSE(settings.Save());
    EXPECT_NE(FileText(file).find("PassWord=s3cret\r\n"), std::string::npos);
}

TEST(ConnectionSettings, AFileSavedWithAByteOrderMarkReadsItsValuesAndKeepsTheMark)
{
    TempEnvironment env;
    ASSERT_TRUE(platform::WriteFileAtomically(SettingsFilePath(), "\xEF\xBB\xBF[Setting]\r\nphone=#888\r\nPap=1\r\n"));
    CConnectionSettings settings;
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.phoneNumber, "#888");
    EXPECT_TRUE(settings.requirePap);
    ASSERT_TRUE(settings.Save());
    const std::string text = FileText(SettingsFilePath());
    // The rfind from position 0 checks that the text starts with the mark and the section; the
    // search from offset 4 finds no second section header.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF[Setting]\r\nphone=#888\r\n", 0), 0u) << text;
    EXPECT_EQ(text.find("[Setting]", 4), std::string::npos) << "one section";
}

TEST(ConnectionSettings, AnUnreadableFileIsKeptAsideNotWrittenOver)
{
    TempEnvironment env;
    platform::TakeUserFileNotices();
    const std::string file = SettingsFilePath();
    // A directory at the file's path cannot be read as a file, so Load writes the defaults and one
    // notice tells that the old entry was moved aside.
    std::filesystem::create_directories(file + "/inside"); // cannot be read as a file
    CConnectionSettings settings;
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.phoneNumber, "#777"); // the defaults, written anew
    EXPECT_NE(FileText(file).find("phone=#777"), std::string::npos);
    const std::vector<platform::UserFileNotice> told = platform::TakeUserFileNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, platform::UserFileNotice::Kind::KeptAside);
    // The aside path holds the moved directory with its contents.
    EXPECT_TRUE(std::filesystem::is_directory(told[0].aside + "/inside"));
}

TEST(ConnectionSettings, AFailedSaveIsToldAndWrittenAgainWhenTheProgramEnds)
{
    TempEnvironment env;
    const std::string file = SettingsFilePath();
    CConnectionSettings settings;
    ASSERT_TRUE(settings.Load());
    // Notices from the first Load are taken away so that only the failing save's notice is counted
    // below.
    platform::TakeUserFileNotices();
    std::filesystem::remove(file);
    std::filesystem::create_directories(file + "/blocked");
    settings.phoneNumber = "#999";
    // The directory in the way makes Save fail; its values are kept for the save at exit.
    EXPECT_FALSE(settings.Save());
    const std::vector<platform::UserFileNotice> told = platform::TakeUserFileNotices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, platform::UserFileNotice::Kind::SaveFailed);
    // Removing the obstacle before SaveAllUserFiles lets the kept values be written, as the new
    // Load then shows.
    std::filesystem::remove_all(file);
    platform::SaveAllUserFiles();
    CConnectionSettings again;
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.phoneNumber, "#999");
    // The first run took the kept values, so a second run writes and tells nothing.
    platform::SaveAllUserFiles(); // nothing left to write
    EXPECT_TRUE(platform::TakeUserFileNotices().empty());
}

TEST(ConnectionSettings, ConnectAtStartupAddsAndRemovesTheRunEntry)
{
    TempEnvironment env;
    CConnectionSettings settings;
    ASSERT_TRUE(settings.Load());
    settings.connectAtStartup = true;
    ASSERT_TRUE(settings.Save());
    platform::RegistryKey run;
    ASSERT_TRUE(run.Open(platform::RegHive::CurrentUser, platform::Autostart::kRunKey));
    std::string value;
    ASSERT_TRUE(run.QueryString(kRunValueName, value));
    // The Run value holds the program path in quotes.
    EXPECT_EQ(value, "\"" + env.root + "/bin/CardDash\"");
    // An autostart .desktop file is written alongside the Run value and removed with it.
    EXPECT_TRUE(std::filesystem::exists(env.root + "/home/.config/autostart/Velmar-CDMA1X.desktop"));

    settings.connectAtStartup = false;
    ASSERT_TRUE(settings.Save());
    EXPECT_FALSE(run.QueryString(kRunValueName, value));
    EXPECT_FALSE(std::filesystem::exists(env.root + "/home/.config/autostart/Velmar-CDMA1X.desktop"));
}

TEST(ConnectionSettings, MtuValuesFromTheSystemKey)
{
    TempEnvironment env;
    EXPECT_EQ(CConnectionSettings().protocolMtu, 1500u);
    EXPECT_EQ(CConnectionSettings().tunnelMtu, 1400u);
    platform::RegistryKey key;
    ASSERT_TRUE(key.Create(platform::RegHive::LocalMachine, kMtuKey));
    // Opening the key succeeds but both QueryDword calls find nothing, so 1500 and 1400 stay.
    CConnectionSettings noValues; // the key without values keeps both defaults
    EXPECT_EQ(noValues.protocolMtu, 1500u);
    EXPECT_EQ(noValues.tunnelMtu, 1400u);
    ASSERT_TRUE(key.SetDword(kValueProtocolMtu, 1492));
    CConnectionSettings one;
    // Only the value that is present changes; the tunnel MTU keeps 1400.
    EXPECT_EQ(one.protocolMtu, 1492u);
    EXPECT_EQ(one.tunnelMtu, 1400u);
}

TEST(ConnectionSettings, UnwritableSettingsFolderKeepsTheDefaults)
{
    TempEnvironment env;
    // A file where the settings folder should be.
    ASSERT_TRUE(platform::WriteFileAtomically(env.root + "/home/.config/Velmar_CDMA_1X", "x"));
    CConnectionSettings settings;
    settings.phoneNumber = "changed";
    // Load returns true even when nothing could be read or written, and the in-memory value is
    // back at the default; only Save reports the failure.
    EXPECT_TRUE(settings.Load());
    EXPECT_EQ(settings.phoneNumber, "#777");
    EXPECT_FALSE(settings.Save());
}

TEST(SettingsPaths, UserDataFolderDependsOnTheSystemVersion)
{
    TempEnvironment env;
    struct Case {
        // Versions match on the major number for the documents folder: 5.0, 5.1 and 5.2 all go
        // there, while 6.0 and 4.10 use the folder beside the Windows folder.
        const char *version, *folder;
    } cases[] = {
        {"5.1", "/home/Documents/Velmarit/"}, {"5.0", "/home/Documents/Velmarit/"},
        {"5.2", "/home/Documents/Velmarit/"}, {"6.0", "/system/Velmarit/"},
        {"4.10", "/system/Velmarit/"},
    };
    for (const Case &c : cases) {
        // Setting CARDDASH_OSVERSION changes the version that UserDataFolder sees, one case after
        // another in the same environment.
        env.Set("CARDDASH_OSVERSION", c.version);
        EXPECT_EQ(UserDataFolder(), env.root + c.folder) << c.version;
        EXPECT_TRUE(std::filesystem::is_directory(env.root + c.folder)) << c.version;
    }
}
