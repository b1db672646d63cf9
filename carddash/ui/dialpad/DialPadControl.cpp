// The right dial panel's keys, three-way button, volume and mute.
#include "carddash/ui/DialPadControl.h"

#include "card/TextTable.h"
#include "carddash/ui/DialPadNames.h"
#include "carddash/ui/DialPadRules.h"

#include <algorithm>

namespace carddash::ui {

CDialPadKeys::CDialPadKeys(voice::CCallManager &calls,
                           std::function<bool(const std::string &, std::string &)> askNumber,
                           std::function<void()> refresh)
    : m_calls(calls), m_askNumber(std::move(askNumber)), m_refresh(std::move(refresh))
{
}

void CDialPadKeys::OnKey(char key)
{
    // 'F' is routed to the three-way logic rather than pressed here. The refresh callback runs
    // after every other key except call, hang-up and redial.
    if (key == 'F') {
        OnThreeWay();
        return;
    }
    m_calls.PressKey(key);
    if (key != 'D' && key != 'H' && key != 'R' && m_refresh) m_refresh();
}

void CDialPadKeys::OnStarKey(bool starFlag)
{
    const int state = m_calls.State();
    // The star key's character comes from StarKeyFor, given the star flag and whether the call
    // state is incoming or outgoing.
    OnKey(StarKeyFor(starFlag, state == voice::kCallInIncoming || state == voice::kCallInOutgoing));
}

// For kThreeWayCallThird, an empty or cancelled number does nothing. Start moves to DropThird only
// when the "3" flash succeeds. DropThird returns to CallThird only once no second call remains.
void CDialPadKeys::OnThreeWay()
{
    switch (m_mode) {
    case kThreeWayCallThird: {
        std::string number;
        if (m_askNumber && m_askNumber(GetText(kTextEnterNumber), number) && !number.empty())
            m_calls.CallThirdParty(number);
        break;
    }
    case kThreeWayStart:
        if (m_calls.Flash("3") == kDMResultOk) m_mode = kThreeWayDropThird;
        break;
    case kThreeWayDropThird: {
        m_calls.Flash("2");
        m_calls.EndSecondCall();
        if (!m_calls.SecondCall()) m_mode = kThreeWayCallThird;
        break;
    }
    case kThreeWayAcceptWaiting:
        m_calls.PressKey('D');
        break;
    default:
        // Drops the second call; with none left a third party can be called.
        m_calls.PressKey('F');
        if (m_mode == kThreeWaySwitch && !m_calls.SecondCall()) m_mode = kThreeWayCallThird;
        break;
    }
}

bool CSessionCallAudio::VolumeRange(int &first, int &second)
{
    ISoundLibrary *sound = m_manager.SoundLibrary();
    // Returns false when there is no sound library.
    return sound && sound->GetVolumeRange(first, second);
}

void CSessionCallAudio::SetPcVolume(int volume)
{
    if (ISoundLibrary *sound = m_manager.SoundLibrary()) sound->SetVolume(volume);
}

void CSessionCallAudio::SetPcMute(bool on)
{
    if (ISoundLibrary *sound = m_manager.SoundLibrary()) sound->SetMute(on);
}

void CSessionCallAudio::SetCardVolume(int level)
{
    // The result code is not read, and nothing is sent when there is no voice service.
    int res = kDMResultFailed;
    if (IVoiceService *service = m_calls.VoiceService()) service->SetSpeakerVolume(static_cast<uint8_t>(level), &res);
}

void CSessionCallAudio::SetCardMute(bool on)
{
    int res = kDMResultFailed;
    if (IVoiceService *service = m_calls.VoiceService()) service->SetMute(on ? 1 : 0, &res);
}

void CDialVolume::ApplyLevel()
{
    // Through the PC, the level is scaled into the sound library's range, and nothing happens if
    // that range is unavailable. Otherwise the level goes to the card unchanged.
    if (m_audio.ThroughPC()) {
        int first = 0, second = 0;
        if (m_audio.VolumeRange(first, second)) m_audio.SetPcVolume(ScaleVolume(m_level, first, second));
    } else {
        m_audio.SetCardVolume(m_level);
    }
}

void CDialVolume::Open()
{
    // Only the PC path reapplies the level on opening; both paths are then unmuted.
    if (m_audio.ThroughPC()) ApplyLevel();
    SetMute(false);
}

int CDialVolume::OnSliderPosition(int position)
{
    // The position is clamped to 0..kVolumeLevels, so -3 becomes 0. The level is applied only when
    // it changes, and it is returned so the caller can correct its slider.
    position = std::clamp(position, 0, kVolumeLevels);
    if (position != m_level) {
        m_level = position;
        ApplyLevel();
    }
    return m_level;
}

void CDialVolume::SetMute(bool on)
{
    // m_muted is recorded even when no audio device takes the setting.
    m_muted = on;
    if (m_audio.ThroughPC())
        m_audio.SetPcMute(on);
    else
        m_audio.SetCardMute(on);
}

} // namespace carddash::ui
