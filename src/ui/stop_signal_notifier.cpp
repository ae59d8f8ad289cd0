#include "ui/stop_signal_notifier.h"

#include <utility>

namespace speedvane::ui {

StopSignalNotifier::StopSignalNotifier(std::function<void(int signal)> stopped, QObject* parent)
    : QObject(parent), m_stopped(std::move(stopped)) {
    if (m_notice.descriptor() != -1) {
        m_notifier =
            std::make_unique<QSocketNotifier>(m_notice.descriptor(), QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &StopSignalNotifier::readable);
    }
}

// The socket notifier goes before the pipe it watches.
StopSignalNotifier::~StopSignalNotifier() {
    m_notifier.reset();
}

void StopSignalNotifier::readable() {
    if (const int signal = m_notice.take_signal()) {
        m_stopped(signal);
    }
}

}  // namespace speedvane::ui
