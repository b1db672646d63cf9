// The driver installer of one INF file on Linux: presence from the device
// search, driver installation as binding to the USB serial driver (or, with
// a device table, the table row's driver state).
#include "drvsetup/CardRules.h"
#include "drvsetup/DrvSetup.h"

#include "platform/AsciiCase.h"
#include "platform/DeviceEnumerator.h"
#include "platform/DeviceTable.h"

#include <algorithm>
#include <cerrno>

namespace drvsetup {
namespace {

constexpr int kProblemCannotStart = 10;

std::string Trim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// "USB\VID_3A9C&PID_FFFE&MI_01" -> vendor "3a9c", product "fffe".
bool VendorProduct(const std::string &id, std::string &vendor, std::string &product)
{
    const std::string upper = platform::UpperAscii(id);
    const auto v = upper.find("VID_");
    const auto p = upper.find("PID_");
    if (v == std::string::npos || p == std::string::npos) return false;
    vendor = platform::LowerAscii(upper.substr(v + 4, 4));
    product = platform::LowerAscii(upper.substr(p + 4, 4));
    return vendor.size() == 4 && product.size() == 4;
}

class LinuxDriverInstaller : public IDriverInstaller {
public:
    explicit LinuxDriverInstaller(std::vector<std::string> ids) : m_ids(std::move(ids)) {}

    void Uninstall() override
    {
        // The rules serve every interface of the card; the port INF's removal
        // (the installer removes the port drivers first) takes them away.
        if (std::any_of(m_ids.begin(), m_ids.end(), [](const std::string &id) { return id.find("&MI_01") != std::string::npos; }))
            RemoveRules(SystemRoot());
    }

    bool IsDevicePresent(int any, const std::string &hardwareId) override
    {
        auto devices = platform::CreateDeviceEnumerator();
        if (!devices) return false;
        const std::string wanted = platform::UpperAscii(hardwareId);
        for (const platform::DeviceNode &node : devices->EnumerateDevices(platform::DeviceClass::Any)) {
            const std::string id = platform::UpperAscii(node.instanceId);
            if (any) {
                for (const std::string &mine : m_ids)
                    if (Matches(id, mine)) return true;
            } else if (!wanted.empty() && Matches(id, wanted)) {
                return true;
            }
        }
        return false;
    }

    bool UpdateDriver(const std::string &hardwareId, bool &needsReboot) override
    {
        needsReboot = false;
        std::string vendor, product;
        if (!VendorProduct(hardwareId, vendor, product)) {
            errno = EINVAL;
            return false;
        }
        // The rules serve the card at every plug, whichever source the
        // devices come from.
        const std::string root = SystemRoot();
        if (!InstallRules(root)) return false;
        const std::string tablePath = platform::DeviceTablePath();
        if (!tablePath.empty()) return UpdateTableRow(tablePath, platform::UpperAscii(hardwareId));
        // Without the driver loaded the rules bind the card at its next plug.
        if (!BindToSerialDriver(root, vendor, product) && errno != ENODEV) return false;
        return true;
    }

private:
    // An instance identifier belongs to a hardware identifier when it is that
    // identifier followed by the instance part.
    static bool Matches(const std::string &instanceId, const std::string &hardwareId)
    {
        return instanceId == hardwareId || instanceId.rfind(hardwareId + "\\", 0) == 0;
    }

    bool UpdateTableRow(const std::string &path, const std::string &hardwareId)
    {
        std::vector<platform::DeviceTableEntry> rows = platform::ReadDeviceTable(path);
        for (platform::DeviceTableEntry &row : rows) {
            if (!row.present || !Matches(platform::UpperAscii(row.instanceId), hardwareId)) continue;
            if (row.problem == kProblemCannotStart) {
                errno = EIO;
                return false;
            }
            if (row.problem == platform::kProblemNoDriver) {
                row.problem = 0;
                if (!platform::WriteDeviceTable(path, rows)) return false;
            }
            return true;
        }
        errno = ENODEV;
        return false;
    }

    std::vector<std::string> m_ids;
};

} // namespace

std::vector<std::string> InfIds(const std::string &infPath)
{
    // The hardware sections of the card's two INF files: the modem interface
    // of each product, and its serial-port interfaces.
    static const std::vector<std::string> modems = {
        "USB\\VID_05C6&PID_3197&MI_00", "USB\\VID_05C6&PID_6000&MI_00", "USB\\VID_3A9C&PID_FFFE&MI_00",
        "USB\\VID_3A9C&PID_FFFD&MI_00", "USB\\VID_3A9C&PID_FFFF&MI_00", "USB\\VID_3A9C&PID_FFFA&MI_00",
        "USB\\VID_3A9C&PID_FFF9&MI_00", "USB\\VID_3A9C&PID_FFF8&MI_00", "USB\\VID_3A9C&PID_FFF7&MI_00",
        "USB\\VID_3A9C&PID_FFF6&MI_01", "USB\\VID_3A9C&PID_FFF1&MI_00",
    };
    static const std::vector<std::string> ports = {
        "USB\\VID_05C6&PID_3197&MI_01", "USB\\VID_05C6&PID_6000&MI_01", "USB\\VID_05C6&PID_6000&MI_02",
        "USB\\VID_3A9C&PID_FFFE&MI_01", "USB\\VID_3A9C&PID_FFFE&MI_02", "USB\\VID_3A9C&PID_FFFE&MI_03",
        "USB\\VID_3A9C&PID_FFFD&MI_01", "USB\\VID_3A9C&PID_FFFD&MI_02", "USB\\VID_3A9C&PID_FFFF&MI_01",
        "USB\\VID_3A9C&PID_FFFF&MI_02", "USB\\VID_3A9C&PID_FFFF&MI_03", "USB\\VID_3A9C&PID_FFF9&MI_01",
        "USB\\VID_3A9C&PID_FFF8&MI_01", "USB\\VID_3A9C&PID_FFF8&MI_02", "USB\\VID_3A9C&PID_FFF8&MI_03",
        "USB\\VID_3A9C&PID_FFF7&MI_01", "USB\\VID_3A9C&PID_FFF7&MI_02", "USB\\VID_3A9C&PID_FFF7&MI_03",
        "USB\\VID_3A9C&PID_FFF7&MI_04", "USB\\VID_3A9C&PID_FFF6&MI_02", "USB\\VID_3A9C&PID_FFF6&MI_03",
        "USB\\VID_3A9C&PID_FFF6&MI_04", "USB\\VID_3A9C&PID_FFF1&MI_01", "USB\\VID_3A9C&PID_FFF1&MI_02",
        "USB\\VID_3A9C&PID_FFF1&MI_03", "USB\\VID_3A9C&PID_FFF1&MI_04",
    };
    const auto slash = infPath.find_last_of('/');
    const std::string name = platform::LowerAscii(slash == std::string::npos ? infPath : infPath.substr(slash + 1));
    if (name == "velmarmtmdm.inf") return modems;
    if (name == "velmarmtser.inf") return ports;
    return {};
}

} // namespace drvsetup

IDriverInstaller *CreateInstaller(const std::string &infPath)
{
    std::vector<std::string> ids = drvsetup::InfIds(infPath);
    if (ids.empty()) return nullptr;
    return new drvsetup::LinuxDriverInstaller(std::move(ids));
}

void ReleaseInstaller(IDriverInstaller *installer)
{
    delete static_cast<drvsetup::LinuxDriverInstaller *>(installer);
}
