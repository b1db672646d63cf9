/*
 * Plays one sound file at a time through libcanberra, optionally looping it, and counts plays that
 * end without error. Play stops the current sound, then starts the new one under a recursive
 * mutex. libcanberra's Finished callback forwards to OnFinished, which either ends playback or
 * sets a replay flag. The detached ReplayLoop thread acts on that flag. WaitForCompletions blocks
 * on the shared condition variable until enough completions arrive or playback ends.
 */
#include "platform/WavePlayer.h"

#include <canberra.h>

namespace platform {

CWavePlayer::CWavePlayer()
{
    if (ca_context_create(&m_context) != CA_SUCCESS) m_context = nullptr;
    // A looped sound starts again from this thread: the sound service's own
    // thread must not be asked to play from inside its callback.
    m_replayer = std::thread([this] { ReplayLoop(); });
    m_replayer.detach();
}

CWavePlayer &WavePlayer()
{
    // The player is created on first use and never deleted, so the detached replay thread, which
    // captures this, never outlives it.
    static CWavePlayer *const player = new CWavePlayer();
    return *player;
}

bool CWavePlayer::Play(const std::string &path, bool loop)
{
    Stop();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_path = path;
    m_loop = loop;
    return StartLocked();
}

bool CWavePlayer::StartLocked()
{
    if (!m_context || m_path.empty()) return false;
    ca_proplist *properties = nullptr;
    if (ca_proplist_create(&properties) != CA_SUCCESS) return false;
    ca_proplist_sets(properties, CA_PROP_MEDIA_FILENAME, m_path.c_str());
    ca_proplist_sets(properties, CA_PROP_MEDIA_ROLE, "event");
    ca_proplist_sets(properties, CA_PROP_CANBERRA_CACHE_CONTROL, "volatile");
    // Ids skip zero: at UINT32_MAX the increment wraps to 0 and becomes 1.
    if (++m_id == 0) m_id = 1;
    const int result = ca_context_play_full(m_context, m_id, properties, &CWavePlayer::Finished, this);
    ca_proplist_destroy(properties);
    m_playing = result == CA_SUCCESS;
    return m_playing;
}

void CWavePlayer::Stop()
{
    uint32_t id = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_loop = false;
        m_replay = false;
        if (!m_playing) return;
        m_playing = false;
        id = m_id;
    }
    m_changed.notify_all();
    // The cancel runs after the lock is released; m_playing is already false by then, so
    // OnFinished ignores any report for this id.
    if (m_context) ca_context_cancel(m_context, id);
}

uint64_t CWavePlayer::Completions() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_completions;
}

bool CWavePlayer::WaitForCompletions(uint64_t count)
{
    std::unique_lock<std::recursive_mutex> guard(m_lock);
    // Example: with 5 completions and no loop, waiting for 7 returns false once the sound ends at
    // 6.
    m_changed.wait(guard, [&] { return m_completions >= count || !m_playing; });
    return m_completions >= count;
}

void CWavePlayer::Finished(ca_context *, uint32_t id, int error, void *player)
{
    static_cast<CWavePlayer *>(player)->OnFinished(id, error);
}

void CWavePlayer::OnFinished(uint32_t id, int error)
{
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (id != m_id || !m_playing) return; // an earlier, stopped sound
        if (error == CA_SUCCESS) ++m_completions;
        if (error == CA_SUCCESS && m_loop)
            m_replay = true;
        else
            m_playing = false;
    }
    m_changed.notify_all();
}

void CWavePlayer::ReplayLoop()
{
    std::unique_lock<std::recursive_mutex> guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [&] { return m_replay; });
        m_replay = false;
        // If the restart fails, StartLocked clears m_playing, and the notify lets
        // WaitForCompletions return false instead of waiting forever.
        if (m_loop && m_playing && !StartLocked()) m_changed.notify_all();
    }
}

} // namespace platform
