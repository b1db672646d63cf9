// Key tones on the PC: a note on the ALSA sequencer's first MIDI output port
// (a synthesiser or a MIDI device), channel 0. Without a sequencer or such a
// port the tones are silent.
#include "card/voice/MobileManagerCallSession.h"

#include "platform/Clock.h"

#include <alsa/asoundlib.h>

#include <mutex>

namespace carddash::voice {
namespace {

class CAlsaKeyNotes : public IKeyNoteOutput {
public:
    ~CAlsaKeyNotes() override
    {
        if (m_seq) snd_seq_close(m_seq);
    }

    void PlayNote(int note, int velocity, uint32_t milliseconds) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!Open()) return;
        Send(true, note, velocity);
        platform::Sleep(milliseconds);
        Send(false, note, 0);
    }

private:
    // Opens the sequencer once and connects to the first MIDI port that
    // takes subscriptions; false (and silent from then on) when none.
    bool Open()
    {
        if (m_tried) return m_port >= 0;
        m_tried = true;
        if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0) {
            m_seq = nullptr;
            return false;
        }
        snd_seq_set_client_name(m_seq, "CardDash key tones");
        m_port = snd_seq_create_simple_port(m_seq, "key tones", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (m_port < 0 || !ConnectFirstOutput()) {
            m_port = -1;
            return false;
        }
        return true;
    }

    bool ConnectFirstOutput()
    {
        snd_seq_client_info_t *client;
        snd_seq_port_info_t *port;
        snd_seq_client_info_alloca(&client);
        snd_seq_port_info_alloca(&port);
        snd_seq_client_info_set_client(client, -1);
        const int self = snd_seq_client_id(m_seq);
        while (snd_seq_query_next_client(m_seq, client) >= 0) {
            const int id = snd_seq_client_info_get_client(client);
            if (id == SND_SEQ_CLIENT_SYSTEM || id == self) continue;
            snd_seq_port_info_set_client(port, id);
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(m_seq, port) >= 0) {
                const unsigned caps = snd_seq_port_info_get_capability(port);
                const unsigned need = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
                if ((caps & need) != need || !(snd_seq_port_info_get_type(port) & SND_SEQ_PORT_TYPE_MIDI_GENERIC))
                    continue;
                if (snd_seq_connect_to(m_seq, m_port, id, snd_seq_port_info_get_port(port)) >= 0) return true;
            }
        }
        return false;
    }

    void Send(bool on, int note, int velocity)
    {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        if (on)
            snd_seq_ev_set_noteon(&event, 0, note, velocity);
        else
            snd_seq_ev_set_noteoff(&event, 0, note, 0);
        snd_seq_ev_set_source(&event, m_port);
        snd_seq_ev_set_subs(&event);
        snd_seq_ev_set_direct(&event);
        snd_seq_event_output_direct(m_seq, &event);
    }

    std::mutex m_lock; // one note at a time
    snd_seq_t *m_seq = nullptr;
    int m_port = -1;
    bool m_tried = false;
};

} // namespace

std::unique_ptr<IKeyNoteOutput> CreateAlsaKeyNoteOutput()
{
    return std::make_unique<CAlsaKeyNotes>();
}

} // namespace carddash::voice
