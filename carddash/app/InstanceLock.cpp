// The one-instance rule, and what a second start says and asks.
#include "carddash/app/InstanceLock.h"
#include "carddash/app/ShowRequests.h"

#include <cstdio>

namespace carddash {

std::string SecondInstanceLine(const std::string &program, const std::string &holder)
{
    const size_t space = holder.rfind(' ');
    std::string running = "the dashboard or QuickDial";
    if (space != std::string::npos && space > 0)
        running = holder.substr(0, space) + " (process " + holder.substr(space + 1) + ")";
    return program + ": not started, " + running + " is running already; only one of them runs at a time.";
}

std::unique_ptr<platform::CSingleInstanceLock> TakeInstanceLock(const std::string &program)
{
    auto lock = std::make_unique<platform::CSingleInstanceLock>(kInstanceLockName, program);
    if (lock->Held()) return lock;
    if (lock->Created()) {
        std::fprintf(stderr, "%s\n", SecondInstanceLine(program, lock->OtherHolder()).c_str());
        // The user who starts it again wants to see it.
        AskRunningProgramToShow(lock->Folder());
    }
    return nullptr;
}

} // namespace carddash
