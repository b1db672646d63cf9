// The run-time library loader: the mapping of the programs' library names to
// shared objects, and loading, resolving and freeing a real shared object.
#include "platform/LibraryLoader.h"
#include "platform/Paths.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>
#include <filesystem>

using platform::Library;
using platform::SharedLibraryPath;

TEST(LibraryLoader, MapsLibraryNamesToSharedObjectsInTheSameFolder)
{
    struct Case {
        const char *given;
        const char *expected;
    };
    const Case cases[] = {
        {"/opt/suite/bin/DevService.dll", "/opt/suite/bin/libDevService.so"},
        {"/opt/suite/bin/Relayer.DLL", "/opt/suite/bin/libRelayer.so"},
        {"C:\\Suite\\Relayer.dll", "C:/Suite/libRelayer.so"},
        {"Relayer.dll", "libRelayer.so"},
        {"/opt/suite/bin/ProgressPane", "/opt/suite/bin/libProgressPane.so"},
        {"/opt/suite/bin/libDevService.so", "/opt/suite/bin/libDevService.so"},
        {"/usr/lib/libm.so.6", "/usr/lib/libm.so.6"},
        {"/opt/v1.so.dir/Sound.Kit.dll", "/opt/v1.so.dir/libSound.Kit.so"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SharedLibraryPath(c.given), c.expected) << c.given;
}

// A real shared object under a program's library name: a copy of the C
// maths library as "<program folder>/libMaths.so", asked for as "Maths.dll".
TEST(LibraryLoader, LoadsFromTheProgramFolderResolvesExportsAndFrees)
{
    platform_testing::TempEnvironment env;
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void *>(static_cast<double (*)(double)>(&::cos)), &info), 0);
    const std::string folder = platform::Paths::ProgramFolder();
    std::filesystem::copy_file(info.dli_fname, folder + "libMaths.so");

    Library library;
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.Symbol("cos"), nullptr);
    ASSERT_TRUE(library.Load(folder + "Maths.dll")) << library.LastError();
    auto cosine = library.Export<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(library.Symbol("NoSuchExport"), nullptr);

    Library moved(std::move(library));
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_TRUE(moved.IsLoaded());
    moved.Free();
    EXPECT_FALSE(moved.IsLoaded());
    EXPECT_EQ(moved.Symbol("cos"), nullptr);
    moved.Free(); // twice is harmless
}

TEST(LibraryLoader, MissingLibraryFailsWithAReason)
{
    platform_testing::TempEnvironment env;
    Library library;
    EXPECT_FALSE(library.Load(platform::Paths::ProgramFolder() + "Relayer.dll"));
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_NE(library.LastError().find("libRelayer.so"), std::string::npos) << library.LastError();
    EXPECT_EQ(library.Symbol("CreateDMService"), nullptr);
}
