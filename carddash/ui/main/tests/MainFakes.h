// A recording main window and a scripted device session for the tests of
// the main window's controller.
#pragma once

#include "carddash/ui/MainController.h"
#include "carddash/ui/MainNames.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace maintest {


// Stands in for the main window and the device session so the main window's controller can be
// driven without a screen or a card. RecordingView keeps every call the controller makes in public
// fields, either as the latest value or appended in call order, and tests read those fields
// afterwards. ScriptedSession answers each query from a public field that the test sets
// beforehand, and counts the commands it receives. The only scripted sequences are the message-box
// answers, which are used up one per ShowMessage call, and a call that ends after a set number of
// CallActive checks.
class RecordingView : public carddash::ui::IMainView {
public:
    void ShowItem(int id, bool show) override { shown[id] = show; }
    void EnableItem(int id, bool enable) override { enabled[id] = enable; }
    // Only panel numbers in panels are reported as present, so by default any panel other than 1
    // or 2 counts as missing.
    bool HasPanel(int n) override { return panels.count(n) != 0; }
    bool HasPhonebookWindow() override { return phonebook; }
    void ShowPanel(int n) override { panelShows.push_back(n); }
    void SetConnectionText(const std::string &text) override { connectionText = text; }
    void SetOperatorName(const std::string &text) override { operatorName = text; }
    void SetConnectPhase(int phase) override { phases.push_back(phase); }
    void ReloadRecords() override { ++reloads; }
    void SetClockText(const std::string &text, bool first) override { clocks.emplace_back(text, first); }
    void ShowLockState(int lockType) override { lockShown = lockType; }
    // timers holds only live timers: setting an id again replaces its period, and KillTimer
    // removes the entry.
    void SetTimer(unsigned id, uint32_t periodMs) override { timers[id] = periodMs; }
    void KillTimer(unsigned id) override { timers.erase(id); }
    // The balloon's title and text are joined with '|' so a test can compare both in one string.
    void AddConnectedTray(int icon, const std::string &tip, const std::string &title, const std::string &text) override
    {
        trayIcon = icon;
        trayTip = tip;
        balloon = title + "|" + text;
        trayAdded = true;
    }
    void ModifyConnectedTray(int icon, const std::string &tip) override
    {
        trayIcon = icon;
        trayTip = tip;
    }
    // Only the flag is cleared, so the last icon and tip can still be read after removal.
    void DeleteConnectedTray() override { trayAdded = false; }
    void ShowMainBalloon(const std::string &title, const std::string &text) override
    {
        mainBalloon = title + "|" + text;
    }
    // Each box's text and type are recorded, then the front answer is returned; with answers {6,
    // 7}, three calls return 6, 7 and then 1.
    int ShowMessage(const std::string &text, unsigned type) override
    {
        boxes.push_back(text);
        boxTypes.push_back(type);
        if (answers.empty()) return 1;
        int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    void ShowNotice(const std::string &title, const std::string &message, const std::string &detail) override
    {
        notices.push_back(title + "|" + message + "|" + detail);
    }
    // The looping flag is ignored, and StopSounds records nothing.
    void PlaySound(const std::string &file, bool) override { sounds.push_back(file); }
    void StopSounds() override {}
    void OpenPage(const std::string &address) override { pages.push_back(address); }
    void Post(carddash::DashEvent event) override { posted.push_back(std::move(event)); }
    void PostClose() override { ++closes; }
    void HideWhileClosing() override { hiddenForClose = true; }
    void EndMessageLoop() override { ended = true; }

    // An id that was never shown and an id last hidden both read as false.
    bool IsShown(int id) const
    {
        auto it = shown.find(id);
        return it != shown.end() && it->second;
    }
    // The status pictures shown among first .. first + count - 1.
    std::vector<int> ShownAmong(int first, int count) const
    {
        std::vector<int> out;
        for (int id = first; id < first + count; ++id)
            if (IsShown(id)) out.push_back(id);
        return out;
    }

    std::set<int> panels{1, 2};
    bool phonebook = true;
    std::map<int, bool> shown, enabled;
    std::vector<int> panelShows, phases;
    std::string connectionText, operatorName, trayTip, balloon, mainBalloon;
    std::vector<std::pair<std::string, bool>> clocks;
    // Stays -1 until ShowLockState is called.
    int lockShown = -1;
    std::map<unsigned, uint32_t> timers;
    int trayIcon = 0;
    bool trayAdded = false;
    std::vector<std::string> boxes, notices, sounds, pages;
    std::vector<unsigned> boxTypes;
    std::vector<int> answers;
    std::vector<carddash::DashEvent> posted;
    int reloads = 0;
    int closes = 0;
    bool hiddenForClose = false;
    bool ended = false;
};

// Reports the configured device state and counts commands, so a test can check how often the
// controller dialled, polled or shut down.
class ScriptedSession : public carddash::ui::IMainSession {
public:
    int DialState() override { return dialState; }
    bool UsesRelayer() override { return relayer; }
    bool HasService() override { return service; }
    bool IsDeviceDetected() override { return detected; }
    void PollNetwork() override { ++polls; }
    // Counted even when canDial makes the attempt fail.
    bool StartDialThread() override
    {
        ++dials;
        return canDial;
    }
    void Disconnect() override { ++disconnects; }
    // Resets dialState, so DialState reads 0 after any shutdown.
    void Shutdown() override
    {
        ++shutdowns;
        dialState = 0;
    }
    carddash::TTrafficBlock UpdateTraffic() override { return traffic; }
    void RequestNetworkTime() override { ++timeQueries; }
    // mode is written even when networkModeOk reports failure.
    bool QueryNetworkMode(int &mode) override
    {
        mode = networkMode;
        return networkModeOk;
    }
    bool MessagesLoaded() override { return messagesLoaded; }
    std::string NetworkName() override { return networkName; }
    void ReadArrivedMessage(carddash::CardStorage storage, int index) override { arrived.emplace_back(storage, index); }
    // With callActive true and callEnding 3, the first two checks return true and the third
    // returns false; a callEnding of 0 leaves callActive unchanged.
    bool CallActive() override
    {
        // A call ends a few checks after it was asked to.
        if (callEnding > 0 && --callEnding == 0) callActive = false;
        return callActive;
    }
    void BeginCloseWork(bool hangUp, bool endCall) override { closeWork.emplace_back(hangUp, endCall); }
    void HandleRemoval() override { ++removals; }

    int dialState = 0;
    // By default a device is detected, the service is present, dialling succeeds and no relayer is
    // used.
    bool relayer = false, service = true, detected = true, canDial = true;
    carddash::TTrafficBlock traffic;
    int networkMode = 2;
    bool networkModeOk = true;
    bool messagesLoaded = false, callActive = false;
    std::string networkName;
    int callEnding = 0;
    int polls = 0, dials = 0, disconnects = 0, shutdowns = 0, timeQueries = 0, removals = 0;
    std::vector<std::pair<bool, bool>> closeWork; // hang up, end the call
    std::vector<std::pair<carddash::CardStorage, int>> arrived;
};

} // namespace maintest
