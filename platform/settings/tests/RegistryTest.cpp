// The registry store: values of each type, keys and their volatility,
// the hive file format, damaged files and several processes at once.
#include "platform/Registry.h"
#include "platform/FileUtil.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using platform_testing::TempEnvironment;

namespace {

// Shared by two tests; its mixed case lets reopening in other spellings prove that lookup ignores
// case.
const char *const kConfigKey = "Software\\CDMA_1X\\CardDash\\CDMA1XCONF";

std::string FileText(const std::string &path)
{
    std::string text;
    ReadWholeFile(path, text);
    return text;
}

} // namespace

// Sets one value of each type, then reads them through a second handle opened in another case, so
// every value makes the trip through the hive file text and back.
TEST(Registry, ValuesOfEachTypeSurviveReopening)
{
    TempEnvironment env;
    RegistryKey key;
    bool created = false;
    ASSERT_TRUE(key.Create(RegHive::LocalMachine, kConfigKey, false, &created));
    EXPECT_TRUE(created);
    // The text holds a quote, a backslash, a control byte and bytes above 0x7F, covering escaping
    // as well as bytes that must pass through unchanged.
    ASSERT_TRUE(key.SetString("ZFNM", "China \"Telecom\"\\\x01\xD6\xD0"));
    // A DWORD with its top bit set checks the byte order in both directions.
    ASSERT_TRUE(key.SetDword("EnableLog", 0xA0000001u));
    ASSERT_TRUE(key.SetBinary("Blob", std::string("\x00\xFF\x10", 3)));

    RegistryKey again;
    ASSERT_TRUE(again.Open(RegHive::LocalMachine, "software\\cdma_1x\\CARDDASH\\cdma1xconf"));
    std::string text;
    uint32_t number = 0;
    std::string blob;
    EXPECT_TRUE(again.QueryString("zfnm", text));
    EXPECT_EQ(text, "China \"Telecom\"\\\x01\xD6\xD0");
    EXPECT_TRUE(again.QueryDword("EnableLog", number));
    EXPECT_EQ(number, 0xA0000001u);
    EXPECT_TRUE(again.QueryBinary("Blob", blob));
    EXPECT_EQ(blob, std::string("\x00\xFF\x10", 3));
    // Typed queries refuse other types; missing values are missing.
    EXPECT_FALSE(again.QueryDword("ZFNM", number));
    EXPECT_FALSE(again.QueryString("EnableLog", text));
    EXPECT_FALSE(again.QueryString("NoSuchValue", text));

    // Created again: the same key, not a new one, and its spelling is kept.
    ASSERT_TRUE(
        key.Create(RegHive::LocalMachine, "SOFTWARE\\cdma_1x\\CardDash\\CDMA1XCONF", false, &created));
    // Creating an existing key in another spelling reports nothing new, and the parent listing
    // below still shows the first spelling.
    EXPECT_FALSE(created);
    RegistryKey parent;
    ASSERT_TRUE(parent.Open(RegHive::LocalMachine, "Software\\CDMA_1X"));
    EXPECT_EQ(parent.SubKeyNames(), std::vector<std::string>{"CardDash"});

    // The hive is readable text.
    std::string file = FileText(RegistryKey::HiveFile(RegHive::LocalMachine));
    // These checks pin the text form: lowercase hex digits, eight-digit dwords, comma-separated
    // bytes and backslash escapes inside quotes.
    EXPECT_NE(file.find("[Software\\CDMA_1X\\CardDash\\CDMA1XCONF]\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\"EnableLog\"=dword:a0000001\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\"Blob\"=hex:00,ff,10\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\"ZFNM\"=\"China \\\"Telecom\\\"\\\\\\x01\xD6\xD0\"\n"), std::string::npos) << file;
}

