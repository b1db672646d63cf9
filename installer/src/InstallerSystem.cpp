// The installer's system helpers.
#include "InstallerSystem.h"

#include "platform/AsciiCase.h"
#include "platform/DeviceTable.h"
#include "platform/LibraryLoader.h"
#include "platform/OsVersion.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/ScsiGeneric.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

// The process environment, handed to posix_spawn so that DiskMonitor inherits the installer's
// variables.
extern char **environ;

namespace installer {
namespace {

constexpr const char *kComNameArbiterKey = "SYSTEM\\CurrentControlSet\\Control\\COM Name Arbiter";
// The binary value under kComNameArbiterKey; ReadComDb and WriteComDb always address it in the
// local-machine hive.
constexpr const char *kComDbValue = "ComDB";

// Each marker is searched for as a substring of an upper-cased CD-ROM instance identifier; only
// the first marker that matches a device is considered for it.
constexpr const char *kSwitchableMarkers[] = {
    "VID_3A9C&PID_FFFF", "VID_3A9C&PID_FFFE", "VID_3A9C&PID_FFFD", "VID_3A9C&PID_FFF6",
    "VID_3A9C&PID_FFF7", "VID_3A9C&PID_FFF1", "&VEN_Velmar&",
};
// Checked after a marker matched: a CD-ROM whose identifier lacks this mark is passed over even
// though a marker matched.
constexpr const char *kCardCdromMark = "_Velmar&";
// FindCardCdroms needs both this and kUsbStorCdrom in the same identifier.
constexpr const char *kCardCdromChip = "VelmarMTFFF4";
constexpr const char *kUsbStorCdrom = "USBSTOR\\CDROM";

bool Contains(const std::string &text, const char *part)
{
    // Every marker is compared in upper case with an upper-case identifier:
    // the mixed-case markers could never match otherwise.
    return text.find(platform::UpperAscii(part)) != std::string::npos;
}

// One lock serializes Log and ResetLog, so lines from several threads are not interleaved and the
// open-or-not decision is made once per run.
std::mutex g_logLock;
bool g_logDecided = false; // guarded by g_logLock
FILE *g_logFile = nullptr; // guarded by g_logLock

} // namespace

bool Is64BitSystem()
{
    // A non-empty override wins over the machine: "amd64" upper-cases to "AMD64" and gives true,
    // while "x86" gives false without uname being consulted.
    if (const char *arch = std::getenv("CARDDASH_NATIVE_ARCH"); arch && *arch)
        return platform::UpperAscii(arch) == "AMD64" || platform::UpperAscii(arch) == "X86_64";
    utsname name{};
    return uname(&name) == 0 && std::string(name.machine) == "x86_64";
}

std::string ProgramFolder()
{
    return platform::Paths::ProgramFolder();
}

std::string DriverFolder()
{
    // Any system code other than 4, 5 or 6 falls back to the Win2K folder, whatever the bitness;
    // for example, code 6 on a 64-bit machine gives ".../Driver/Vista/AMD64/".
    const int code = platform::GetOsCode();
    const bool wide = Is64BitSystem();
    const char *system = "Win2K/";
    if (code == 4 || code == 5)
        system = wide ? "WinXP-AMD64/" : "WinXP/";
    else if (code == 6)
        system = wide ? "Vista/AMD64/" : "Vista/X86/";
    return platform::Paths::Resolve(ProgramFolder(), "../Driver") + "/" + system;
}

std::string ModemInfPath()
{
    return DriverFolder() + "velmarmtmdm.inf";
}

std::string PortInfPath()
{
    return DriverFolder() + "velmarmtser.inf";
}

std::string UserDataFolder()
{
    // "Application Data" (and Vista's "AppData\Roaming") is the user's
    // application-data folder, the dashboard's too: its settings file is then
    // "../Velmar_CDMA_1X/Config.ini" from here. Only the removal uses the
    // folder, to delete files in it, so it is not created.
    const std::string appData = platform::Paths::AppDataFolder();
    // With no application-data folder, the program folder itself is used, and the removal then
    // works there.
    if (!appData.empty()) return appData + "/VelmarEVDO/";
    return ProgramFolder();
}

std::string ReadComDb()
{
    std::string value;
    platform::RegistryKey key;
    // A missing key or value, or a failed read, starts from an empty value, so the result is then
    // all zero bytes, meaning no port is marked as used.
    if (!key.Open(platform::RegHive::LocalMachine, kComNameArbiterKey) || !key.QueryBinary(kComDbValue, value))
        value.clear();
    // Always exactly kComDbLength bytes: a shorter stored value is padded with zeros and a longer
    // one is cut, so callers can index any port bit without a range check.
    value.resize(kComDbLength, '\0');
    return value;
}

bool WriteComDb(const std::string &value)
{
    platform::RegistryKey key;
    // Create is used rather than Open so that the write also works when the key does not exist
    // yet.
    return key.Create(platform::RegHive::LocalMachine, kComNameArbiterKey) && key.SetBinary(kComDbValue, value);
}

void Log(const char *format, ...)
{
    std::lock_guard<std::mutex> guard(g_logLock);
    // Only the first call after start or ResetLog looks for EnableLog.txt; opening with "w"
    // empties the log file each time the decision is made.
    if (!g_logDecided) {
        g_logDecided = true;
        const std::string path = ProgramFolder() + "EnableLog.txt";
        if (std::filesystem::exists(path)) g_logFile = std::fopen(path.c_str(), "w");
    }
    if (!g_logFile) return;
    char line[2048];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts a longer message to 2047 characters plus the terminator, so a long line is
    // truncated rather than overflowing.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(g_logFile, "%s\n", line);
    std::fflush(g_logFile);
    std::fprintf(stderr, "%s\n", line); // the debugger output
    std::fprintf(stdout, "%s\n", line);
    std::fflush(stdout);
}

void ResetLog()
{
    std::lock_guard<std::mutex> guard(g_logLock);
    if (g_logFile) std::fclose(g_logFile);
    g_logFile = nullptr;
    g_logDecided = false;
}

bool FindSwitchableCdrom(platform::IDeviceEnumerator &devices, std::string &path)
{
    for (const platform::DeviceNode &node : devices.EnumerateDevices(platform::DeviceClass::Cdrom)) {
        const std::string id = platform::UpperAscii(node.instanceId);
        // The break below means a device whose identifier matched a marker but lacks the card mark
        // is skipped, and the search moves to the next CD-ROM.
        for (const char *marker : kSwitchableMarkers) {
            if (!Contains(id, marker)) continue;
            Log("IsSupportedID Found OK :%s  %s", id.c_str(), marker);
            if (Contains(id, kCardCdromMark)) {
                // The first qualifying device in enumeration order wins; path is left untouched
                // when false is returned.
                path = node.portName;
                return true;
            }
            break;
        }
    }
    return false;
}

std::vector<std::string> FindCardCdroms(platform::IDeviceEnumerator &devices, bool presentOnly)
{
    std::vector<std::string> found;
    std::vector<platform::DeviceNode> nodes;
    if (presentOnly) {
        nodes = devices.EnumerateDevices(platform::DeviceClass::Cdrom);
    } else {
        nodes = devices.EnumerateDevices(platform::DeviceClass::Any);
        // Installed devices that are not plugged in: the device table keeps them.
        if (const std::string table = platform::DeviceTablePath(); !table.empty())
            for (const platform::DeviceTableEntry &row : platform::ReadDeviceTable(table))
                if (!row.present) nodes.push_back({platform::DeviceClass::Cdrom, row.hardwareId, row.instanceId, row.portName, row.friendlyName, row.problem});
    }
    for (const platform::DeviceNode &node : nodes) {
        const std::string id = platform::UpperAscii(node.instanceId);
        if (!Contains(id, kCardCdromChip) || !Contains(id, kUsbStorCdrom)) continue;
        Log("IsUsbChipID Found OK :%s  %s", id.c_str(), kCardCdromChip);
        // The identifier is stored in its original case, not the upper-cased copy used for
        // matching.
        found.push_back(node.instanceId);
    }
    Log("vecInstanceID.size()  =  %d", static_cast<int>(found.size()));
    return found;
}

bool SetCdromEnabled(platform::IDeviceEnumerator &devices, const std::string &instanceId, bool enable)
{
    uint32_t status = 0;
    int problem = 0;
    if (devices.GetNodeStatus(instanceId, status, problem)) {
        const bool hasProblem = status & platform::kNodeHasProblem;
        // Already in the wanted state: disabling a device already flagged with the disabled
        // problem, or enabling one with no problem, succeeds without touching it.
        if (!enable && hasProblem && problem == platform::kProblemDisabled) return true;
        // Enabling a device whose problem is anything other than none still goes on to
        // SetDeviceEnabled.
        if (enable && !hasProblem) return true;
    }
    bool done = devices.SetDeviceEnabled(instanceId, enable);
    if (!done) {
        // A device that is not plugged in keeps its setting in the table of
        // installed devices, where the device search does not reach it.
        const std::string table = platform::DeviceTablePath();
        std::vector<platform::DeviceTableEntry> rows = platform::ReadDeviceTable(table);
        for (platform::DeviceTableEntry &row : rows) {
            // Only not-present rows are edited, matched without regard to case; the first match is
            // changed and written back, and without any match done stays false.
            if (row.present || !platform::EqualsNoCase(row.instanceId, instanceId)) continue;
            if (!enable)
                row.problem = platform::kProblemDisabled;
            else if (row.problem == platform::kProblemDisabled)
                row.problem = 0;
            done = !table.empty() && platform::WriteDeviceTable(table, rows);
            break;
        }
    }
    if (enable && done) Log("%s,SetupDiCallClassInstaller Enable OK ", instanceId.c_str());
    return done;
}

bool SendSwitchCommand(platform::IDeviceEnumerator &devices, const std::string &path)
{
    // The switch bytes are chosen by the system code, so the same device receives a command that
    // depends on the running system.
    const std::array<uint8_t, 3> command = platform::ModeSwitchBytes(platform::GetOsCode());
    const platform::ScsiRequest request = platform::ModeSwitchRequest(command.data(), command.size());
    Log("CreateFile: %s", path.c_str());
    int error = 0;
    if (!devices.SendScsiCommand(path, request, error)) {
        Log("Error CreateFile: %s, Error Code: %d", path.c_str(), error);
        return false;
    }
    return true;
}

bool RunDiskMonitor(const char *flag)
{
    const std::string program = ProgramFolder() + "DiskMonitor";
    if (!std::filesystem::exists(program)) {
        Log("File DiskMonitor.exe is NOT Exist.");
        return false;
    }
    Log("Service Command Line:\"%s\" %s", program.c_str(), flag);
    char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>(flag), nullptr};
    pid_t pid = 0;
    // A spawn failure returns false without a log line; "Service Start OK" is logged only after a
    // successful start.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    Log("Service Start OK");
    int status = 0;
    // Waiting is retried when a signal interrupts it; the program's exit status is not looked at,
    // so true means only that it was started.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

} // namespace installer
