// The application log and the detection log: the stored switch, emptying
// on switch-on, the line format, CR LF line ends, threads, and the
// detection log's existence rule.
#include "card/AppLog.h"
#include "card/CoreNames.h"
#include "card/DetectionLog.h"
#include "platform/FileUtil.h"
#include "platform/Registry.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

using namespace carddash;
using platform_testing::TempEnvironment;

namespace {

// Gives an empty text when the file cannot be read, because the read's result is ignored.
std::string FileText(const std::string &path)
{
    std::string text;
    platform::ReadWholeFile(path, text);
    return text;
}

uint32_t StoredSwitch()
{
    platform::RegistryKey key;
    // 99 marks a missing key or value, so it can be told apart from a stored 0 or 1.
    uint32_t value = 99;
    if (!key.Open(platform::RegHive::LocalMachine, kConfigKey) || !key.QueryDword(kValueEnableLog, value))
        return 99;
    return value;
}

void StoreSwitch(uint32_t value)
{
    platform::RegistryKey key;
    ASSERT_TRUE(key.Create(platform::RegHive::LocalMachine, kConfigKey));
    ASSERT_TRUE(key.SetDword(kValueEnableLog, value));
}

// "H:M:S:ms text" with CR LF, numbers without leading zeros.
const std::regex kLine("(0|[1-9]\\d?):(0|[1-9]\\d?):(0|[1-9]\\d?):(0|[1-9]\\d{0,2}) (.*)\r\n");

// Turns the variable arguments into the va_list form that CDetectionLog::Write takes, with one
// va_start for each write.
void DetectionWrite(CDetectionLog &log, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    log.Write(format, arguments);
    va_end(arguments);
}

} // namespace

TEST(AppLog, LineFormat)
{
    EXPECT_EQ(CAppLog::FormatLine(9, 5, 3, 27, "x"), "9:5:3:27 x\n");
    EXPECT_EQ(CAppLog::FormatLine(23, 59, 0, 999, "Device removed"), "23:59:0:999 Device removed\n");
}

TEST(AppLog, StoredSwitchOnEmptiesTheFileAtStart)
{
    TempEnvironment env;
    const std::string file = env.root + "/bin/Applog.txt";
    ASSERT_TRUE(platform::WriteFileAtomically(file, "old run\r\n"));
    // The switch is stored before construction, so the constructor itself switches on and empties
    // "old run".
    StoreSwitch(1);
    CAppLog log;
    EXPECT_TRUE(log.IsEnabled());
    EXPECT_EQ(FileText(file), "");
    log.Write(kLogFindingPorts);
    // The null text adds nothing, which leaves exactly one line for the regex to match in full;
    // group 5 is the body.
    log.Write(nullptr);
    std::string text = FileText(file);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(text, match, kLine)) << text;
    EXPECT_EQ(match[5].str(), "\xb2\xe9\xd5\xd2\xb6\xcb\xbf\xda\xc9\xe8\xb1\xb8"); // 查找端口设备
}

TEST(AppLog, SwitchingOffStopsAndSwitchingOnEmpties)
{
    TempEnvironment env;
    const std::string file = env.root + "/bin/Applog.txt";
    CAppLog log; // no configuration key: off, and nothing stored
    EXPECT_FALSE(log.IsEnabled());
    log.Write("lost");
    EXPECT_FALSE(std::filesystem::exists(file));
    // A constructor that finds no key does not create one.
    EXPECT_EQ(StoredSwitch(), 99u);

    log.Enable(true); // creates the key
    EXPECT_EQ(StoredSwitch(), 1u);
    log.Write("one");
    log.Write("two");
    // Switching off stores 0 but keeps the lines "one" and "two" in the file.
    log.Enable(false);
    EXPECT_EQ(StoredSwitch(), 0u);
    log.Write("three");
    std::string text = FileText(file);
    EXPECT_NE(text.find(" one\r\n"), std::string::npos);
    EXPECT_NE(text.find(" two\r\n"), std::string::npos);
    EXPECT_EQ(text.find("three"), std::string::npos);
    log.Enable(true);
    EXPECT_EQ(StoredSwitch(), 1u);
    EXPECT_EQ(FileText(file), "");
    // A fresh instance reads the stored 1 and starts switched on.
    EXPECT_TRUE(CAppLog().IsEnabled()); // the next start finds it on
}

