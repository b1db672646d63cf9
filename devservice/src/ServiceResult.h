// Conversion of the card engine's result codes into service result codes,
// and the out-parameter writing every service operation shares.
#pragma once

#include "DevService.h"
#include "ServiceGate.h"

namespace devservice {

// The engine's codes: 1 success, 2 no answer in time, 8 an argument it
// cannot send; anything else (3 ERROR, 4 bad handle, 5 start, 6 baud,
// 7 null argument, 500 + n) fails.
constexpr int kModuleOk = 1;
constexpr int kModuleNoAnswer = 2;
constexpr int kModuleBadHandle = 4;
constexpr int kModuleBadArgument = 8;

// A refused argument (a number, code or text that would end or chain the
// card's command line) is "not supported": the card cannot be sent it, and
// the programs tell it from a failure of the card and from no answer.
inline int ServiceResult(int moduleResult)
{
    if (moduleResult == kModuleOk) return kDMResultOk;
    if (moduleResult == kModuleNoAnswer) return kDMResultNoAnswer;
    if (moduleResult == kModuleBadArgument) return kDMResultNotSupported;
    return kDMResultFailed;
}

// Writes the code into res (when given) and returns it.
inline int Report(int *res, int code)
{
    if (res) *res = code;
    return code;
}

// Reports the service code of an engine result.
inline int ReportModule(int *res, int moduleResult)
{
    return Report(res, ServiceResult(moduleResult));
}

// Runs one engine call through the service's gate. Once the release has
// begun the module is not touched: the answer is the engine's own answer
// for a handle that is gone.
template <class Call> int Gated(CServiceGate *gate, Call call)
{
    CGatePass pass(gate);
    if (!pass) return kModuleBadHandle;
    return call();
}

} // namespace devservice

namespace devservice {

// Runs an operation that allocates; memory exhaustion gives the fallback
// instead of an exception leaving the library.
template <class Result, class Body> Result Shielded(Result fallback, Body body)
{
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

} // namespace devservice
