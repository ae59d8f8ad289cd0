#pragma once

// Running the real readers (GPSBabel) from tests: a command's exit status and its output, and
// the CSV that GPSBabel's unicsv writer gives.

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace speedvane::testing {

// The readers (xmllint, GPSBabel) are Linux programs, which the Windows build's tests, run
// under Wine, cannot start: there the checks by a reader are left out, and the Windows
// program's GPX and GPI files are compared byte for byte with the Linux build's instead
// (tests/windows).
#if defined(_WIN32)
inline constexpr bool kReadersRun = false;
#else
inline constexpr bool kReadersRun = true;
#endif

struct CommandResult {
    int exit_code = -1;
    std::string output;  // standard output; standard error too when asked for
};

// Runs a shell command made of test-made arguments and captures its standard output.
inline CommandResult run_command(const std::string& command, bool with_errors = true) {
    CommandResult result;
#if defined(_WIN32)
    // The Windows build's tests run under Wine, whose command interpreter has none of the
    // readers: the cases that use them run in the Linux build (see tests/CMakeLists.txt).
    const std::string line = with_errors ? command + " 2>&1" : command + " 2>NUL";
    // NOLINTNEXTLINE(cert-env33-c): running the test's own command line is this helper's job
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(_popen(line.c_str(), "r"), &_pclose);
#else
    const std::string line = with_errors ? command + " 2>&1" : command + " 2>/dev/null";
    // NOLINTNEXTLINE(cert-env33-c): running the test's own command line is this helper's job
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), &pclose);
#endif
    if (!pipe) {
        return result;
    }
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, pipe.get())) > 0) {
        result.output.append(block, got);
    }
#if defined(_WIN32)
    result.exit_code = _pclose(pipe.release());
#else
    const int status = pclose(pipe.release());
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    return result;
}

inline bool have_tool(const std::string& tool) {
    return run_command("command -v " + tool + " >/dev/null").exit_code == 0;
}

// A check by a real reader fails when the reader is missing: passing or skipping would hide
// that the output went unchecked. tools/install-dependencies.sh installs every reader used.
// Use: ASSERT_TRUE(tool_installed("xmllint"));
inline ::testing::AssertionResult tool_installed(const std::string& tool) {
    if (have_tool(tool)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << tool << " is not installed (tools/install-dependencies.sh installs it)";
}

// The schema that checks a GPX file and its GpxExtensions v2 waypoint extension, from the
// copies kept with the tests.
inline std::filesystem::path gpx_schema() {
    return std::filesystem::path(SPEEDVANE_SCHEMA_DIR) / "gpx-with-garmin-v2.xsd";
}

inline std::string shell_quoted(const std::filesystem::path& path) {
    std::string text = "'";
    for (char c : path.string()) {
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return text + "'";
}

// CSV as GPSBabel writes it: fields in double quotes with doubled quotes inside, LF or CR LF
// line ends.
inline std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool in_quotes = false;
    bool any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_quotes) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field.push_back('"');
                ++i;
            } else if (c == '"') {
                in_quotes = false;
            } else {
                field.push_back(c);
            }
        } else if (c == '"') {
            in_quotes = true;
            any = true;
        } else if (c == ',') {
            rows.back().push_back(field);
            field.clear();
            any = true;
        } else if (c == '\n') {
            if (any || !field.empty()) {
                rows.back().push_back(field);
            }
            field.clear();
            any = false;
            rows.emplace_back();
        } else if (c != '\r') {
            field.push_back(c);
            any = true;
        }
    }
    if (any || !field.empty()) {
        rows.back().push_back(field);
    }
    if (rows.back().empty()) {
        rows.pop_back();
    }
    return rows;
}

// The rows after the header line, each as column name to value.
inline std::vector<std::map<std::string, std::string>> csv_records(const std::string& text) {
    const auto rows = parse_csv(text);
    std::vector<std::map<std::string, std::string>> records;
    for (std::size_t row = 1; row < rows.size(); ++row) {
        std::map<std::string, std::string> record;
        for (std::size_t column = 0; column < rows[0].size() && column < rows[row].size();
             ++column) {
            record[rows[0][column]] = rows[row][column];
        }
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace speedvane::testing
