/*
 * Holds one sound kit and the audio channel opened from it for a port. Open drops any earlier kit
 * and keeps the new one only when its port, codec, playback and capture parts all exist and report
 * ready; the channel is then opened on the given window. The other calls return false or do
 * nothing while no kit or channel is held. Close, which the destructor also runs, closes the
 * channel before it releases the kit.
 */
#include "card/SoundKitLibrary.h"

#include "SoundKit.h"

namespace carddash {

CSoundKitLibrary::~CSoundKitLibrary() { Close(); }

bool CSoundKitLibrary::Open(const std::string &port, int baud, void *window)
{
    Close();
    m_kit = CreateSoundKit(port.c_str(), baud);
    if (!m_kit) return false;
    ISoundComponent *components[] = {m_kit->GetPort(), m_kit->GetCodec(), m_kit->GetPlayback(), m_kit->GetCapture()};
    for (ISoundComponent *component : components) {
        if (!component || !component->IsReady()) {
            ReleaseSoundKit(m_kit);
            m_kit = nullptr;
            return false;
        }
    }
    m_channel = m_kit->OpenChannel(window);
    return true;
}

bool CSoundKitLibrary::StartAudio()
{
    return m_channel && m_channel->Start();
}

void CSoundKitLibrary::StopAudio()
{
    if (m_channel) m_channel->Stop();
}

void CSoundKitLibrary::Close()
{
    if (m_channel) m_channel->Close();
    m_channel = nullptr;
    if (m_kit) ReleaseSoundKit(m_kit);
    m_kit = nullptr;
}

bool CSoundKitLibrary::GetVolumeRange(int &first, int &second)
{
    if (!m_kit) return false;
    m_kit->GetVolumeRange(&first, &second);
    return true;
}

bool CSoundKitLibrary::SetVolume(int volume)
{
    return m_kit && m_kit->SetVolume(volume);
}

bool CSoundKitLibrary::SetMute(bool on)
{
    return m_kit && m_kit->SetMute(on ? 1 : 0);
}

} // namespace carddash
