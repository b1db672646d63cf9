// The card's faces and kinds: plugging in and out, the CD-ROM face that the
// storage switch (a device-table change here) turns into the modem face,
// and the device-table rows that show all of it.
#include "SimCardImpl.h"

#include "DeviceEntries.h"

#include "platform/DeviceTable.h"
#include "platform/FileLock.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <sys/inotify.h>
#include <unistd.h>

namespace cardsim {
namespace {

// Pairs an enum value with its text name; the tables below are searched linearly in both
// directions.
template <typename T> struct Named {
    T value;
    const char *name;
};

// Kind names used by CardKindName and ParseCardKind; a kind missing here prints as "?" and cannot
// be parsed.
constexpr std::array<Named<CardKind>, 3> kKinds = {{
    {CardKind::Usb, "usb"},
    {CardKind::UsbInterface2, "usb-if2"},
    {CardKind::Pcmcia, "pcmcia"},
}};

constexpr std::array<Named<CardFace>, 2> kFaces = {{{CardFace::Cdrom, "cdrom"}, {CardFace::Modem, "modem"}}};

// Returns the name of the first entry holding the value, or "?" when none does, so the result is
// never null.
template <typename T, size_t N> const char *NameOf(const std::array<Named<T>, N> &names, T value)
{
    for (const auto &entry : names)
        if (entry.value == value) return entry.name;
    return "?";
}

// Sets value only on an exact, case-sensitive match; on failure value is left untouched and false
// is returned.
template <typename T, size_t N> bool ParseName(const std::array<Named<T>, N> &names, const std::string &text, T &value)
{
    for (const auto &entry : names)
        if (text == entry.name) {
            value = entry.value;
            return true;
        }
    return false;
}

} // namespace

const char *CardKindName(CardKind kind)
{
    return NameOf(kKinds, kind);
}

bool ParseCardKind(const std::string &name, CardKind &kind)
{
    return ParseName(kKinds, name, kind);
}

const char *CardFaceName(CardFace face)
{
    return NameOf(kFaces, face);
}

bool ParseCardFace(const std::string &name, CardFace &face)
{
    return ParseName(kFaces, name, face);
}

// Every kind has every port except usb-if2, which has no interface 1; OpenPortsLocked skips the
// ports this rejects.
bool SimCard::Impl::HasPort(Port port) const
{
    return !(kind == CardKind::UsbInterface2 && port == Port::Interface1);
}

bool SimCard::HasPort(Port port) const
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->HasPort(port);
}

// Rebuilds the rows from the faces shown so far. The CD-ROM row is listed once that face was
// shown, and is present only while the card is in and showing it. The modem rows are listed once
// that face was shown. The ids written last time go to the update so rows now absent can be
// dropped, and tableIds is replaced even when the write fails. Without a table path nothing is
// written and the call succeeds.
bool SimCard::Impl::WriteTableLocked()
{
    if (options.deviceTablePath.empty()) return true;
    std::vector<platform::DeviceTableEntry> entries;
    if (cdromShown) {
        const std::string cdrom = (std::filesystem::path(options.runDir) / "cdrom").string();
        entries.push_back(CdromDeviceEntry(cdrom, inserted && face == CardFace::Cdrom));
    }
    if (modemShown) {
        auto rows = CardDeviceEntries(kind, card.modelPid, paths, PortsUpLocked());
        entries.insert(entries.end(), rows.begin(), rows.end());
    }
    bool ok = UpdateDeviceTable(options.deviceTablePath, tableIds, entries);
    tableIds.clear();
    for (const auto &e : entries)
        tableIds.push_back(e.instanceId);
    if (!ok) lastError = "cannot write the device table " + options.deviceTablePath;
    // PCMCIA port names are published only after a successful write while the ports are up.
    if (ok && kind == CardKind::Pcmcia && PortsUpLocked()) PublishPcmciaPortNames(paths);
    return ok;
}

// Plugs in with plugFace, opening the ports first for the modem face. If the table write fails,
// inserted is reset and any modem ports are closed again.
bool SimCard::Impl::PlugInLocked()
{
    face = plugFace;
    if (face == CardFace::Modem) {
        if (!OpenPortsLocked()) return false;
        modemShown = true;
    } else {
        cdromShown = true;
    }
    inserted = true;
    if (WriteTableLocked()) return true;
    if (face == CardFace::Modem) ClosePortsLocked();
    inserted = false;
    return false;
}

