// Test helpers that run part of a test in a child process: as another user
// (the suite runs as root, which may read every file), or in a private
// mount namespace with a small tmpfs (a disk that fills up). The child's
// test failures count: the parent fails the test when the child failed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform_testing {

enum class ChildRun {
    Passed,
    Failed,
    NotPermitted, // the child could not be set up (the test is skipped)
};

// Runs setUp and then body in a forked child; a setUp that fails (false)
// gives NotPermitted. The child must not need the parent's threads.
inline ChildRun RunInChild(const std::function<bool()> &setUp, const std::function<void()> &body)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return ChildRun::Failed;
    if (child == 0) {
        if (!setUp()) _exit(77);
        body();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return ChildRun::NotPermitted;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildRun::Passed : ChildRun::Failed;
}

// body as the user and group given (without supplementary groups).
inline ChildRun RunAsUser(uid_t uid, gid_t gid, const std::function<void()> &body)
{
    return RunInChild([&] { return setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0; }, body);
}

// body with a tmpfs of the given size mounted at a fresh folder, in a
// private mount namespace of the child (needs root, or user namespaces).
inline ChildRun RunWithSmallDisk(size_t bytes, const std::function<void(const std::string &mountPoint)> &body)
{
    std::string folder = (std::filesystem::temp_directory_path() / "velmarit-diskXXXXXX").string();
    if (!mkdtemp(folder.data())) return ChildRun::Failed;
    const ChildRun run = RunInChild(
        [&] {
            const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
            return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        },
        [&] { body(folder); });
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return run;
}

// Fails the test when the child failed, skips it when the child could not
// be set up.
#define EXPECT_CHILD_RUN(run, why)                                                                                     \
    do {                                                                                                               \
        const ::platform_testing::ChildRun childRun = (run);                                                           \
        if (childRun == ::platform_testing::ChildRun::NotPermitted) GTEST_SKIP() << why;                               \
        EXPECT_EQ(childRun, ::platform_testing::ChildRun::Passed);                                                     \
    } while (false)

} // namespace platform_testing
