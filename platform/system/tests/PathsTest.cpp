// Paths, operating-system version and locale formats: all read from the
// environment, so that tests and users can move them.
#include "platform/Paths.h"
#include "platform/Locale.h"
#include "platform/OsVersion.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace platform;
using platform_testing::TempEnvironment;

// TempEnvironment points the variables at folders under env.root, so each path is env.root plus a
// fixed suffix. Of these, only ProgramFolder ends in a slash.
TEST(Paths, FoldersFollowTheEnvironment)
{
    TempEnvironment env;
    EXPECT_EQ(Paths::AppDataFolder(), env.root + "/home/.config");
    EXPECT_EQ(Paths::DocumentsFolder(), env.root + "/home/Documents");
    EXPECT_EQ(Paths::ProfileFolder(), env.root + "/home");
    EXPECT_EQ(Paths::WindowsFolder(), env.root + "/system/Windows");
    EXPECT_EQ(Paths::SystemFolder(), env.root + "/system/Windows/system32");
    EXPECT_EQ(Paths::DriveRoot(), env.root + "/system");
    EXPECT_EQ(Paths::RuntimeFolder(), env.root + "/run/velmarit");
    EXPECT_EQ(Paths::ProgramFolder(), env.root + "/bin/");
}

// An unset XDG_CONFIG_HOME and a relative XDG_DOCUMENTS_DIR both fall back under home.
TEST(Paths, FallbacksWhenVariablesAreMissingOrRelative)
{
    TempEnvironment env;
    env.Unset("XDG_CONFIG_HOME");
    env.Set("XDG_DOCUMENTS_DIR", "relative/docs"); // not absolute: ignored
    env.Unset("CARDDASH_SYSTEM_ROOT");
    env.Unset("XDG_RUNTIME_DIR");
    EXPECT_EQ(Paths::AppDataFolder(), env.root + "/home/.config");
    EXPECT_EQ(Paths::DocumentsFolder(), env.root + "/home/Documents");
    // Without CARDDASH_SYSTEM_ROOT the system root sits under home's .local/state, with
    // XDG_STATE_HOME set or not.
    EXPECT_EQ(Paths::SystemRoot(), env.root + "/home/.local/state/velmarit-system");
    env.Unset("XDG_STATE_HOME");
    EXPECT_EQ(Paths::SystemRoot(), env.root + "/home/.local/state/velmarit-system");
    // Without XDG_RUNTIME_DIR the runtime folder is under /tmp, named by the numeric user id.
    EXPECT_EQ(Paths::RuntimeFolder(), "/tmp/velmarit-" + std::to_string(getuid()));
}

// Runs against the real executable, outside any temporary environment.
TEST(Paths, RealProgramFolderIsTheExecutablesFolder)
{
    std::string folder = Paths::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(Paths::ProgramPath()));
    EXPECT_EQ(std::filesystem::path(Paths::ProgramPath()).parent_path().string() + "/", folder);
}

TEST(Paths, ResolveTurnsWindowsRelativePathsIntoFolders)
{
    // Backslashes become slashes, each .. drops one folder of the base, and a trailing separator
    // stays.
    EXPECT_EQ(Paths::Resolve("/opt/app/bin/", "..\\Localize\\resource\\"), "/opt/app/Localize/resource/");
    EXPECT_EQ(Paths::Resolve("/opt/app/bin/", "..\\music\\ring.wav"), "/opt/app/music/ring.wav");
    // A leading backslash does not make the part absolute. It is joined to a base that has no
    // trailing slash.
    EXPECT_EQ(Paths::Resolve("/opt/Windows", "\\..\\Velmarit"), "/opt/Velmarit");
}

TEST(OsVersion, DefaultIsXpAndTheVariableOverridesIt)
{
    TempEnvironment env;
    struct Case {
        const char *value;
        int major, minor;
        bool nt;
    } cases[] = {
        {nullptr, 5, 1, true},  {"6.0", 6, 0, true},    {"5.0", 5, 0, true}, {"5.2", 5, 2, true},
        {"4.10", 4, 10, false}, {"4.90", 4, 90, false}, {"4.0", 4, 0, true}, {"garbage", 5, 1, true},
    };
    for (const Case &c : cases) {
        if (c.value)
            env.Set("CARDDASH_OSVERSION", c.value);
        else
            env.Unset("CARDDASH_OSVERSION");
        OsVersion version = GetOsVersion();
        EXPECT_EQ(version.major, c.major) << (c.value ? c.value : "unset");
        EXPECT_EQ(version.minor, c.minor) << (c.value ? c.value : "unset");
        EXPECT_EQ(version.ntPlatform, c.nt) << (c.value ? c.value : "unset");
    }
}

TEST(Locale, LanguageAndDefaultFormats)
{
    TempEnvironment env;
    std::tm morning{};
    // tm_year counts from 1900 and tm_mon from 0, so morning is 2008-05-06 09:05:03.
    morning.tm_year = 108;
    morning.tm_mon = 4;
    morning.tm_mday = 6;
    morning.tm_hour = 9;
    morning.tm_min = 5;
    morning.tm_sec = 3;
    std::tm evening = morning;
    evening.tm_hour = 21;

    env.Set("LANG", "zh_CN.UTF-8");
    EXPECT_EQ(UserDefaultUILanguage(), kLangChineseSimplified);
    // The Chinese short date has no leading zeros, and its time of day runs on 24 hours.
    EXPECT_EQ(FormatShortDate(morning, kLangChineseSimplified), "2008-5-6");
    EXPECT_EQ(FormatTimeOfDay(evening, kLangChineseSimplified), "21:05:03");

    env.Set("LANG", "en_US.UTF-8");
    EXPECT_EQ(UserDefaultUILanguage(), kLangEnglishUS);
    EXPECT_EQ(FormatShortDate(morning, kLangEnglishUS), "5/6/2008");
    // The US time drops the hour's leading zero and adds AM or PM, so hour 21 reads 9 PM.
    EXPECT_EQ(FormatTimeOfDay(morning, kLangEnglishUS), "9:05:03 AM");
    EXPECT_EQ(FormatTimeOfDay(evening, kLangEnglishUS), "9:05:03 PM");

    // The same setting as the texts': a chosen language, then the locale's
    // message language before LANG.
    env.Set("CARDDASH_LANG", "zh");
    EXPECT_EQ(UserDefaultUILanguage(), kLangChineseSimplified);
    EXPECT_EQ(SystemDefaultLanguage(), kLangChineseSimplified);
    env.Unset("CARDDASH_LANG");
    env.Set("LC_MESSAGES", "zh_TW.UTF-8");
    // LANG is still en_US here, so LC_MESSAGES outranks it. zh_TW still maps to simplified
    // Chinese.
    EXPECT_EQ(UserDefaultUILanguage(), kLangChineseSimplified);
    env.Set("LC_ALL", "C.UTF-8");
    // LC_ALL outranks LC_MESSAGES, and a C locale gives US English.
    EXPECT_EQ(UserDefaultUILanguage(), kLangEnglishUS);
}
