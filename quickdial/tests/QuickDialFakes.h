// Test doubles of the quick-connect program's tests: message boxes and the
// desktop opener, recorded instead of shown or started.
#pragma once

#include "platform/MessageBox.h"
#include "quickdial/QuickDialRules.h"

#include <mutex>
#include <string>
#include <vector>

namespace quickdial_testing {

// Installed as the message-box host for its lifetime; every box answers
// its default button.
class RecordingBoxes : public platform::IMessageBoxHost {
public:
    struct Box {
        std::string text, caption;
        unsigned type;
    };
    RecordingBoxes() { platform::SetMessageBoxHost(this); }
    ~RecordingBoxes() override { platform::SetMessageBoxHost(nullptr); }
    int ShowMessageBox(const std::string &text, const std::string &caption, unsigned type) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_boxes.push_back({text, caption, type});
        return platform::DefaultButton(type);
    }
    std::vector<Box> Boxes() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_boxes;
    }

private:
    mutable std::mutex m_lock;
    std::vector<Box> m_boxes;
};

// Records what would have been opened or started (from any thread).
class RecordingOpener : public quickdial::IShellOpener {
public:
    bool OpenTarget(const std::string &target) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_opened.push_back(target);
        return true;
    }
    bool StartProgram(const std::string &path) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_started.push_back(path);
        return true;
    }
    std::vector<std::string> Opened() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_opened;
    }
    std::vector<std::string> Started() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_started;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_opened, m_started;
};

} // namespace quickdial_testing
