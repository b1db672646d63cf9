// CWavePlayer: plays wave files asynchronously through the desktop's event
// sound service (libcanberra), once or looped until stopped, one sound at a
// time; the stand-in of the system's asynchronous PlaySound. Without a sound
// service or device the program stays silent and goes on.
//
// There is one player per process (WavePlayer()), made on first use and
// never destroyed: the sound service's back ends keep threads of their own
// that outlive a cancelled or finished sound, and unloading them under
// those threads is not safe.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct ca_context;

namespace platform {

class CWavePlayer {
public:
    CWavePlayer(const CWavePlayer &) = delete;
    CWavePlayer &operator=(const CWavePlayer &) = delete;

    // Stops what plays and starts the file; a looped file starts again each
    // time it ends. False when it cannot be played (no file, no sound
    // service, no device).
    bool Play(const std::string &path, bool loop);
    // Stops the sound playing, if any.
    void Stop();
    // How many times a file has run to its end (for tests and the log).
    uint64_t Completions() const;
    // Blocks until at least count plays ran to their end or the player was
    // stopped; false when stopped first.
    bool WaitForCompletions(uint64_t count);

private:
    friend CWavePlayer &WavePlayer();
    CWavePlayer();
    ~CWavePlayer() = delete;

    static void Finished(ca_context *context, uint32_t id, int error, void *player);
    void OnFinished(uint32_t id, int error);
    bool StartLocked();
    void ReplayLoop();

    // Recursive: the sound service may report a failed start from inside
    // the play call.
    mutable std::recursive_mutex m_lock;
    std::condition_variable_any m_changed;
    ca_context *m_context = nullptr;
    std::string m_path;
    bool m_loop = false;
    bool m_playing = false;
    bool m_replay = false;
    uint32_t m_id = 0; // the id of the current play; 0 is never used
    uint64_t m_completions = 0;
    std::thread m_replayer;
};

// The process's player.
CWavePlayer &WavePlayer();

} // namespace platform
