// The installer's run: the texts, the removal, and the installation with its
// device wait and the collecting of the card's interfaces.
#include "Installer.h"

#include "InstallerSystem.h"
#include "boardinfo/BoardInfo.h"
#include "customize/Customize.h"
#include "drvsetup/CardRules.h"
#include "drvsetup/DrvSetup.h"

#include "platform/AsciiCase.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/LibraryLoader.h"
#include "platform/OsVersion.h"
#include "platform/Paths.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace installer {
namespace {

// Entry point given to the progress window: it calls Run on the dialog passed as its argument.
void RunInstaller(void *argument)
{
    static_cast<CProgressDlg *>(argument)->Run();
}

// The texts are UTF-16, while file paths, failure texts and console output use UTF-8.
std::string Narrow(const std::u16string &text)
{
    return platform::Utf16ToUtf8(text);
}

std::u16string Wide(const std::string &text)
{
    return platform::Utf8ToUtf16(text);
}

// The settings files the removal deletes, in the user data folder.
constexpr const char *kSettingsFiles[] = {"Setting.txt", "DefaultSetting.txt", "../Velmar_CDMA_1X/Config.ini"};

// Errors go to ec, so a missing folder or a file that cannot be removed is skipped.
void DeleteProgramLogs()
{
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(ProgramFolder(), ec)) {
        const std::string name = entry.path().filename().string();
        // "log*.txt", compared without regard to case as the system's search does.
        if (name.size() < 7) continue;
        if (platform::StartsWithNoCase(name, "log") && platform::EndsWithNoCase(name, ".txt") && entry.is_regular_file())
            std::filesystem::remove(entry.path(), ec);
    }
}

// The watcher library and the exports the run takes from it.
struct Watcher {
    // The library stays loaded while the run uses the exports; finish frees it.
    platform::Library library;
    void (*startWizard)() = nullptr;
    void (*startSignature)() = nullptr;
    unsigned long (*wizardThread)() = nullptr;
    void *(*signatureHandle)() = nullptr;
    int (*wizardCount)() = nullptr;
    void (*stopSignature)() = nullptr;
    void (*stopWizard)() = nullptr;

    bool Load()
    {
        if (!library.Load(ProgramFolder() + "WizWatch.dll")) return false;
        startWizard = library.Export<void (*)()>("StartWatchWizard");
        startSignature = library.Export<void (*)()>("StartWatchSignature");
        wizardThread = library.Export<unsigned long (*)()>("WizardThreadHandle");
        signatureHandle = library.Export<void *(*)()>("SignatureHandle");
        wizardCount = library.Export<int (*)()>("WizardWindowCount");
        stopSignature = library.Export<void (*)()>("StopWatchSignature");
        stopWizard = library.Export<void (*)()>("StopWatchWizard");
        // Only four of the seven exports are required. wizardCount and the two stop exports may be
        // null and are checked where they are used.
        return startWizard && wizardThread && startSignature && signatureHandle;
    }
};

// Each slot is released and set to null, so no slot keeps a pointer to a released installer.
void ReleaseAll(IDriverInstaller *(&drivers)[kDriverInstallerCount])
{
    for (IDriverInstaller *&driver : drivers) {
        ReleaseInstaller(driver);
        driver = nullptr;
    }
}

} // namespace

CProgressDlg::CProgressDlg(std::unique_ptr<IProgressWindow> window) : m_window(std::move(window)) {}

CProgressDlg::~CProgressDlg() = default;

// The window receives the RunInstaller function together with this dialog.
void CProgressDlg::Execute()
{
    m_window->Execute(&RunInstaller, this);
}

CInstallerBase::CInstallerBase(bool install, std::unique_ptr<IProgressWindow> window, ISystemSteps *steps)
    : CProgressDlg(std::move(window)), m_install(install), m_steps(steps)
{
}

std::u16string CInstallerBase::Text(const char16_t *key, const char16_t *section) const
{
    return m_texts.GetText(key, section);
}

void CInstallerBase::ShowProgress(const char16_t *key)
{
    Window().SetMessage(Text(key));
}

int CInstallerBase::ShowMessage(const std::u16string &text, unsigned style)
{
    // Every message box takes its title from the MsgBoxTitle text.
    return Window().MessageBox(text, Text(u"MsgBoxTitle"), style);
}

void CInstallerBase::Fail(const std::u16string &text)
{
    // Only the first failure is kept; an empty text is recorded as "failed".
    if (m_failure.empty()) m_failure = text.empty() ? "failed" : Narrow(text);
}

void CInstallerBase::Run()
{
    // Without a customization the path stays empty. The load then finds no file, and every text,
    // font and format falls back.
    std::u16string path;
    if (ICustomization *customization = CCustmizationMgr::Instance().GetCustomization())
        customization->GetSettingsFilePath(path);
    m_texts.Load(Narrow(path));
    // Set after the load so the window uses the new file's "Normal" font; the handle lives as long
    // as m_texts.
    Window().SetFont(m_texts.GetFont(u"Normal"));
    if (m_install)
        Install();
    else
        Remove();
}

