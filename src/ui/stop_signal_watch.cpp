#include "ui/stop_signal_watch.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <chrono>

#include "platform/process_signals.h"

namespace speedvane::ui {

namespace {

// Often enough that a stop is not noticeably slower with a box open; rarely enough to cost
// nothing.
constexpr std::chrono::milliseconds kLookInterval(100);

}  // namespace

StopSignalWatch::StopSignalWatch(QObject* parent) : QObject(parent) {
    m_timer.setInterval(kLookInterval);
    connect(&m_timer, &QTimer::timeout, this, &StopSignalWatch::look);
}

void StopSignalWatch::start() {
    m_timer.start();
}

void StopSignalWatch::stop() {
    m_timer.stop();
}

void StopSignalWatch::look() {
    if (platform::stop_signal() == 0) {
        return;
    }
    // The innermost dialog first; a dialog that stays open ends the loop rather than being
    // rejected for ever.
    const QWidget* rejected = nullptr;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (dialog == nullptr || modal == rejected) {
            return;
        }
        rejected = modal;
        dialog->reject();
    }
}

}  // namespace speedvane::ui
