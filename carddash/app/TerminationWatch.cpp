/*
 * Turns termination signals, read from the watch's descriptor, into a callback on the Qt event
 * loop; SaveAndQuit saves files, then exits.
 */
#include "carddash/app/TerminationWatch.h"

#include "platform/UserFiles.h"

#include <QCoreApplication>

namespace carddash {

CTerminationWatch::CTerminationWatch(std::function<void(int signal)> onSignal)
    : m_notifier(m_signals.Fd(), QSocketNotifier::Read), m_onSignal(std::move(onSignal))
{
    QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] {
        // Take returning 0 means no signal was pending, and then nothing runs.
        if (const int signal = m_signals.Take(); signal != 0 && m_onSignal) m_onSignal(signal);
    });
}

void SaveAndQuit()
{
    platform::SaveAllUserFiles();
    QCoreApplication::exit(0);
}

} // namespace carddash
