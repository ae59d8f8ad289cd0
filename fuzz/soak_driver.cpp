// The soak run's driver: writes COUNT generated point lists of mixed good and bad content
// into FOLDER, converts all of them in one batch run, and writes what tools/soak.sh checks:
//   FOLDER/expected.txt   one line per list: "<file title> good" or "<file title> bad"
//   FOLDER/originals/     a copy of every list as it was before the run
//   FOLDER/messages.txt   every error box shown, one a line
//   FOLDER/status.txt     the status box
// Some good lists have an earlier ".old" file (to be replaced), some bad lists an earlier GPX
// file (to be kept); their originals are saved as originals/<name>.old and <name>.gpx.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "conversion/batch_run.h"
#include "support/fake_host.h"

namespace {

namespace fs = std::filesystem;

// None must stay first and kCount last: main picks a bad list's defect as a number from 1 to
// kCount - 1, so an enumerator put between them joins the rotation by itself and needs its own
// case in defective_line.
enum class Defect {
    None,
    BlankLine,
    HeaderLine,
    NulByte,
    LatitudeOutOfRange,
    LongitudeOutOfRange,
    SpeedNotANumber,
    EmptySpeed,
    NoComma,
    DistanceNotANumber,
    kCount
};

// Generates the lists from one random stream. Every choice advances m_random, so one added or
// removed draw changes the rest of that list and the lists after it.
class ListMaker {
  public:
    explicit ListMaker(unsigned seed) : m_random(seed) {}

    // With lines = 3 a good list gets three good lines. A bad one gets its defect in place of one
    // of them, or as a fourth line when defect_at is 3. With lines = 0 a good list is empty apart
    // from a possible byte order mark, and a bad one is the defect alone.
    std::string make(Defect defect) {
        const int lines = pick(0, 40);
        const char* line_end = pick_of<const char*>({"\r\n", "\n", "\r"});
        std::string list = pick(0, 4) == 0 ? "\xEF\xBB\xBF" : "";
        // No line number equals -1, so a list without a defect never reaches defective_line, which
        // aborts on None.
        const int defect_at = defect == Defect::None ? -1 : pick(0, lines);
        for (int line = 0; line <= lines; ++line) {
            if (line == defect_at) {
                list += defective_line(defect);
            } else if (line == lines) {
                // Skips the line end below as well; otherwise a good list would finish with a
                // blank line, which is one of the defects.
                continue;  // the last good line is optional; a defect may stand there
            } else {
                list += good_line();
            }
            list += line_end;
        }
        return list;
    }

  private:
    // Both bounds are included, so pick(0, 4) == 0 holds for about one draw in five.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    template <typename T>
    T pick_of(std::initializer_list<T> choices) {
        // The last index is size - 1 because pick includes its upper bound; the choices must not
        // be empty.
        return *(choices.begin() + pick(0, static_cast<int>(choices.size()) - 1));
    }
    std::string coordinate(double limit) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", pick(0, 6),
                      std::uniform_real_distribution<double>(-limit, limit)(m_random));
        return text;
    }
    std::string text_field() {
        // No entry holds a comma, CR or LF, so none can add a field or split a line. Some entries
        // are valid UTF-8 and some are not. One literal is split after \xDF because the following
        // e would otherwise be read as another hex digit.
        return pick_of<std::string>({"Camera", "Fish & Chips", "A<B>C", "Caf\xC3\xA9",
                                     "Caf\xE9 Stra\xDF"
                                     "e \x80",
                                     "  blanks  ", "tab\there", "\xE6\x9D\xB1\xE4\xBA\xAC",
                                     "q\"uo\"te", ""});
    }
    std::string good_line() {
        switch (pick(0, 5)) {
            case 0:
                return "; a comment: & <> \"quoted\"";
            case 1:
                return coordinate(179.9) + "," + coordinate(90);
            case 2:
                return "\"" + coordinate(179.9) + "\",\"" + coordinate(90) + "\",\"" +
                       text_field() + "@30\",\"" + text_field() + "\"";
            // Draws 3 to 5 all land here, so about half of the good lines take this form.
            default: {
                std::string line = coordinate(179.9) + "," + coordinate(90) + "," + text_field() +
                                   pick_of<std::string>({"@30", "@50", "@0", ""});
                if (pick(0, 1) == 0) {
                    line += "," + text_field();
                }
                if (pick(0, 3) == 0) {
                    // Without the optional text above, "ignored" lands in the fourth field; with
                    // it, in the fifth.
                    line += ",ignored,fields";
                }
                return line;
            }
        }
    }
    std::string defective_line(Defect defect) {
        switch (defect) {
            case Defect::BlankLine:
                return "";
            case Defect::HeaderLine:
                return "lon,lat,name,comment";
            case Defect::NulByte:
                // The NUL is appended as a single char, since a string built from one literal
                // would stop at it.
                return std::string("1,2,Ca") + '\0' + "m@30";
            case Defect::LatitudeOutOfRange:
                return "10,90.5,Cam@30";
            case Defect::LongitudeOutOfRange:
                return "180,10,Cam@30";
            case Defect::SpeedNotANumber:
                return "10,20,Cam@fast";
            case Defect::EmptySpeed:
                return "10,20,Cam@";
            case Defect::NoComma:
                return "just some words";
            case Defect::DistanceNotANumber:
                return "10,20,Cam@60";  // the table's row for 60 holds no number
            default:
                std::abort();
        }
    }

    std::mt19937 m_random;
};

