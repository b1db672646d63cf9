// What the installer asks of the system: the system code and bitness, its
// folders, the COM name database, the card's virtual CD-ROM devices, the
// DiskMonitor service program and the installer's log.
#pragma once

#include "platform/DeviceEnumerator.h"

#include <cstdarg>
#include <string>
#include <vector>

namespace installer {

// True when the native processor architecture is AMD64: the variable
// CARDDASH_NATIVE_ARCH ("amd64" or "x86") when set, else the machine's.
bool Is64BitSystem();

std::string ProgramFolder();
// <program folder>/../Driver/<system folder>/
std::string DriverFolder();
std::string ModemInfPath();
std::string PortInfPath();
// The user's data folder: VelmarEVDO in the application-data folder
// ($XDG_CONFIG_HOME), not created; the program folder when there is none.
std::string UserDataFolder();

// "ComDB": 32 bytes, one bit per COM port from COM1 in the lowest bit.
constexpr size_t kComDbLength = 32;
std::string ReadComDb();
bool WriteComDb(const std::string &value);

// The log: on when "EnableLog.txt" exists in the program folder at the
// first call (the file is then emptied and receives every line, which also
// goes to the standard output and the standard error).
void Log(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Forgets the decision of the first call (a new run, in tests).
void ResetLog();

// A switchable virtual CD-ROM of the card (the target of the switch); its
// interface path.
bool FindSwitchableCdrom(platform::IDeviceEnumerator &devices, std::string &path);
// Instance identifiers of the card's virtual CD-ROM devices: present ones,
// or every installed one of every class.
std::vector<std::string> FindCardCdroms(platform::IDeviceEnumerator &devices, bool presentOnly);
bool SetCdromEnabled(platform::IDeviceEnumerator &devices, const std::string &instanceId, bool enable);
// Sends the storage-to-modem switch to the CD-ROM at path.
bool SendSwitchCommand(platform::IDeviceEnumerator &devices, const std::string &path);

// Runs DiskMonitor from the program folder with "-u" or "-r" and waits for
// it; true when it started.
bool RunDiskMonitor(const char *flag);

} // namespace installer
