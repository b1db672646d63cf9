// The DNS script the pppd hooks run (velmarit-dns), against a scratch root
// with stand-ins for resolvconf, resolvectl and systemctl: the resolver file
// keeps its other lines and comes back exactly at ip-down and at boot (and
// only while it still holds what the script wrote), a link or a file that
// never ended is put back first, resolvconf and systemd-resolved get the
// servers instead when they serve, and nothing of a hostile ipparam but
// checked addresses is ever used.
#include "platform/FileUtil.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sys/wait.h>

using platform_testing::TempEnvironment;
namespace fs = std::filesystem;

namespace {

constexpr const char *kOriginal = "# the machine's own\nsearch lan\nnameserver 192.168.1.1\noptions edns0\n";

struct DnsFixture : ::testing::Test {
    TempEnvironment env;
    std::string root = env.root + "/rootfs";
    std::string fakes = env.root + "/fakebin";
    std::string calls = env.root + "/calls";

    void SetUp() override
    {
        fs::create_directories(root + "/etc/ppp");
        fs::create_directories(fakes);
        ASSERT_TRUE(platform::WriteFileAtomically(root + "/etc/resolv.conf", kOriginal, 0644));
    }

    // A stand-in program that records its arguments (and its input).
    void Fake(const std::string &name, int exitCode = 0)
    {
        ASSERT_TRUE(platform::WriteFileAtomically(fakes + "/" + name,
                                                  "#!/bin/sh\necho \"" + name + " $*\" >> '" + calls +
                                                      "'\n[ -t 0 ] || [ \"$1\" != -a ] || cat >> '" + calls +
                                                      "'\nexit " + std::to_string(exitCode) + "\n",
                                                  0755));
    }

    // Runs the script as pppd's hooks do: action, the administrator's
    // servers, then pppd's six arguments.
    int Run(const std::string &action, const std::string &ipparam, const std::string &servers = "",
            const std::string &environment = "", const std::string &iface = "ppp0")
    {
        const std::string command = "env PATH='" + fakes + ":/usr/bin:/bin' " + environment + " sh '" +
                                    DNS_SCRIPT + "' --root '" + root + "' " + action + " '" + servers + "' '" +
                                    iface + "' /dev/velmarit-modem 230400 10.64.0.7 10.64.64.64 '" + ipparam + "'";
        return WEXITSTATUS(std::system(command.c_str()));
    }
    int Restore()
    {
        const std::string command = "env PATH='" + fakes + ":/usr/bin:/bin' sh '" + std::string(DNS_SCRIPT) +
                                    "' --root '" + root + "' restore";
        return WEXITSTATUS(std::system(command.c_str()));
    }
    std::string Read(const std::string &path)
    {
        std::string text;
        platform::ReadWholeFile(path, text);
        return text;
    }
    std::string Resolv() { return Read(root + "/etc/resolv.conf"); }
    std::vector<std::string> Saved()
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(root + "/etc/ppp"))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

const std::string kWithServers =
    "nameserver 61.139.2.69\nnameserver 8.8.8.8\n# the machine's own\nsearch lan\noptions edns0\n";

} // namespace

TEST_F(DnsFixture, ServersGoIntoTheResolverFileAndComeBackOutAtIpDown)
{
    ASSERT_EQ(Run("up", "velmarit dns 61.139.2.69 8.8.8.8"), 0);
    EXPECT_EQ(Resolv(), kWithServers);
    // The machine's file is kept in /etc/ppp until ip-down, beside what was written.
    EXPECT_EQ(Read(root + "/etc/ppp/velmarit-resolv.ppp0.backup"), kOriginal);
    EXPECT_EQ(Read(root + "/etc/ppp/velmarit-resolv.ppp0.ours"), kWithServers);
    ASSERT_EQ(Run("down", "velmarit dns 61.139.2.69 8.8.8.8"), 0);
    EXPECT_EQ(Resolv(), kOriginal);
    EXPECT_TRUE(Saved().empty());
    // A symbolic link (NetworkManager's, resolved's) stays one: its file changes.
    fs::create_directories(root + "/run/NetworkManager");
    ASSERT_TRUE(platform::WriteFileAtomically(root + "/run/NetworkManager/resolv.conf", kOriginal, 0644));
    fs::remove(root + "/etc/resolv.conf");
    fs::create_symlink("../run/NetworkManager/resolv.conf", root + "/etc/resolv.conf");
    ASSERT_EQ(Run("up", "velmarit dns 61.139.2.69 8.8.8.8"), 0);
    EXPECT_TRUE(fs::is_symlink(root + "/etc/resolv.conf"));
    EXPECT_EQ(Read(root + "/run/NetworkManager/resolv.conf"), kWithServers);
    ASSERT_EQ(Run("down", "velmarit"), 0);
    EXPECT_EQ(Read(root + "/run/NetworkManager/resolv.conf"), kOriginal);
}

