// The two exports of libSoundKit.so: objects on the PC's default ALSA
// devices and the card's real port.
#include "SoundBackend.h"
#include "SoundKit.h"

extern "C" {

ISoundKit *CreateSoundKit(const char *port, int baud)
{
    try {
        return soundkit::CreateSoundKitWith(port, baud, soundkit::CreateAlsaBackend("default"),
                                            soundkit::OpenSerialPort);
    } catch (...) {
        return nullptr;
    }
}

void ReleaseSoundKit(ISoundKit *kit)
{
    soundkit::DestroySoundKit(kit);
}

} // extern "C"
