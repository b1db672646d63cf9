// The device-table source of the device search: every answer is read from
// the table file afresh, and every change (friendly name, enabling, the
// storage switch) is a locked read-modify-write of it. Arrivals and removals
// come from watching the table's folder with inotify and comparing the
// working devices before and after each change.
#include "platform/AsciiCase.h"
#include "platform/DeviceEnumerator.h"
#include "platform/DeviceTable.h"
#include "platform/FileLock.h"

#include <cerrno>
#include <functional>
#include <map>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform {
namespace {

DeviceClass ClassOf(const std::string &name)
{
    if (EqualsNoCase(name, "Modem")) return DeviceClass::Modem;
    if (EqualsNoCase(name, "Ports")) return DeviceClass::Ports;
    if (EqualsNoCase(name, "CDROM")) return DeviceClass::Cdrom;
    return DeviceClass::Other;
}

// A CD-ROM row names its interface path in the port column; without one its
// instance identifier stands for the path.
std::string InterfacePath(const DeviceTableEntry &row)
{
    return row.portName.empty() ? row.instanceId : row.portName;
}

DeviceNode NodeOf(const DeviceTableEntry &row)
{
    DeviceNode node;
    node.deviceClass = ClassOf(row.deviceClass);
    node.hardwareId = row.hardwareId;
    node.instanceId = row.instanceId;
    node.portName = node.deviceClass == DeviceClass::Cdrom ? InterfacePath(row) : row.portName;
    node.friendlyName = row.friendlyName;
    node.problem = row.problem;
    return node;
}

// Present devices that work, by upper-case instance identifier, in table order.
std::vector<std::pair<std::string, DeviceNode>> WorkingDevices(const std::string &path)
{
    std::vector<std::pair<std::string, DeviceNode>> devices;
    for (const DeviceTableEntry &row : ReadDeviceTable(path))
        if (row.present && row.problem == 0) devices.emplace_back(UpperAscii(row.instanceId), NodeOf(row));
    return devices;
}

class TableMonitor : public IDeviceMonitor {
public:
    TableMonitor(std::string path, int fd) : m_path(std::move(path)), m_fd(fd), m_known(WorkingDevices(m_path)) {}
    ~TableMonitor() override { close(m_fd); }

    int PollFd(short &events) const override
    {
        events = POLLIN;
        return m_fd;
    }
    bool TryAcquire() override
    {
        pollfd p{m_fd, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }

    std::vector<DeviceEvent> ReadEvents() override
    {
        alignas(inotify_event) char buffer[4096];
        bool changed = false;
        while (read(m_fd, buffer, sizeof buffer) > 0) changed = true;
        std::vector<DeviceEvent> events;
        if (!changed) return events;
        auto now = WorkingDevices(m_path);
        auto contains = [](const auto &list, const std::string &id) {
            for (const auto &[key, node] : list)
                if (key == id) return true;
            return false;
        };
        for (const auto &[id, node] : m_known)
            if (!contains(now, id)) events.push_back({DeviceChange::Removal, node});
        for (const auto &[id, node] : now)
            if (!contains(m_known, id)) events.push_back({DeviceChange::Arrival, node});
        m_known = std::move(now);
        return events;
    }

private:
    std::string m_path;
    int m_fd;
    std::vector<std::pair<std::string, DeviceNode>> m_known;
};

class DeviceTableEnumerator : public IDeviceEnumerator {
public:
    explicit DeviceTableEnumerator(std::string path) : m_path(std::move(path)) {}

    std::vector<DeviceNode> EnumerateDevices(DeviceClass deviceClass) override
    {
        std::vector<DeviceNode> nodes;
        for (const DeviceTableEntry &row : ReadDeviceTable(m_path)) {
            if (!row.present) continue;
            DeviceNode node = NodeOf(row);
            if (deviceClass == DeviceClass::Any || node.deviceClass == deviceClass) nodes.push_back(std::move(node));
        }
        return nodes;
    }

    bool GetNodeStatus(const std::string &instanceId, uint32_t &status, int &problem) override
    {
        for (const DeviceTableEntry &row : ReadDeviceTable(m_path)) {
            if (!row.present || !EqualsNoCase(row.instanceId, instanceId)) continue;
            problem = row.problem;
            status = row.problem ? kNodeHasProblem : (kNodeDriverLoaded | kNodeStarted);
            return true;
        }
        return false;
    }

    bool SetFriendlyName(const std::string &instanceId, const std::string &name) override
    {
        return Change([&](DeviceTableEntry &row) {
            if (!row.present || !EqualsNoCase(row.instanceId, instanceId)) return false;
            row.friendlyName = name;
            return true;
        });
    }

    bool SetDeviceEnabled(const std::string &instanceId, bool enabled) override
    {
        return Change([&](DeviceTableEntry &row) {
            if (!row.present || !EqualsNoCase(row.instanceId, instanceId)) return false;
            if (!enabled)
                row.problem = kProblemDisabled;
            else if (row.problem == kProblemDisabled)
                row.problem = 0;
            return true;
        });
    }

    // The card leaves its storage face when it takes the command: its
    // CD-ROM row turns not present, which the simulated card watches for
    // before it brings up its modem face.
    bool SendScsiCommand(const std::string &interfacePath, const ScsiRequest &, int &systemError) override
    {
        systemError = 0;
        bool sent = Change([&](DeviceTableEntry &row) {
            if (!row.present || ClassOf(row.deviceClass) != DeviceClass::Cdrom || InterfacePath(row) != interfacePath)
                return false;
            row.present = false;
            return true;
        });
        if (!sent) systemError = ENOENT;
        return sent;
    }

    std::unique_ptr<IDeviceMonitor> CreateMonitor() override
    {
        int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0) return nullptr;
        // The table is replaced by a rename, so the folder is what to watch.
        if (inotify_add_watch(fd, FolderOf(m_path).c_str(),
                              IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE) < 0) {
            close(fd);
            return nullptr;
        }
        return std::make_unique<TableMonitor>(m_path, fd);
    }

private:
    // Applies the edit to every row it accepts; true when one did and the
    // table was written back.
    bool Change(const std::function<bool(DeviceTableEntry &)> &edit)
    {
        ScopedFolderLock lock(FolderOf(m_path));
        std::vector<DeviceTableEntry> rows = ReadDeviceTable(m_path);
        bool any = false;
        for (DeviceTableEntry &row : rows) any = edit(row) || any;
        return any && WriteDeviceTable(m_path, rows);
    }

    std::string m_path;
};

} // namespace

std::unique_ptr<IDeviceEnumerator> CreateDeviceTableEnumerator(const std::string &path)
{
    return std::make_unique<DeviceTableEnumerator>(path);
}

std::unique_ptr<IDeviceEnumerator> CreateDeviceEnumerator()
{
    std::string table = DeviceTablePath();
    if (!table.empty()) return CreateDeviceTableEnumerator(table);
    return CreateUdevEnumerator();
}

} // namespace platform