TEST_F(DnsFixture, AConnectionThatNeverEndedIsPutBackAtBootOrAtTheNextConnection)
{
    struct Case {
        const char *name;
        std::function<void()> meanwhile; // after the crash, before the restore
        std::function<void()> restore;
        std::string expected;
    } cases[] = {
        {"restored at boot", [] {}, [&] { ASSERT_EQ(Restore(), 0); }, kOriginal},
        {"someone rewrote it since: theirs stays",
         [&] { ASSERT_TRUE(platform::WriteFileAtomically(root + "/etc/resolv.conf", "nameserver 9.9.9.9\n", 0644)); },
         [&] { ASSERT_EQ(Restore(), 0); }, "nameserver 9.9.9.9\n"},
        {"the next connection's ip-down restores the first original",
         [] {},
         [&] {
             ASSERT_EQ(Run("up", "velmarit dns 1.1.1.1"), 0);
             EXPECT_EQ(Resolv(), "nameserver 1.1.1.1\n# the machine's own\nsearch lan\noptions edns0\n");
             ASSERT_EQ(Run("down", "velmarit dns 1.1.1.1"), 0);
         },
         kOriginal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platform::WriteFileAtomically(root + "/etc/resolv.conf", kOriginal, 0644));
        ASSERT_EQ(Run("up", "velmarit dns 61.139.2.69 8.8.8.8"), 0); // then the machine stops
        c.meanwhile();
        c.restore();
        EXPECT_EQ(Resolv(), c.expected);
        EXPECT_TRUE(Saved().empty());
    }
}

TEST_F(DnsFixture, OnlyCheckedAddressesOfOurOwnConnectionsAreUsed)
{
    const std::string marker = env.root + "/ran";
    struct Case {
        const char *name;
        std::string ipparam;
        std::string servers; // the administrator's
        std::string iface;
        std::string first; // the resolver file's first line afterwards
    } cases[] = {
        {"another connection", "provider", "", "ppp0", "# the machine's own"},
        {"no ipparam", "", "61.139.2.69", "ppp0", "# the machine's own"},
        {"the peer's servers", "velmarit dns peer", "61.139.2.69", "ppp0", "# the machine's own"},
        {"the administrator's servers", "velmarit", "61.139.2.69", "ppp0", "nameserver 61.139.2.69"},
        {"no servers anywhere", "velmarit", "", "ppp0", "# the machine's own"},
        {"an interface name that is a path", "velmarit dns 1.2.3.4", "", "../../x", "# the machine's own"},
        {"shell text and bad addresses",
         "velmarit dns 1.2.3.4;touch " + marker + " $(touch " + marker + ") `touch " + marker +
             "` 300.1.1.1 1.2.3 * ../etc 5.6.7.8 9.9.9.9 8.8.4.4",
         "", "ppp0", "nameserver 5.6.7.8"},
        // No resolver answers at "this network", broadcast or multicast; a
        // local cache on the loopback does.
        {"addresses no resolver answers at", "velmarit dns 0.0.0.0 255.255.255.255 224.0.0.251 239.1.1.1 127.0.0.53",
         "", "ppp0", "nameserver 127.0.0.53"},
        {"the administrator's unusable server", "velmarit", "0.0.0.0 240.0.0.1 10.0.0.1", "ppp0",
         "nameserver 10.0.0.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platform::WriteFileAtomically(root + "/etc/resolv.conf", kOriginal, 0644));
        EXPECT_EQ(Run("up", c.ipparam, c.servers, "", c.iface), 0);
        const std::string resolv = Resolv();
        EXPECT_EQ(resolv.substr(0, resolv.find('\n')), c.first);
        EXPECT_EQ(resolv.find("1.2.3.4"), std::string::npos);
        EXPECT_EQ(resolv.find("8.8.4.4"), std::string::npos); // two servers at most
        for (const char *unusable : {"0.0.0.0", "255.255.255.255", "224.0.0.251", "239.1.1.1", "240.0.0.1"})
            EXPECT_EQ(resolv.find(unusable), std::string::npos) << unusable;
        EXPECT_FALSE(fs::exists(marker));
        Run("down", c.ipparam, c.servers, "", c.iface);
        EXPECT_EQ(Resolv(), kOriginal);
    }
}

TEST_F(DnsFixture, ResolvconfAndSystemdResolvedGetTheServersInstead)
{
    // resolvconf, when installed, takes a record of the interface.
    Fake("resolvconf");
    ASSERT_EQ(Run("up", "velmarit dns 61.139.2.69"), 0);
    ASSERT_EQ(Run("down", "velmarit dns 61.139.2.69"), 0);
    EXPECT_EQ(Read(calls), "resolvconf -a ppp0.velmarit\nnameserver 61.139.2.69\nresolvconf -d ppp0.velmarit\n");
    EXPECT_EQ(Resolv(), kOriginal);
    fs::remove(fakes + "/resolvconf");
    fs::remove(calls);

    // systemd-resolved, when it runs, takes the link's servers; it also
    // hears of the peer's, which nobody else tells it of.
    fs::create_directories(root + "/run/systemd/system");
    Fake("systemctl");
    Fake("resolvectl");
    ASSERT_EQ(Run("up", "velmarit dns 61.139.2.69 8.8.8.8"), 0);
    ASSERT_EQ(Run("up", "velmarit dns peer", "", "USEPEERDNS=1 DNS1=10.11.12.13 DNS2='1;x'"), 0);
    ASSERT_EQ(Run("down", "velmarit dns peer"), 0);
    EXPECT_EQ(Read(calls), "systemctl is-active --quiet systemd-resolved.service\n"
                           "resolvectl dns ppp0 61.139.2.69 8.8.8.8\nresolvectl domain ppp0 ~.\n"
                           "systemctl is-active --quiet systemd-resolved.service\n"
                           "resolvectl dns ppp0 10.11.12.13\nresolvectl domain ppp0 ~.\n"
                           "systemctl is-active --quiet systemd-resolved.service\n"
                           "resolvectl revert ppp0\n");
    EXPECT_EQ(Resolv(), kOriginal);
}