void CInstallerBase::Remove()
{
    // 1. Nothing is removed while the card is plugged in.
    IDriverInstaller *ports = CreateInstaller(PortInfPath());
    // The alert is shown again for as long as the port driver reports the device. Without a port
    // installer there is no wait.
    while (ports && ports->IsDevicePresent(1, ""))
        ShowMessage(Text(u"DeviceExistAlert"), kIconInformation);

    // 2. The settings files and the program's logs.
    std::error_code ec;
    const std::string data = UserDataFolder();
    for (const char *file : kSettingsFiles)
        std::filesystem::remove(platform::Paths::Resolve(data, file), ec);
    DeleteProgramLogs();

    // 3. Only COM1 to COM12 keep their in-use marks.
    const int code = platform::GetOsCode();
    // Byte 0 keeps all 8 marks and byte 1 its low 4 bits, which makes 8 + 4 = 12 ports. Every byte
    // from index 2 on is cleared.
    if ((code == 4 || code == 5 || code == 6) && Is64BitSystem()) {
        std::string comDb = ReadComDb();
        comDb[1] = static_cast<char>(comDb[1] & 0x0F);
        for (size_t i = 2; i < comDb.size(); ++i)
            comDb[i] = 0;
        WriteComDb(comDb);
    }

    // 4. The dial-up entry: the user's files of it and, on Linux, the rest of
    // the system's set-up.
    const std::string entry = Narrow(Text(u"ConnectionName", u"Connection"));
    // The name becomes part of a file path, so it is rejected when empty, when it contains "/" or
    // when it starts with ".". A missing text comes back as the key itself, so "ConnectionName" is
    // then the name used.
    if (!entry.empty() && entry.find('/') == std::string::npos && entry[0] != '.') {
        const std::string base = platform::Paths::AppDataFolder() + "/velmarit/ppp/" + entry;
        // Removes the entry's file and its ".secrets" and ".chat" files, ignoring errors.
        for (const char *suffix : {"", ".secrets", ".chat"})
            std::filesystem::remove(base + suffix, ec);
    }
    std::string error;
    // A failed system step is recorded, but the removal goes on.
    if (m_steps && !m_steps->Remove(entry, error)) Fail(Wide(error));

    // 5. The service goes.
    RunDiskMonitor("-u");

    // 6. The card's CD-ROM comes back, plugged in or not.
    if (auto devices = platform::CreateDeviceEnumerator())
        for (const std::string &id : FindCardCdroms(*devices, false))
            SetCdromEnabled(*devices, id, true);

    // 7, 8. The drivers.
    ShowProgress(u"UninstallPort");
    // Each driver installer is created, used for one uninstall and released at once.
    if (IDriverInstaller *driver = CreateInstaller(PortInfPath())) {
        driver->Uninstall();
        ReleaseInstaller(driver);
    }
    ShowProgress(u"UinstallModem");
    if (IDriverInstaller *driver = CreateInstaller(ModemInfPath())) {
        driver->Uninstall();
        ReleaseInstaller(driver);
    }

    // 9.
    GetHardware()->AfterFailureOrRemoval();
    // Released last because the plug-in wait at the start used it.
    ReleaseInstaller(ports);
}

bool CUpdateInstaller::WaitForDevice()
{
    auto devices = platform::CreateDeviceEnumerator();
    // Without a device enumerator there is nothing to wait for, and the wait fails at once.
    if (!devices) return false;
    std::string cdrom;
    // The alert appears only when neither a switchable CD-ROM nor any card CD-ROM is present.
    if (!FindSwitchableCdrom(*devices, cdrom) && FindCardCdroms(*devices, true).empty()) {
        // Said on the console too: without a display the window shows nothing.
        ShowProgress(u"PlugAlert");
        std::printf("%s\n", Narrow(Text(u"PlugAlert")).c_str());
        std::fflush(stdout);
    }
    IBoardHardware *board = GetHardware();
    // Tick differences are computed in unsigned 32 bits, so they stay right across a wrap. A start
    // of 0xFFFFFFF0 and a current tick of 0x10 give 0x20.
    const uint32_t start = platform::GetTickCount();
    for (;;) {
        if (board->PollPending()) {
            board->PollStep1();
            board->PollStep2();
        }
        // After a switch command the loop sleeps, giving the device time to settle before the
        // search below.
        if (FindSwitchableCdrom(*devices, cdrom)) {
            SendSwitchCommand(*devices, cdrom);
            platform::Sleep(kSwitchSettleMs);
        }
        // The card's composite device: a present node of one of the
        // supported USB devices (the device search gives no compatible
        // identifiers; the instance identifier stands for them in the log).
        for (const platform::DeviceNode &node : devices->EnumerateDevices(platform::DeviceClass::Any)) {
            const std::string id = platform::UpperAscii(node.instanceId);
            for (const char *usb : kSupportedUsbDevices) {
                // CD-ROM nodes are skipped, so the card's storage function never counts as the
                // composite device.
                if (id.find(usb) == std::string::npos || node.deviceClass == platform::DeviceClass::Cdrom) continue;
                Log("Device Compatible ID : %s", id.c_str());
                return true;
            }
        }
        // The timeout is checked after a full scan, so at least one scan always runs.
        if (platform::GetTickCount() - start >= kDeviceWaitMs) return false;
        platform::Sleep(kDeviceRoundMs);
    }
}

