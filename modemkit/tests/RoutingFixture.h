// A parser table fed straight with bytes, as the receive thread would, and
// commands attached to it as the send thread would; its notifications are
// delivered at once on the feeding thread, so a parse test runs no thread;
// a listener that records the events the table delivers.
#pragma once

#include "ATParserTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// Delivers each notification as it is posted, on the thread that feeds the table.
class InlineDelivery : public modemkit::INotifySink {
public:
    void Post(const modemkit::CNotifyCmdBase &prototype) override
    {
        modemkit::CNotifyCmdBase *copy = prototype.Clone();
        copy->Execute();
        copy->Release();
    }
};

class RoutingTest : public ::testing::Test {
protected:
    RoutingTest() { table.SetNotifySink(&delivery); }

    void Feed(const std::string &bytes)
    {
        for (char c : bytes) table.PutChar(c);
    }
    template <class T> modemkit::CRef<T> Attached(T *raw)
    {
        modemkit::CRef<T> command = modemkit::CRef<T>::Adopt(raw);
        command->AttachParsers(table);
        return command;
    }
    InlineDelivery delivery;
    modemkit::CATParserTable table;
};

// Records every event as a line of text, in the order delivered.
class RecordingListener : public modemkit::IModuleListener {
public:
    void OnSMSNew(int index, const char *storage) override
    {
        Add("new " + std::string(storage) + " " + std::to_string(index));
    }
    void OnSMSFull() override { Add("full"); }
    void OnCallOriginating(const char *text) override { Add(std::string("originating ") + text); }
    void OnCallConnect(int value) override { Add("connect " + std::to_string(value)); }
    void OnCallComming(const char *number) override { Add(std::string("incoming ") + number); }
    void OnCallRing() override { Add("ring"); }
    void OnCallEnd(int value) override { Add("end " + std::to_string(value)); }
    void OnCallText(const char *text) override { Add(std::string("text ") + text); }
    void OnFlash() override { Add("flash"); }
    void OnCallWaiting(const char *number) override { Add(std::string("waiting ") + number); }

    std::vector<std::string> WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_events.size() >= count; });
        return m_events;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }

private:
    void Add(const std::string &event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

// Big-endian UTF-16 bytes of a text, as the card sends UCS-2.
inline std::string Ucs2(const std::u16string &text)
{
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}
