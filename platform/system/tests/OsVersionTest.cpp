// The system version the programs see and its code.
#include "platform/OsVersion.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

using namespace platform;
using platform_testing::TempEnvironment;

TEST(OsVersion, CodeOfEachVersion)
{
    TempEnvironment env;
    struct Case {
        const char *version;
        int code;
    } cases[] = {
        {"4.10", 1}, {"4.90", 2}, {"5.0", 3}, {"5.1", 4}, {"5.2", 5},
        {"6.0", 6},  {"6.1", 6},  {"4.0", 0}, {"3.51", 0}, {"7.0", 0},
    };
    for (const Case &c : cases) {
        env.Set("CARDDASH_OSVERSION", c.version);
        // 6.0 and 6.1 share code 6, while every other version that has a code gets its own. 4.0,
        // 3.51 and 7.0 get 0.
        EXPECT_EQ(GetOsCode(), c.code) << c.version;
    }
    env.Unset("CARDDASH_OSVERSION");
    EXPECT_EQ(GetOsCode(), kOsCodeXp) << "Windows XP unless the environment says otherwise";
}