TEST(AppLog, PinsPuksAndPasswordsInACommandAreMasked)
{
    TempEnvironment env;
    const std::string file = env.root + "/bin/Applog.txt";
    CAppLog log;
    log.Enable(true);
    // The PIN and PUK digits and the quoted password must be replaced by asterisks, while the
    // command and user name stay readable.
    log.Write("AT+CPIN=86427531,9173\r");
    log.Write("AT+ZPPPAUTH=\"card\",\"s3cret\"");
    log.Write("Device removed");
    const std::string text = FileText(file);
    EXPECT_NE(text.find(" AT+CPIN=****,****\r"), std::string::npos) << text;
    EXPECT_NE(text.find(" AT+ZPPPAUTH=\"card\",\"****\"\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" Device removed\r\n"), std::string::npos);
    for (const char *secret : {"86427531", "9173", "s3cret"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST(AppLog, LinesFromSeveralThreadsNeverMix)
{
    TempEnvironment env;
    CAppLog log;
    log.Enable(true);
    std::vector<std::thread> threads;
    // Four threads write 50 lines each, which must give 200 whole lines.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            std::string text =
                "thread " + std::to_string(t) + " " + std::string(200, static_cast<char>('a' + t));
            for (int i = 0; i < 50; ++i) log.Write(text.c_str());
        });
    for (std::thread &thread : threads) thread.join();
    std::string text = FileText(env.root + "/bin/Applog.txt");
    size_t lines = 0;
    for (size_t start = 0; start < text.size(); ++lines) {
        size_t end = text.find("\r\n", start) + 2;
        std::string line = text.substr(start, end - start);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, kLine)) << line;
        std::string body = match[5].str();
        // "thread N " is 9 characters, plus 200 letters, makes 209. From index 9 on, every
        // character must equal the last, so no line holds text from two threads.
        ASSERT_EQ(body.size(), 209u);
        EXPECT_EQ(body.find_first_not_of(body.back(), 9), std::string::npos) << body;
        start = end;
    }
    EXPECT_EQ(lines, 200u);
}

TEST(AppLog, ProcessWideFunctions)
{
    TempEnvironment env;
    // Acts on the static log, which is switched off again at the end, leaving 0 stored.
    EnableAppLog(true);
    EXPECT_TRUE(IsAppLogEnabled());
    WriteAppLog(kLogDeviceRemoved);
    EnableAppLog(false);
    EXPECT_FALSE(IsAppLogEnabled());
    EXPECT_NE(FileText(env.root + "/bin/Applog.txt").find(" Device removed\r\n"), std::string::npos);
}

TEST(DetectionLog, WithoutTheFileAtTheFirstCallNothingIsWritten)
{
    TempEnvironment env;
    std::FILE *console = std::tmpfile();
    ASSERT_NE(console, nullptr);
    CDetectionLog log(env.root + "/bin/", console);
    DetectionWrite(log, "CreateFile: %s\n", "/dev/sg1");
    EXPECT_FALSE(log.IsActive());
    // A file created later in the run has no effect.
    ASSERT_TRUE(platform::WriteFileAtomically(env.root + "/bin/EnableLog.txt", ""));
    DetectionWrite(log, "CreateFile: %s\n", "/dev/sg1");
    EXPECT_FALSE(log.IsActive());
    EXPECT_EQ(FileText(env.root + "/bin/EnableLog.txt"), "");
    // Position 0 shows that the console copy received nothing either.
    EXPECT_EQ(std::ftell(console), 0);
    std::fclose(console);
}

TEST(DetectionLog, AnExistingFileIsEmptiedAndReceivesTheTrace)
{
    TempEnvironment env;
    const std::string file = env.root + "/bin/EnableLog.txt";
    ASSERT_TRUE(platform::WriteFileAtomically(file, "previous run"));
    std::FILE *console = std::tmpfile();
    ASSERT_NE(console, nullptr);
    CDetectionLog log(env.root + "/bin/", console);
    // The format's own "\r\n" plus the added "\n" reach the file as "\r\r\n\r\n", since every line
    // feed becomes CR LF. The console copy receives the raw "\r\n\n".
    DetectionWrite(log, "%d.1 SymblicName:\t %s \r\n", 1, "/dev/sg1");
    DetectionWrite(log, "%d.2 InstanceID:\t %s \r\n", 1, "USB\\VID_3A9C&PID_FFFF\\1");
    DetectionWrite(log, "%s", std::string(400, 'z').c_str());
    EXPECT_TRUE(log.IsActive());
    // Every line feed, also those of the formats, is stored as CR LF.
    EXPECT_EQ(FileText(file), "1.1 SymblicName:\t /dev/sg1 \r\r\n\r\n"
                              "1.2 InstanceID:\t USB\\VID_3A9C&PID_FFFF\\1 \r\r\n\r\n" +
                                  std::string(255, 'z') + "\r\n");
    std::rewind(console);
    char buffer[1024] = {};
    size_t read = std::fread(buffer, 1, sizeof buffer - 1, console);
    EXPECT_EQ(std::string(buffer, read), "1.1 SymblicName:\t /dev/sg1 \r\n\n"
                                         "1.2 InstanceID:\t USB\\VID_3A9C&PID_FFFF\\1 \r\n\n" +
                                             std::string(255, 'z') + "\n");
    std::fclose(console);
}
