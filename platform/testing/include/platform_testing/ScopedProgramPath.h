// Test helper: points the program path (and so the program folder, where the
// programs find their libraries and texts) somewhere else for the lifetime of
// the object. The destructor puts back what was in force before (another
// scope's override, or none), so that a failed assertion in the middle of a
// test does not leave the override behind for the next test.
#pragma once

#include "platform/Paths.h"

#include <string>

namespace platform_testing {

class ScopedProgramPath {
public:
    explicit ScopedProgramPath(const std::string &programPath)
        : m_previous(platform::Paths::OverrideProgramPath(programPath))
    {
    }
    ~ScopedProgramPath() { platform::Paths::OverrideProgramPath(m_previous); }
    ScopedProgramPath(const ScopedProgramPath &) = delete;
    ScopedProgramPath &operator=(const ScopedProgramPath &) = delete;

private:
    std::string m_previous;
};

} // namespace platform_testing