void SimCard::Impl::PullOutLocked()
{
    // Pulling out a card that is not in does nothing, not even a table write.
    if (!inserted) return;
    if (face == CardFace::Modem) ClosePortsLocked();
    inserted = false;
    // The write's result is ignored; the rows now show the card as out.
    WriteTableLocked();
}

// Before start this only makes the modem the plug-in face. Once started the card must be in. From
// the CD-ROM face it opens the ports and lists the modem rows, and the CD-ROM row stays listed but
// not present.
bool SimCard::Impl::SwitchToModemLocked()
{
    if (!started) {
        plugFace = CardFace::Modem;
        face = plugFace;
        return true;
    }
    if (!inserted) {
        lastError = "the card is not in";
        return false;
    }
    // Already the modem: nothing is opened or written.
    if (face == CardFace::Modem) return true;
    if (!OpenPortsLocked()) return false;
    face = CardFace::Modem;
    modemShown = true;
    return WriteTableLocked();
}

// Unlike the switch to the modem, plugFace changes even when the card is out and the call fails.
bool SimCard::Impl::ShowCdromFaceLocked()
{
    // From now on the card also plugs in as a CD-ROM.
    plugFace = CardFace::Cdrom;
    if (!started) {
        face = plugFace;
        return true;
    }
    if (!inserted) {
        lastError = "the card is not in";
        return false;
    }
    if (face == CardFace::Cdrom) return true;
    // The modem rows stay listed because modemShown stays set, now written with the ports down.
    ClosePortsLocked();
    face = CardFace::Cdrom;
    cdromShown = true;
    return WriteTableLocked();
}

void SimCard::Impl::WatchTableLocked()
{
    // Watches only when there is a table path, and at most once; a failed init leaves tableWatch
    // at -1.
    if (options.deviceTablePath.empty() || tableWatch >= 0) return;
    tableWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (tableWatch < 0) return;
    // The table is replaced by a rename, so its folder is what to watch.
    if (inotify_add_watch(tableWatch, platform::FolderOf(options.deviceTablePath).c_str(),
                          IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) < 0)
        UnwatchTableLocked();
    // Wakes the I/O thread so its next poll uses the new descriptor in slot 1; this also happens
    // after a failed add_watch closed it.
    wake.Set();
}

void SimCard::Impl::UnwatchTableLocked()
{
    if (tableWatch < 0) return;
    close(tableWatch);
    tableWatch = -1;
}

void SimCard::Impl::TableChangedLocked()
{
    // Drains every pending event unread. Any change leads to one re-read of the table; the buffer
    // is aligned for inotify_event records.
    alignas(inotify_event) char buffer[4096];
    while (read(tableWatch, buffer, sizeof buffer) > 0) {
    }
    // Only a card that is in and showing the CD-ROM can be switched.
    if (!inserted || face != CardFace::Cdrom) return;
    // The id comes from an entry built with an empty path, to match the row WriteTableLocked
    // wrote.
    const std::string id = CdromDeviceEntry("", true).instanceId;
    for (const auto &row : platform::ReadDeviceTable(options.deviceTablePath))
        if (row.instanceId == id && !row.present) {
            SwitchToModemLocked();
            return;
        }
}

// While the ports are up, a kind change closes them and reopens the new kind's set; if reopening
// fails the card counts as out. The table is rewritten only once started, and its result is
// ignored.
void SimCard::SetKind(CardKind kind)
{
    std::lock_guard<std::mutex> guard(m->lock);
    if (kind == m->kind) return;
    const bool up = m->PortsUpLocked();
    if (up) m->ClosePortsLocked();
    m->kind = kind;
    if (up && !m->OpenPortsLocked()) {
        // The new kind's ports could not be made: the card is out.
        m->inserted = false;
    }
    if (m->started) m->WriteTableLocked();
}

CardKind SimCard::Kind() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->kind;
}

CardFace SimCard::Face() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->face;
}

bool SimCard::SwitchToModem()
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->SwitchToModemLocked();
}

bool SimCard::ShowCdromFace()
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->ShowCdromFaceLocked();
}

// Waits until the card is in with the given face, for at most timeoutMs (a negative value counts
// as zero). The I/O loop notifies stateChanged after each pass. Returns whether the condition
// held.
bool SimCard::WaitFace(CardFace face, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard(m->lock);
    return m->stateChanged.wait_for(guard, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                    [&] { return m->inserted && m->face == face; });
}

} // namespace cardsim
