#pragma once

#include <QObject>
#include <QTimer>

namespace speedvane::ui {

// During a batch run a stop signal (SIGINT, SIGTERM, SIGHUP) is only kept, and the run stops
// at the next line it reads (platform::StopSignalCatcher). While a box of the run waits for
// the user (a list's error box, the choice of a GPS unit) no line comes, and a program asked
// to stop (Ctrl+C in the terminal it was started from, SIGTERM when the session ends) would
// wait until someone pressed OK. While the watch runs it looks at the kept signal a few times
// a second, from the event loop that the box runs too, and rejects the open modal dialogs:
// the run goes on to its next point and stops there, as it would without the box.
class StopSignalWatch : public QObject {
  public:
    explicit StopSignalWatch(QObject* parent = nullptr);

    // From the start of a batch run to its end.
    void start();
    void stop();

  private:
    void look();

    QTimer m_timer;
};

}  // namespace speedvane::ui
