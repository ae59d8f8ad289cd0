/*
 * Decides, each time the clock is read, whether a turn is due and whether it carries a percentage.
 */
#include "conversion/event_pump.h"

namespace speedvane {

EventPump::EventPump(Now now, Pace pace)
    : m_now(now), m_pace(pace), m_last_turn(now()), m_file_started(m_last_turn) {}

void EventPump::begin_run() {
    m_last_turn = m_now();
}

EventPump::Offer EventPump::after_clock_read(const ConversionProgress& progress) {
    const bool new_file = progress.lines_read == 1;
    // Both counters restart even when no turn is due, since they space clock reads, not turns.
    m_lines_since_clock_read = 0;
    m_bytes_at_clock_read = progress.bytes_read;
    const Clock::time_point now = m_now();
    if (new_file) {
        m_file_started = now;
    }
    if (now - m_last_turn < m_pace.turn_interval) {
        return {};
    }
    Offer offer{true, kNoProgress};
    // An empty file shows no figure, which also avoids dividing by zero.
    if (now - m_file_started >= m_pace.progress_delay && progress.bytes_total > 0) {
        offer.percent = static_cast<int>(progress.bytes_read * 100 / progress.bytes_total);
    }
    return offer;
}

void EventPump::turn_done() {
    m_last_turn = m_now();
}

}  // namespace speedvane
