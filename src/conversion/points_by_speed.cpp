/*
 * Gathers points by the exact text of their speed tag and turns the groups into one short status
 * text. add() keeps a vector in order of first occurrence and a map from tag to place in it;
 * listing() walks the vector, so its order doesn't depend on the map's.
 */
#include "conversion/points_by_speed.h"

namespace speedvane {
namespace {

constexpr std::size_t kLongestSpeedShown = 20;

std::string shown_speed(std::string_view speed) {
    if (speed == "-1") {
        return "no speed";
    }
    if (speed.size() <= kLongestSpeedShown) {
        return std::string(speed);
    }
    return std::string(speed.substr(0, kLongestSpeedShown)) + "...";
}

// "line 12", "lines 40 and 41", "lines 3, 9, 12 and 4 more".
std::string lines_text(const std::vector<std::uint64_t>& lines, std::uint64_t points) {
    std::string text = points == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            // "and" joins the last number only when every point is named: 2 points give "40 and
            // 41", while 7 points give "3, 9, 12", leaving the "and" for "4 more".
            text += (i + 1 == lines.size() && points == lines.size()) ? " and " : ", ";
        }
        text += std::to_string(lines[i]);
    }
    if (points > lines.size()) {
        text += " and " + std::to_string(points - lines.size()) + " more";
    }
    return text;
}

}  // namespace

void PointsBySpeed::add(std::string_view speed, std::uint64_t line) {
    ++m_points;
    // The vector's size is the place a new speed is about to take, so the push_back must follow at
    // once. For a known speed try_emplace changes nothing. Tags compare as text: "55" and "55.0"
    // stay apart.
    auto [place, added] = m_index.try_emplace(std::string(speed), m_speeds.size());
    if (added) {
        m_speeds.push_back(Speed{std::string(speed), 0, {}});
    }
    Speed& entry = m_speeds[place->second];
    ++entry.points;
    if (entry.first_lines.size() < kLinesNamed) {
        entry.first_lines.push_back(line);
    }
}

std::string PointsBySpeed::listing() const {
    std::string text;
    for (std::size_t i = 0; i < m_speeds.size() && i < kSpeedsNamed; ++i) {
        if (i > 0) {
            text += ", ";
        }
        const Speed& speed = m_speeds[i];
        text += shown_speed(speed.text) + " in " + lines_text(speed.first_lines, speed.points);
    }
    if (m_speeds.size() > kSpeedsNamed) {
        const std::size_t more = m_speeds.size() - kSpeedsNamed;
        text += " and " + std::to_string(more) + (more == 1 ? " more speed" : " more speeds");
    }
    return text;
}

}  // namespace speedvane
