// The one-instance rule of the dashboard and the quick-connect program: one
// of them per user at a time, sharing one lock.
#pragma once

#include "platform/Processes.h"

#include <memory>
#include <string>

namespace carddash {

// The lock's name, the same for both programs.
constexpr const char *kInstanceLockName = "VelmaritEVDOCard";

// Takes the lock for the named program. When another program holds it, the
// answer is null, one line on standard error names the program that runs,
// and that program is asked to show its window (ShowRequests.h); the
// second start shows nothing itself and ends at once.
std::unique_ptr<platform::CSingleInstanceLock> TakeInstanceLock(const std::string &program);

// The line a second start prints, from what the running program wrote into
// the lock ("<program> <pid>", or nothing).
std::string SecondInstanceLine(const std::string &program, const std::string &holder);

} // namespace carddash
