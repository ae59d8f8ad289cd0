#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "cli/console_conversion.h"

namespace speedvane::ui {

// What the command line asks for.
struct CommandLine {
    enum class Action { Window, Convert, Help, Version, UsageError };
    Action action = Action::Window;
    // Window: the point lists to convert as soon as the window is up (may be empty).
    // Convert: the conversion without a window.
    cli::ConsoleConversion conversion;
    QString error;  // UsageError: what was wrong, for standard error
};

// The program's options, read with QCommandLineParser:
//   speedvane [FILE...]                      the window; given files are converted at once
//   speedvane --convert [--units mph|kph] [--always-shown | --standard] [--gpi | --no-gpi]
//             FILE...
//   speedvane --help | --version
// The choices of a conversion are valid with --convert only. The options Qt's own
// QApplication reads (-style, -platform, ...) are accepted and left to it.
class ProgramOptions {
  public:
    ProgramOptions();

    CommandLine read(const QStringList& arguments);

    // The usage and the options, under the name the program was started by.
    QString help_text() const;

  private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_convert;
    QCommandLineOption m_units;
    QCommandLineOption m_always_shown;
    QCommandLineOption m_standard;
    QCommandLineOption m_gpi;
    QCommandLineOption m_no_gpi;
};

// "Speedvane 1.1.2": the program's title and its major, minor and revision numbers.
QString version_text();

}  // namespace speedvane::ui