// Each round takes one present row, drops the rows of other products and records the taken row,
// until no row has an installer.
std::vector<TInterfaceRow> CUpdateInstaller::Collect()
{
    std::vector<TInterfaceRow> collected;
    for (;;) {
        bool anyLeft = false, requiredLeft = false;
        for (const TInterfaceRow &row : m_rows) {
            anyLeft |= row.installer != nullptr;
            requiredLeft |= row.installer && row.required;
        }
        // Rows are marked done by setting their installer to null, so an all-null table ends the
        // collecting.
        if (!anyLeft) break;

        TInterfaceRow *taken = nullptr;
        // While any required row is left, the loop waits for any present row, required or not. It
        // gives up after kInterfaceWaitMs.
        if (requiredLeft) {
            const uint32_t start = platform::GetTickCount();
            while (!taken) {
                for (TInterfaceRow &row : m_rows)
                    if (row.installer && row.installer->IsDevicePresent(0, row.hardwareId)) {
                        taken = &row;
                        break;
                    }
                if (taken) break;
                if (platform::GetTickCount() - start >= kInterfaceWaitMs) {
                    ShowMessage(Text(u"NewDeviceTimeout"), kIconWarning);
                    Fail(Text(u"NewDeviceTimeout"));
                    // On timeout the rows collected so far are returned, and the run has recorded
                    // its failure.
                    return collected;
                }
                platform::Sleep(kInterfacePollMs);
            }
        } else {
            for (TInterfaceRow &row : m_rows) {
                if (!row.installer) continue;
                if (row.installer->IsDevicePresent(0, row.hardwareId)) {
                    taken = &row;
                    break;
                }
                // Absent optional rows before the first present row are dropped now; the rest wait
                // for the next round.
                row.installer = nullptr; // optional and absent: dropped
            }
            if (!taken) break;
        }

        // Rows whose hardware ID lacks the taken row's product code are dropped, so every
        // collected row belongs to one product.
        const std::string product = ProductCodeOf(taken->hardwareId);
        for (TInterfaceRow &row : m_rows)
            if (row.hardwareId.find(product) == std::string::npos) row.installer = nullptr;
        // The copy is made before the installer is set to null, so the collected row keeps its
        // installer pointer.
        collected.push_back(*taken);
        taken->installer = nullptr;
    }
    return collected;
}

