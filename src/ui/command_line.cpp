/*
 * Turns an argument list into a CommandLine that says what to do. The ProgramOptions constructor
 * registers the options with the parser, and both read() and help_text() then draw on that one
 * set. read() checks in a fixed order and returns at the first thing that settles the matter;
 * errors come back as a result with a message, and nothing is printed here.
 */
#include "ui/command_line.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "common/program_identity.h"

namespace speedvane::ui {

namespace {

// Options of QGuiApplication and QApplication, with a value or without; they stay in argv
// for the QApplication that reads them.
const char* const kQtValueOptions[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "display", "style",
    "stylesheet",
};
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Starts from a fresh CommandLine, so files and choices gathered before the error are dropped.
CommandLine usage_error(const QString& error) {
    CommandLine command;
    command.action = CommandLine::Action::UsageError;
    command.error = error;
    return command;
}

}  // namespace

// Each arg() fills the lowest marker still left, so the calls must stay in the order title, major,
// minor, revision.
QString version_text() {
    return QStringLiteral("%1 %2.%3.%4")
        .arg(QString::fromLatin1(kProgramTitle))
        .arg(SPEEDVANE_VERSION_MAJOR)
        .arg(SPEEDVANE_VERSION_MINOR)
        .arg(SPEEDVANE_VERSION_REVISION);
}

ProgramOptions::ProgramOptions()
    : m_help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
             QStringLiteral("Show this help and exit.")),
      m_version({QStringLiteral("v"), QStringLiteral("version")},
                QStringLiteral("Show the version and exit.")),
      m_convert(QStringLiteral("convert"),
                QStringLiteral("Convert the files without opening the window: the status lines "
                               "go to standard output, errors to standard error.")),
      m_units(QStringLiteral("units"),
              QStringLiteral("With --convert: the units of the alert table, mph or kph, in "
                             "place of the window's choice."),
              QStringLiteral("mph|kph")),
      m_always_shown(QStringLiteral("always-shown"),
                     QStringLiteral("With --convert: alert type Always Shown for this run.")),
      m_standard(QStringLiteral("standard"),
                 QStringLiteral("With --convert: alert type Standard for this run.")),
      m_gpi(QStringLiteral("gpi"),
            QStringLiteral("With --convert: also write a Garmin POI file NAME.gpi beside each "
                           "NAME.gpx, as File > Also Write GPI does.")),
      m_no_gpi(QStringLiteral("no-gpi"),
               QStringLiteral("With --convert: no GPI files this run, whatever the window's "
                              "choice.")) {
    m_parser.setApplicationDescription(
        QStringLiteral("Turns point lists (.csv) into GPX waypoint files with proximity alert "
                       "distances.\nWithout --convert the window opens, and files given are "
                       "converted there at once."));
    // "-style" is one option of Qt's, not the letters s, t, y, l and e.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The parser holds copies; the members serve read() as keys for isSet() and values().
    for (const QCommandLineOption& option :
         {m_help, m_version, m_convert, m_units, m_always_shown, m_standard, m_gpi, m_no_gpi}) {
        m_parser.addOption(option);
    }
    // Declared with a value so that the parser takes the next argument along: in "-platform
    // offscreen list.csv" only list.csv is left as a file.
    for (const char* name : kQtValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        m_parser.addOption(option);
    }
    for (const char* name : kQtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        m_parser.addOption(option);
    }
    // This shapes the help text only; the parser does not insist on a file, so read() checks for
    // one itself.
    m_parser.addPositionalArgument(QStringLiteral("FILE"),
                                   QStringLiteral("Point lists to convert."),
                                   QStringLiteral("[FILE...]"));
}

QString ProgramOptions::help_text() const {
    QString text = m_parser.helpText();
    // Qt names the program by its whole path; users know it by its file name.
    const QString started_as = QCoreApplication::arguments().value(0);
    const QString usage = QStringLiteral("Usage: ");
    // Replaces only when the text begins as expected, so a differently worded or translated help
    // text stays whole. "Usage: /opt/bin/speedvane [options]" becomes "Usage: speedvane
    // [options]".
    if (!started_as.isEmpty() && text.startsWith(usage + started_as)) {
        text.replace(usage.size(), started_as.size(), QFileInfo(started_as).fileName());
    }
    return text;
}

// The first argument is taken as the program's name and skipped by the parser. An unknown option
// is an error even beside --help, but --help and then --version win over the checks further down:
// "--help --gpi" shows the help, although --gpi alone is refused.
CommandLine ProgramOptions::read(const QStringList& arguments) {
    if (!m_parser.parse(arguments)) {
        return usage_error(m_parser.errorText());
    }
    CommandLine command;
    if (m_parser.isSet(m_help)) {
        command.action = CommandLine::Action::Help;
        return command;
    }
    if (m_parser.isSet(m_version)) {
        command.action = CommandLine::Action::Version;
        return command;
    }
    // The names go back to the file system's own encoding. They are kept with or without
    // --convert, since the window converts given files too.
    for (const QString& file : m_parser.positionalArguments()) {
        command.conversion.files.push_back(QFile::encodeName(file).toStdString());
    }
    const bool convert = m_parser.isSet(m_convert);
    for (const QCommandLineOption* choice :
         {&m_units, &m_always_shown, &m_standard, &m_gpi, &m_no_gpi}) {
        if (!convert && m_parser.isSet(*choice)) {
            // The last name is the one quoted in the message; an option given a second name here
            // would be reported by whichever stands last.
            return usage_error(
                QStringLiteral("--%1 is an option of --convert.").arg(choice->names().constLast()));
        }
    }
    if (!convert) {
        return command;
    }
    command.action = CommandLine::Action::Convert;
    if (command.conversion.files.empty()) {
        return usage_error(QStringLiteral("--convert needs at least one file."));
    }
    if (m_parser.isSet(m_units)) {
        const QStringList values = m_parser.values(m_units);
        const QString units = values.constLast();
        // values() holds one entry per use, so "--units mph --units mph" is refused as well, and
        // the comparison is case-sensitive: "MPH" fails. constLast() has something to return
        // because parse() has already failed on a missing value.
        if (values.size() > 1 || (units != QLatin1String("mph") && units != QLatin1String("kph"))) {
            return usage_error(QStringLiteral("--units takes mph or kph, once."));
        }
        command.conversion.units = units.toStdString();
    }
    if (m_parser.isSet(m_always_shown) && m_parser.isSet(m_standard)) {
        return usage_error(QStringLiteral("--always-shown and --standard exclude each other."));
    }
    // With neither option the field keeps the value ConsoleConversion starts with.
    if (m_parser.isSet(m_always_shown)) {
        command.conversion.always_shown = true;
    } else if (m_parser.isSet(m_standard)) {
        command.conversion.always_shown = false;
    }
    if (m_parser.isSet(m_gpi) && m_parser.isSet(m_no_gpi)) {
        return usage_error(QStringLiteral("--gpi and --no-gpi exclude each other."));
    }
    if (m_parser.isSet(m_gpi) || m_parser.isSet(m_no_gpi)) {
        // Just one of the two is set at this point, so a false here means --no-gpi was given.
        command.conversion.also_write_gpi = m_parser.isSet(m_gpi);
    }
    return command;
}

}  // namespace speedvane::ui
