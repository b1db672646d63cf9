// What every export does first: find the instance behind the handle (4 when
// there is none) and hold a reference to it for the length of the call, and
// keep exceptions inside the library.
#pragma once

#include "ModemKit.h"
#include "ModuleCore.h"

namespace modemkit {

template <class Body> int WithInstance(MODULE_HANDLE h, Body body)
{
    CInstanceRef instance = AcquireInstance(h);
    if (!instance) return kResultBadHandle;
    try {
        return body(instance->core);
    } catch (...) {
        return kResultNoAnswer;
    }
}

// As WithInstance, for exports that need the whole instance (the listener).
template <class Body> int WithModule(MODULE_HANDLE h, Body body)
{
    CInstanceRef instance = AcquireInstance(h);
    if (!instance) return kResultBadHandle;
    try {
        return body(*instance);
    } catch (...) {
        return kResultNoAnswer;
    }
}

} // namespace modemkit
