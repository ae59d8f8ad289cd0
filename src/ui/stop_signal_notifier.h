#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

#include "platform/stop_signal_notice.h"

namespace speedvane::ui {

// Between batch runs a stop signal (SIGINT, SIGTERM, SIGHUP) would end the program at once,
// and the settings of the session, which the window writes when it closes, would be lost.
// While the notifier lives, the signal is kept (platform::StopSignalNotice) and reported to
// stopped from the event loop, through a socket notifier on the notice's pipe: the program
// then ends as a close ends it. During a run the run's own catcher keeps the signals, as
// before.
class StopSignalNotifier : public QObject {
  public:
    explicit StopSignalNotifier(std::function<void(int signal)> stopped, QObject* parent = nullptr);
    ~StopSignalNotifier() override;

  private:
    void readable();

    std::function<void(int)> m_stopped;
    platform::StopSignalNotice m_notice;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace speedvane::ui
