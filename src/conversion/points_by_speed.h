#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace speedvane {

// Points of a list gathered by their speed tag, in the order the speeds first occur, for a
// status line that names each speed with its first lines: "55 in line 12, 65 in lines 40 and
// 41". Only a few lines of each speed and a few speeds are named; the rest are counted, so a
// list of a million such points gives a line of the same length as one of three.
class PointsBySpeed {
  public:
    void add(std::string_view speed, std::uint64_t line);

    std::uint64_t points() const { return m_points; }
    std::size_t speeds() const { return m_speeds.size(); }

    // "55 in line 12, 65 in lines 40 and 41"; the tag "-1" reads "no speed".
    std::string listing() const;

  private:
    static constexpr std::size_t kLinesNamed = 3;
    static constexpr std::size_t kSpeedsNamed = 5;

    struct Speed {
        std::string text;
        std::uint64_t points = 0;
        std::vector<std::uint64_t> first_lines;
    };
    std::vector<Speed> m_speeds;
    std::unordered_map<std::string, std::size_t> m_index;  // speed text to its place above
    std::uint64_t m_points = 0;
};

}  // namespace speedvane
