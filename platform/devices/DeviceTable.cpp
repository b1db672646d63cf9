/*
 * Reads and writes the device table: a text file of tab-separated rows of seven fields, whose path
 * comes from an environment variable. Reading skips blank lines, comment lines and rows with any
 * other field count. Writing emits a header comment, then flattens tabs and line breaks inside
 * each field so that every entry stays one seven-field row.
 */
#include "platform/DeviceTable.h"

#include "platform/FileUtil.h"

#include <cstdlib>
#include <sstream>

namespace platform {
namespace {

// Keeps empty fields: "a\t\tb" gives three fields and "" gives one, so a row always has one more
// field than it has tabs.
std::vector<std::string> SplitTabs(const std::string &line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

// Without this, a name holding a tab would write an eight-field row, which the reader would then
// drop.
std::string Clean(const std::string &text)
{
    std::string out;
    for (char c : text) out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    return out;
}

} // namespace

std::string DeviceTablePath()
{
    const char *value = std::getenv(kDeviceTableVariable);
    // An unset variable gives an empty path, which ReadDeviceTable treats as no table.
    return value ? std::string(value) : std::string();
}

std::vector<DeviceTableEntry> ReadDeviceTable(const std::string &path)
{
    std::vector<DeviceTableEntry> entries;
    std::string content;
    if (path.empty() || !ReadWholeFile(path, content)) return entries;
    std::istringstream in(content);
    std::string line;
    while (std::getline(in, line)) {
        // Drops the carriage return left by CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto f = SplitTabs(line);
        if (f.size() != 7) continue;
        DeviceTableEntry e;
        e.deviceClass = f[0];
        e.hardwareId = f[1];
        e.instanceId = f[2];
        e.portName = f[3];
        e.friendlyName = f[4];
        // Only exactly "1" means present. atoi turns a non-numeric problem field into 0, meaning
        // no problem.
        e.present = f[5] == "1";
        e.problem = std::atoi(f[6].c_str());
        entries.push_back(std::move(e));
    }
    return entries;
}

bool WriteDeviceTable(const std::string &path, const std::vector<DeviceTableEntry> &entries)
{
    std::string out = "# class\thardware-id\tinstance-id\tport\tfriendly-name\tpresent\tproblem\n";
    for (const auto &e : entries) {
        out += Clean(e.deviceClass) + '\t' + Clean(e.hardwareId) + '\t' + Clean(e.instanceId) + '\t' +
               Clean(e.portName) + '\t' + Clean(e.friendlyName) + '\t' + (e.present ? "1" : "0") + '\t' +
               std::to_string(e.problem) + '\n';
    }
    return WriteFileAtomically(path, out);
}

} // namespace platform
