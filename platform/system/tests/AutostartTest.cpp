// The start-at-login entry: the Run value and its XDG autostart mirror.
#include "platform/Autostart.h"
#include "platform/FileUtil.h"
#include "platform/Registry.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;
using platform_testing::TempEnvironment;

// Set with true writes the Run value, the program path in double quotes, and a desktop file under
// the temporary home's .config/autostart. Set with false removes both, and IsSet turns false.
TEST(Autostart, RunValueAndDesktopFileComeAndGoTogether)
{
    TempEnvironment env;
    const std::string program = env.root + "/bin/CardDash";
    ASSERT_TRUE(Autostart::Set("Velmar-CDMA1X", program, true));
    RegistryKey run;
    ASSERT_TRUE(run.Open(RegHive::CurrentUser, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"));
    std::string value;
    ASSERT_TRUE(run.QueryString("Velmar-CDMA1X", value));
    EXPECT_EQ(value, "\"" + program + "\"");
    EXPECT_TRUE(Autostart::IsSet("Velmar-CDMA1X"));
    const std::string desktop = env.root + "/home/.config/autostart/Velmar-CDMA1X.desktop";
    EXPECT_EQ(Autostart::DesktopFilePath("Velmar-CDMA1X"), desktop);
    std::string content;
    ASSERT_TRUE(ReadWholeFile(desktop, content));
    EXPECT_NE(content.find("Exec=\"" + program + "\"\n"), std::string::npos) << content;
    EXPECT_NE(content.find("Type=Application\n"), std::string::npos);

    // run stays open across the removal, and QueryString on that same key must already miss the
    // value.
    ASSERT_TRUE(Autostart::Set("Velmar-CDMA1X", program, false));
    EXPECT_FALSE(run.QueryString("Velmar-CDMA1X", value));
    EXPECT_FALSE(Autostart::IsSet("Velmar-CDMA1X"));
    EXPECT_FALSE(std::filesystem::exists(desktop));
    // Removing what is not there is fine.
    EXPECT_TRUE(Autostart::Set("Velmar-CDMA1X", program, false));
}

// In the file, a $, a backtick or a double quote in the path gets two backslashes before it, a
// backslash becomes four, and % is doubled. The C++ literals double each backslash once more.
TEST(Autostart, ExecKeyQuotesAwkwardPaths)
{
    struct Case {
        const char *path, *exec;
    } cases[] = {
        {"/opt/velmar/CardDash", "Exec=\"/opt/velmar/CardDash\"\n"},
        {"/opt/my apps/CardDash", "Exec=\"/opt/my apps/CardDash\"\n"},
        {"/opt/$HOME/100%/Card\"Dash", "Exec=\"/opt/\\\\$HOME/100%%/Card\\\\\"Dash\"\n"},
        {"/opt/back\\slash/`x`", "Exec=\"/opt/back\\\\\\\\slash/\\\\`x\\\\`\"\n"},
    };
    for (const Case &c : cases) {
        std::string content = Autostart::DesktopFileContent("Velmar-CDMA1X", c.path);
        EXPECT_NE(content.find(c.exec), std::string::npos) << c.path << "\n" << content;
    }
}

// The registry needs .config/velmarit to be a folder, so with a plain file there Set fails and
// must not leave a desktop file behind.
TEST(Autostart, NothingChangesWhenTheRunKeyCannotBeCreated)
{
    TempEnvironment env;
    // The user hive's folder is a file: the hive cannot be written.
    ASSERT_TRUE(WriteFileAtomically(env.root + "/home/.config/velmarit", "not a folder"));
    EXPECT_FALSE(Autostart::Set("Velmar-CDMA1X", "/opt/CardDash", true));
    EXPECT_FALSE(std::filesystem::exists(Autostart::DesktopFilePath("Velmar-CDMA1X")));
    // With the hive still blocked, a path with a newline fails as well.
    EXPECT_FALSE(Autostart::Set("Velmar-CDMA1X", "/opt/new\nline", true));
}