// Changes only the user hive; the machine hive file must not appear, which shows each hive writes
// only its own files.
TEST(Registry, HivesAreSeparateFiles)
{
    TempEnvironment env;
    RegistryKey user;
    ASSERT_TRUE(user.Create(RegHive::CurrentUser, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"));
    ASSERT_TRUE(user.SetString("Velmar-CDMA1X", "\"/x\""));
    RegistryKey machine;
    EXPECT_FALSE(machine.Open(RegHive::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"));
    // Both hive files sit below env.root in this test setup.
    EXPECT_EQ(RegistryKey::HiveFile(RegHive::CurrentUser), env.root + "/home/.config/velmarit/user.reg");
    EXPECT_EQ(RegistryKey::HiveFile(RegHive::LocalMachine), env.root + "/system/registry/machine.reg");
    EXPECT_TRUE(std::filesystem::exists(RegistryKey::HiveFile(RegHive::CurrentUser)));
    EXPECT_FALSE(std::filesystem::exists(RegistryKey::HiveFile(RegHive::LocalMachine)));
}

// Covers unopened handles, replacing a value named in another case, value order, and which keys
// DeleteKey refuses.
TEST(Registry, EnumerationDeletionAndMissingKeys)
{
    TempEnvironment env;
    RegistryKey missing;
    EXPECT_FALSE(missing.Open(RegHive::LocalMachine, "Software\\Nothing"));
    EXPECT_FALSE(missing.SetString("a", "b")); // never opened

    RegistryKey key;
    ASSERT_TRUE(key.Create(RegHive::LocalMachine, "A\\B"));
    ASSERT_TRUE(key.SetString("first", "1"));
    ASSERT_TRUE(key.SetDword("second", 2));
    // The stored name keeps its first spelling while the data becomes "one", as EnumValue shows
    // next.
    ASSERT_TRUE(key.SetString("FIRST", "one")); // same value, replaced in place
    RegValue value;
    ASSERT_TRUE(key.EnumValue(0, value));
    EXPECT_EQ(value.name, "first");
    EXPECT_EQ(value.data, "one");
    ASSERT_TRUE(key.EnumValue(1, value));
    EXPECT_EQ(value.name, "second");
    EXPECT_FALSE(key.EnumValue(2, value));

    EXPECT_TRUE(key.DeleteValue("First"));
    // The second delete fails because the value is already gone; the name matched without case.
    EXPECT_FALSE(key.DeleteValue("first"));
    ASSERT_TRUE(key.EnumValue(0, value));
    EXPECT_EQ(value.name, "second");

    // DeleteKey refuses a key with a subkey, the root and a missing key; once the leaf is gone,
    // its parent can go too.
    EXPECT_FALSE(RegistryKey::DeleteKey(RegHive::LocalMachine, "A")); // has a subkey
    EXPECT_FALSE(RegistryKey::DeleteKey(RegHive::LocalMachine, ""));  // the root
    EXPECT_FALSE(RegistryKey::DeleteKey(RegHive::LocalMachine, "A\\C"));
    EXPECT_TRUE(RegistryKey::DeleteKey(RegHive::LocalMachine, "a\\b"));
    // Every change looks the key up again, so a handle to a deleted key fails to write.
    EXPECT_FALSE(key.SetString("x", "y")); // the key is gone
    EXPECT_FALSE(key.Open(RegHive::LocalMachine, "A\\B"));
    EXPECT_TRUE(RegistryKey::DeleteKey(RegHive::LocalMachine, "A"));
}

// Volatile keys go to the runtime folder file and vanish when it is removed, and a persistent key
// cannot be created below a volatile one.
TEST(Registry, VolatileKeysLiveInTheRuntimeFolder)
{
    TempEnvironment env;
    RegistryKey mux;
    // The new middle key is created volatile too, while the top-level key stays persistent, as the
    // checks after the restart show.
    ASSERT_TRUE(mux.Create(RegHive::LocalMachine, "SOFTWARE\\Velmarit\\SerMuxDrv", true));
    ASSERT_TRUE(mux.SetString("PhysicalPort", "ttyUSB0"));
    RegistryKey config;
    ASSERT_TRUE(config.Create(RegHive::LocalMachine, "SOFTWARE\\Other")); // under a persistent parent
    ASSERT_TRUE(config.SetDword("kept", 1));

    // Created volatile with its new parent: nothing of it is in the hive file.
    EXPECT_EQ(FileText(RegistryKey::HiveFile(RegHive::LocalMachine)).find("SerMuxDrv"), std::string::npos);
    EXPECT_NE(FileText(RegistryKey::VolatileHiveFile(RegHive::LocalMachine)).find("PhysicalPort"),
              std::string::npos);
    // A persistent key cannot be created below a volatile one; a volatile one can.
    RegistryKey child;
    // Refused because the nearest existing ancestor is volatile; the same path succeeds when asked
    // for as volatile.
    EXPECT_FALSE(child.Create(RegHive::LocalMachine, "SOFTWARE\\Velmarit\\SerMuxDrv\\Child"));
    EXPECT_TRUE(child.Create(RegHive::LocalMachine, "SOFTWARE\\Velmarit\\SerMuxDrv\\Child", true));

    // A restart empties the runtime folder.
    std::filesystem::remove_all(env.root + "/run");
    RegistryKey after;
    // Both keys created together as volatile are gone; the top-level key and the persistent
    // sibling remain, read from the hive file.
    EXPECT_FALSE(after.Open(RegHive::LocalMachine, "SOFTWARE\\Velmarit\\SerMuxDrv"));
    EXPECT_FALSE(after.Open(RegHive::LocalMachine, "SOFTWARE\\Velmarit"));
    EXPECT_TRUE(after.Open(RegHive::LocalMachine, "SOFTWARE")); // top-level keys persist
    ASSERT_TRUE(after.Open(RegHive::LocalMachine, "SOFTWARE\\Other"));
    uint32_t kept = 0;
    EXPECT_TRUE(after.QueryDword("kept", kept));
}

// Each content is written as the machine hive: text without the magic first line reads as empty, a
// bad line is skipped on its own, and a new key can still be written afterwards.
TEST(Registry, DamagedFilesReadAsEmptyOrKeepTheirGoodLines)
{
    TempEnvironment env;
    // keyExists and valueExists give the expected results of opening K and then reading its value
    // v.
    struct Case {
        const char *name;
        std::string content;
        bool keyExists;
        bool valueExists;
    } cases[] = {
        {"empty", "", false, false},
        {"binary", std::string("\x00\xFF\xFE[\x01]\n\"a\"=", 10), false, false},
        {"no first line", "[K]\n\"v\"=\"x\"\n", false, false},
        {"truncated value", "VELMARIT-REGISTRY 1\n[K]\n\"v\"=\"x", true, false},
        {"bad escape", "VELMARIT-REGISTRY 1\n[K]\n\"v\"=\"\\q\"\n", true, false},
        {"bad dword", "VELMARIT-REGISTRY 1\n[K]\n\"v\"=dword:12\n", true, false},
        {"odd hex", "VELMARIT-REGISTRY 1\n[K]\n\"v\"=hex:1,2\n", true, false},
        {"unclosed header", "VELMARIT-REGISTRY 1\n[K\n\"v\"=\"x\"\n", false, false},
        {"value before any key", "VELMARIT-REGISTRY 1\n\"v\"=\"x\"\n[K]\n", true, false},
        {"good after bad", "VELMARIT-REGISTRY 1\n[K]\ngarbage\n\"v\"=\"x\"\r\n", true, true},
    };
    const std::string file = RegistryKey::HiveFile(RegHive::LocalMachine);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    for (const Case &c : cases) {
        ASSERT_TRUE(WriteFileAtomically(file, c.content));
        RegistryKey key;
        EXPECT_EQ(key.Open(RegHive::LocalMachine, "K"), c.keyExists) << c.name;
        std::string text;
        EXPECT_EQ(key.QueryString("v", text), c.valueExists) << c.name;
        // Writing over a damaged hive works and leaves a sound one.
        RegistryKey fresh;
        // Create succeeding shows the damaged content did not block the change, and the query
        // below reads the rewritten file back.
        ASSERT_TRUE(fresh.Create(RegHive::LocalMachine, "Fresh")) << c.name;
        ASSERT_TRUE(fresh.SetString("w", "ok")) << c.name;
        EXPECT_TRUE(fresh.QueryString("w", text)) << c.name;
    }
}

// Serializes the persistent half of a node and parses it back, comparing value lists that cover
// the default name, escapes, a NUL and a DEL byte, a DWORD of the wrong length and a type with no
// named form.
TEST(RegistryHive, SerializeThenParseGivesTheSameValues)
{
    RegistryHiveData hive;
    RegKeyNode &node = hive.Add("Key", false);
    node.values = {
        {"", kRegSz, "default"},
        {"quote\"and\\slash", kRegSz, std::string("line\nbreak\x7F\0zero", 16)},
        {"dword", kRegDword, std::string("\x01\x00\x00\x80", 4)},
        {"short dword", kRegDword, std::string("\x01", 1)},
        {"empty binary", kRegBinary, ""},
        {"multi", 7, std::string("a\0b\0\0", 5)},
    };
    RegistryHiveData back = RegistryHiveData::Parse(hive.Serialize(false), false);
    // Looked up in another case on purpose.
    const RegKeyNode *parsed = back.Find("KEY");
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->values, node.values);
    // Keys listed without their parents get them.
    RegistryHiveData deep = RegistryHiveData::Parse("VELMARIT-REGISTRY 1\n[A\\B\\C]\n", false);
    EXPECT_NE(deep.Find("A"), nullptr);
    // The parent is found in lowercase and lists "B" in its stored spelling, although only A\B\C
    // had a header.
    EXPECT_EQ(deep.SubKeyNames("a"), std::vector<std::string>{"B"});
}

// Four processes each set fifteen values on one key; counting all 60 through EnumValue shows the
// hive lock kept every change.
TEST(Registry, SeveralProcessesChangingOneHiveLoseNothing)
{
    TempEnvironment env;
    RegistryKey key;
    ASSERT_TRUE(key.Create(RegHive::LocalMachine, kConfigKey));
    constexpr int kProcesses = 4;
    constexpr int kValues = 15;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            RegistryKey mine;
            // Each child opens its own handle after fork; the key was created before the fork, so
            // Open finds it in the file.
            bool ok = mine.Open(RegHive::LocalMachine, kConfigKey);
            for (int v = 0; ok && v < kValues; ++v)
                ok = mine.SetDword("p" + std::to_string(p) + "v" + std::to_string(v),
                                   static_cast<uint32_t>(v));
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // EnumValue is called with rising indices until it fails, which counts the values.
    size_t count = 0;
    RegValue value;
    while (key.EnumValue(count, value)) ++count;
    EXPECT_EQ(count, static_cast<size_t>(kProcesses * kValues));
}
