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

struct Posted {
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};

class RecordingView : public carddash::ui::IMainView {
public:
    void ShowItem(int id, bool show) override { shown[id] = show; }
    void EnableItem(int id, bool enable) override { enabled[id] = enable; }
    bool HasPanel(int n) override { return panels.count(n) != 0; }
    bool HasPhonebookWindow() override { return phonebook; }
    void ShowPanel(int n) override { panelShows.push_back(n); }
    void SetConnectionText(const std::string &text) override { connectionText = text; }
    void SetOperatorName(const std::string &text) override { operatorName = text; }
    void SetConnectPhase(int phase) override { phases.push_back(phase); }
    void ReloadRecords() override { ++reloads; }
    void SetClockText(const std::string &text, bool first) override { clocks.emplace_back(text, first); }
    void ShowLockState(int lockType) override { lockShown = lockType; }
    void SetTimer(unsigned id, uint32_t periodMs) override { timers[id] = periodMs; }
    void KillTimer(unsigned id) override { timers.erase(id); }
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
    void DeleteConnectedTray() override { trayAdded = false; }
    void ShowMainBalloon(const std::string &title, const std::string &text) override
    {
        mainBalloon = title + "|" + text;
    }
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
    void PlaySound(const std::string &file, bool) override { sounds.push_back(file); }
    void StopSounds() override {}
    void OpenPage(const std::string &address) override { pages.push_back(address); }
    void PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override
    {
        posted.push_back({message, wParam, lParam});
    }
    void PostClose() override { ++closes; }
    void EndMessageLoop() override { ended = true; }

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
    int lockShown = -1;
    std::map<unsigned, uint32_t> timers;
    int trayIcon = 0;
    bool trayAdded = false;
    std::vector<std::string> boxes, notices, sounds, pages;
    std::vector<unsigned> boxTypes;
    std::vector<int> answers;
    std::vector<Posted> posted;
    int reloads = 0;
    int closes = 0;
    bool ended = false;
};

class ScriptedSession : public carddash::ui::IMainSession {
public:
    int DialState() override { return dialState; }
    bool UsesRelayer() override { return relayer; }
    bool HasService() override { return service; }
    bool IsDeviceDetected() override { return detected; }
    void PollNetwork() override { ++polls; }
    bool StartDialThread() override
    {
        ++dials;
        return canDial;
    }
    void Disconnect() override { ++disconnects; }
    void Shutdown() override
    {
        ++shutdowns;
        dialState = 0;
    }
    carddash::TTrafficBlock UpdateTraffic() override { return traffic; }
    bool QuerySystemMode(int &mode) override
    {
        mode = systemMode;
        return systemModeOk;
    }
    bool QueryNetworkTime(int64_t &time) override
    {
        ++timeQueries;
        time = networkTime;
        return true;
    }
    bool QueryNetworkMode(int &mode) override
    {
        mode = networkMode;
        return networkModeOk;
    }
    bool IsPowerOffModel() override { return powerOffModel; }
    void PowerOff(bool flag) override { powerOffs.push_back(flag); }
    bool MessagesLoaded() override { return messagesLoaded; }
    std::string NetworkName() override { return networkName; }
    void ReadArrivedMessage(uintptr_t index, intptr_t box) override { arrived.emplace_back(index, box); }
    bool CallActive() override
    {
        // A call ends a few checks after it was asked to.
        if (callEnding > 0 && --callEnding == 0) callActive = false;
        return callActive;
    }
    void EndCall() override
    {
        ++callEnds;
        callEnding = 3;
    }
    void DeviceGone() override { ++gone; }
    void StoreConnectionRecord() override { ++stored; }
    void EndAccelerationClient() override { ++accelerationEnds; }

    int dialState = 0;
    bool relayer = false, service = true, detected = true, canDial = true;
    carddash::TTrafficBlock traffic;
    int systemMode = 0;
    bool systemModeOk = true;
    int64_t networkTime = 1210064703; // 2008-05-06 09:05:03 UTC
    int networkMode = 2;
    bool networkModeOk = true;
    bool powerOffModel = false, messagesLoaded = false, callActive = false;
    std::string networkName;
    int callEnding = 0;
    int polls = 0, dials = 0, disconnects = 0, shutdowns = 0, timeQueries = 0, callEnds = 0, gone = 0, stored = 0,
        accelerationEnds = 0;
    std::vector<bool> powerOffs;
    std::vector<std::pair<uintptr_t, intptr_t>> arrived;
};

} // namespace maintest