// Binary mode keeps the mixed line ends and the NUL byte as generated. A file that cannot be
// opened ends the whole run with status 2.
void write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(2);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER COUNT\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    const int count = std::atoi(argv[2]);
    fs::create_directories(folder / "originals");

    speedvane::testing::FakeHost host;
    host.mph = true;
    host.always = true;
    host.table.set_titles(speedvane::alert_table_titles("mph"));
    // The speeds 30, 50 and 0 are those good_line writes after "@", so their distances must stay
    // numbers. Only the DistanceNotANumber defect uses 60.
    host.table.append_row({"Fixed", "30", "100", "2"});
    host.table.append_row({"Fixed", "50", "250", "3"});
    host.table.append_row({"Fixed", "0", "80", "0"});
    host.table.append_row({"Fixed", "60", "abc", "0"});
    host.table.append_row({"Unknown", "Unknown", "300", "0"});

    // The fixed seed makes the same build produce the same lists on every run; a larger COUNT only
    // adds lists after them.
    ListMaker maker(20261221);
    std::string expected;
    for (int i = 0; i < count; ++i) {
        // Every third list is bad, each defect in turn.
        const bool bad = i % 3 == 2;
        // List 2 gives 1 + 0 % 9 = 1, BlankLine; list 26 gives 1 + 8 % 9 = 9, DistanceNotANumber;
        // list 29 starts over at BlankLine. A run therefore needs at least 27 lists to meet every
        // defect.
        const auto defect =
            bad ? static_cast<Defect>(1 + (i / 3) % (int(Defect::kCount) - 1)) : Defect::None;
        char title[32];
        std::snprintf(title, sizeof title, "list_%03d_fixed.csv", i);
        const std::string list = maker.make(defect);
        write(folder / title, list);
        write(folder / "originals" / title, list);
        if (!bad && i % 4 == 0) {
            write(folder / (std::string(title) + ".old"), "an earlier renamed list\r\n");
        }
        // Holds for lists 5, 17, 29 and so on, one in twelve. Their defects step by four through
        // the nine, so each defect meets an earlier GPX file once COUNT reaches 102.
        if (bad && i % 4 == 1) {
            // Drops the four characters of ".csv": list_005_fixed.csv becomes list_005_fixed.
            const std::string gpx = std::string(title).substr(0, std::string(title).size() - 4);
            write(folder / (gpx + ".gpx"), "an earlier GPX file\r\n");
            write(folder / "originals" / (gpx + ".gpx"), "an earlier GPX file\r\n");
        }
        host.chosen.push_back({(folder / title).string(), title});
        expected += std::string(title) + (bad ? " bad\n" : " good\n");
    }
    // Written before the conversion starts, so the expectations are on disk even if the run dies
    // midway.
    write(folder / "expected.txt", expected);

    speedvane::start(host, host.chosen);

    std::string messages;
    for (const auto& shown : host.fake_dialogs.messages) {
        messages += shown.text + "\n";
    }
    write(folder / "messages.txt", messages);
    write(folder / "status.txt", host.status_box);
    std::printf("converted %d lists: %zu error boxes\n", count, host.fake_dialogs.messages.size());
    // Bad lists are part of the run, so the number of error boxes does not affect the exit status.
    return 0;
}
