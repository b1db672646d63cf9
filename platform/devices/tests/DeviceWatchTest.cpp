// The device watch: arrivals and removals reach the handler in batches on
// the watch's thread, and nothing reaches it once the watch has gone.
#include "platform/DeviceTable.h"
#include "platform/DeviceWatch.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace platform;

namespace {

const DeviceTableEntry kModem{"Modem", "USB\\VID_3A9C&PID_FFFE&MI_00", "USB\\VID_3A9C&PID_FFFE&MI_00\\7&1&0&0000",
                              "/tmp/card/modem", "Velmar USB Modem FFFE", true, 0};
const DeviceTableEntry kPort1{"Ports", "USB\\VID_3A9C&PID_FFFE&MI_01", "USB\\VID_3A9C&PID_FFFE&MI_01\\7&1&0&0001",
                              "/tmp/card/if1", "Velmar USB Port 1 (if1)", true, 0};

// Collects what the handler is given; signalled once events came.
struct Collected {
    std::mutex lock;
    std::vector<DeviceEvent> events; // guarded by lock
    // Take resets it by hand after taking the events.
    Event arrived{true, false};

    // Called on the watch's thread; appends the batch and wakes Take.
    void Add(const std::vector<DeviceEvent> &batch)
    {
        std::lock_guard<std::mutex> guard(lock);
        events.insert(events.end(), batch.begin(), batch.end());
        arrived.Set();
    }
    // Waits for events and takes them.
    std::vector<DeviceEvent> Take()
    {
        // Gives an empty list when nothing arrives within five seconds.
        if (WaitForObject(arrived, 5000) != kWaitObject0) return {};
        std::lock_guard<std::mutex> guard(lock);
        arrived.Reset();
        // Leaves the shared list empty for the next batch.
        return std::exchange(events, {});
    }
};

// A source that cannot watch.
class NoMonitor : public IDeviceEnumerator {
public:
    std::vector<DeviceNode> EnumerateDevices(DeviceClass) override { return {}; }
    bool GetNodeStatus(const std::string &, uint32_t &, int &) override { return false; }
    bool SetFriendlyName(const std::string &, const std::string &) override { return false; }
    bool SetDeviceEnabled(const std::string &, bool) override { return false; }
    bool SendScsiCommand(const std::string &, const ScsiRequest &, int &) override { return false; }
    // Returning no monitor is what keeps the watch from starting.
    std::unique_ptr<IDeviceMonitor> CreateMonitor() override { return nullptr; }
};

} // namespace

TEST(DeviceWatch, HandsArrivalsAndRemovalsToTheHandlerUntilItGoes)
{
    platform_testing::TempEnvironment env;
    const std::string path = env.root + "/devices.txt";
    ASSERT_TRUE(WriteDeviceTable(path, {kModem}));
    std::unique_ptr<IDeviceEnumerator> devices = CreateDeviceTableEnumerator(path);
    // Declared before the watch, so it outlives the handler that refers to it.
    Collected collected;
    auto watch = std::make_unique<CDeviceWatch>(*devices, [&](const std::vector<DeviceEvent> &batch) {
        collected.Add(batch);
    });
    // The table source yields a monitor, so the watch runs.
    ASSERT_TRUE(watch->Watching());

    // Adding kPort1 gives one arrival; the modem was already there and is not reported.
    ASSERT_TRUE(WriteDeviceTable(path, {kModem, kPort1}));
    std::vector<DeviceEvent> events = collected.Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].change, DeviceChange::Arrival);
    EXPECT_EQ(events[0].node.instanceId, kPort1.instanceId);

    // Dropping the modem gives one removal that carries its port name.
    ASSERT_TRUE(WriteDeviceTable(path, {kPort1}));
    events = collected.Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].change, DeviceChange::Removal);
    EXPECT_EQ(events[0].node.portName, kModem.portName);

    // Gone: a change afterwards reaches nobody.
    watch.reset();
    ASSERT_TRUE(WriteDeviceTable(path, {}));
    // Taken the way every reader of events takes it, although no other thread can add now.
    std::lock_guard<std::mutex> guard(collected.lock);
    EXPECT_TRUE(collected.events.empty());
}

TEST(DeviceWatch, ASourceThatCannotWatchLeavesItIdle)
{
    NoMonitor devices;
    bool called = false;
    CDeviceWatch watch(devices, [&](const std::vector<DeviceEvent> &) { called = true; });
    // With no monitor there is no loop and no handler call.
    EXPECT_FALSE(watch.Watching());
    EXPECT_FALSE(called);
}