void CUpdateInstaller::Install()
{
    // What a failed run must take back: the card's rules, when this run wrote them.
    const std::string rulesPath = drvsetup::UnderRoot(drvsetup::SystemRoot(), drvsetup::kRulesFile);
    // Checked before any change, so a failed run removes the rules only when this run created
    // them.
    const bool hadRules = std::filesystem::exists(rulesPath);

    // 1. COM1 to COM12 reserved, so that the card's ports take COM13 upward.
    const std::string savedComDb = ReadComDb();
    std::string reserved = savedComDb;
    // 0xFF in byte 0 and 0x0F in byte 1 mark 8 + 4 = 12 ports in use, so the next free mark is
    // COM13.
    reserved[0] = static_cast<char>(0xFF);
    reserved[1] = 0x0F;
    WriteComDb(reserved);

    // 2. The driver installers and the table.
    m_drivers[0] = CreateInstaller(ModemInfPath());
    for (size_t i = 1; i < kDriverInstallerCount; ++i)
        m_drivers[i] = CreateInstaller(PortInfPath());
    m_rows.clear();
    for (const TInterfaceTableRow &entry : kInterfaceRows) {
        const bool modem = entry.installer == RowInstaller::M;
        m_rows.push_back({m_drivers[static_cast<size_t>(entry.installer)], entry.hardwareId,
                          modem ? u"InstallModem" : u"InstallPort", modem ? u"FailInstallModem" : u"FailInstallPort",
                          entry.required});
    }

    // 3. The watcher.
    Watcher watcher;
    // The watcher never started, so finish is not used. The drivers and the COM marks are put back
    // here instead.
    if (!watcher.Load()) {
        ShowMessage(u"WizWatch.dll not found or crashed", kIconWarning);
        Fail(u"WizWatch.dll not found or crashed");
        ReleaseAll(m_drivers);
        WriteComDb(savedComDb);
        return;
    }
    watcher.startWizard();
    watcher.startSignature();
    // A thread handle of 0 skips the priority change.
    if (unsigned long thread = watcher.wizardThread()) {
        sched_param param{};
        param.sched_priority = sched_get_priority_max(SCHED_RR);
        pthread_setschedparam(static_cast<pthread_t>(thread), SCHED_RR, &param); // needs root; best effort
    }
    // Niceness 5 for the calling thread.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5); // below normal

    // finish is used by both exits after the watcher starts. The drivers are released only here,
    // after the collected rows are done with them.
    auto finish = [&] {
        if (!watcher.stopSignature || !watcher.stopWizard) {
            ShowMessage(u"function StopWatchSignature or StopWatchWizard not difined", kIconWarning);
            Fail(u"function StopWatchSignature or StopWatchWizard not difined");
        } else {
            watcher.stopSignature();
            watcher.stopWizard();
        }
        watcher.library.Free();
        ReleaseAll(m_drivers);
        WriteComDb(savedComDb);
    };

    // 4. The card.
    if (!WaitForDevice()) {
        ShowMessage(Text(u"NewDeviceTimeout"), kIconWarning);
        Fail(Text(u"NewDeviceTimeout"));
        finish();
        return;
    }

    // 5, 6.
    const std::vector<TInterfaceRow> collected = Collect();
    std::printf("找到%d个新硬件\n", static_cast<int>(collected.size()));
    std::fflush(stdout);
    // The first row's progress text is shown while the run waits for the wizard windows.
    if (!collected.empty()) ShowProgress(collected.front().progressKey);

    // 7. The system's wizard windows.
    for (int i = 0; i < kWizardPolls; ++i) {
        // Waits until the watcher counts at least two more wizard windows than rows collected, for
        // example 5 for 3 rows. Without the count export, all kWizardPolls rounds are spent.
        if (watcher.wizardCount && watcher.wizardCount() >= static_cast<int>(collected.size()) + 2) {
            platform::Sleep(kWizardSettleMs);
            break;
        }
        platform::Sleep(kWizardPollMs);
    }

    // 8. The drivers, in order; the first failure ends the run.
    bool lastOk = false, reboot = false;
    for (const TInterfaceRow &row : collected) {
        std::printf("更新硬件%s的驱动\n", row.hardwareId.c_str());
        std::fflush(stdout);
        ShowProgress(row.progressKey);
        bool needsReboot = false;
        // Cleared so the code shown comes from this update. A row without an installer fails with
        // whatever errno then holds.
        errno = 0;
        lastOk = row.installer && row.installer->UpdateDriver(row.hardwareId, needsReboot);
        if (!lastOk) {
            const int error = errno;
            char code[16];
            std::snprintf(code, sizeof code, "(%d)", error);
            // The error number is appended to the failure text, for example "(2)".
            ShowMessage(Text(row.failureKey) + Wide(code), kIconWarning);
            Fail(Text(row.failureKey) + Wide(code));
            break;
        }
        // One driver that needs a reboot is enough to change the final message to Reboot.
        reboot |= needsReboot;
        std::printf("更新硬件%s的驱动完成\n", row.hardwareId.c_str());
        std::fflush(stdout);
        platform::Sleep(kAfterDriverMs);
    }

    // 9. On Linux the dial-up set-up belongs to a working installation.
    std::string setupError;
    // The dial-up set-up runs only after every driver has succeeded.
    if (lastOk && m_steps && !m_steps->Install(setupError)) {
        lastOk = false;
        ShowMessage(Text(u"FailDialUpSetup") + u" " + Wide(setupError), kIconWarning);
        Fail(Text(u"FailDialUpSetup") + u" " + Wide(setupError));
    }
    if (lastOk) {
        GetHardware()->AfterSuccess();
        // The card's CD-ROMs are disabled on success; Remove enables them again.
        if (auto devices = platform::CreateDeviceEnumerator())
            for (const std::string &id : FindCardCdroms(*devices, true))
                SetCdromEnabled(*devices, id, false);
        RunDiskMonitor("-u");
        RunDiskMonitor("-r");
        ShowMessage(Text(reboot ? u"Reboot" : u"InstallOK"), kIconInformation);
    } else {
        // Nothing collected is a failure too: no driver was installed.
        Fail(Text(u"NewDeviceTimeout"));
        if (!hadRules) drvsetup::RemoveRules(drvsetup::SystemRoot());
        // Runs on every failure after the watcher started, including a failed dial-up set-up.
        GetHardware()->AfterFailureOrRemoval();
    }

    // 10.
    finish();
}

} // namespace installer
