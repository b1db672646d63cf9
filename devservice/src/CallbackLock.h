// The lock of the process-wide callback records. The card engine keeps a
// pointer to the one SMS record and the one call record of the process and
// calls through them on its notification threads; the records' user data
// names the newest service. The lock makes switching the user data (a new
// service, or a service going away) wait for a callback that is running
// through it, so that no callback ever reaches a freed service.
#pragma once

#include "platform/Sync.h"

namespace devservice {

inline platform::CriticalSection &CallbackLock()
{
    static platform::CriticalSection lock;
    return lock;
}

} // namespace devservice
