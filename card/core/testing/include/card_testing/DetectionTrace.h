// Test helper: catches the detection log of the device search in a file of
// a test folder for the lifetime of the object.
#pragma once

#include "card/DetectionLog.h"
#include "platform/FileUtil.h"

#include <string>

namespace card_testing {

class DetectionTrace {
public:
    // folder ends with a separator; "EnableLog.txt" is created there so
    // that the log is active.
    explicit DetectionTrace(const std::string &folder) : m_path(folder + "EnableLog.txt"), m_log(folder, nullptr)
    {
        platform::WriteFileAtomically(m_path, "");
        carddash::SetDetectionLog(&m_log);
    }
    ~DetectionTrace() { carddash::SetDetectionLog(nullptr); }
    DetectionTrace(const DetectionTrace &) = delete;
    DetectionTrace &operator=(const DetectionTrace &) = delete;

    // What was written so far (CR LF line ends, as on disk).
    std::string Text() const
    {
        std::string text;
        platform::ReadWholeFile(m_path, text);
        return text;
    }

private:
    std::string m_path;
    carddash::CDetectionLog m_log;
};

} // namespace card_testing
