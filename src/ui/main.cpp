#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/console_conversion.h"
#include "cli/console_units.h"
#include "cli/given_files.h"
#include "common/program_folders.h"
#include "common/program_identity.h"
#include "platform/process_signals.h"
#include "ui/main_window.h"
#include "ui/program_icon.h"
#include "ui/qt_point_list_chooser.h"
#include "ui/qt_user_dialogs.h"
#include "ui/regional_settings.h"
#include "ui/stop_signal_notifier.h"

namespace {

using speedvane::cli::CommandLine;

constexpr const char* kNoDisplay =
    "Speedvane needs a display for its window; use --convert to convert without one";

// Without the toolkit: the locale's texts come from QLocale, which needs no application object.
speedvane::cli::Console system_console() {
    speedvane::cli::Console console(std::cout, std::cerr);
    console.err_is_terminal = ::isatty(STDERR_FILENO) == 1;
    console.notation = speedvane::ui::number_notation_of(QLocale::system());
    console.local_date_time_text = [] {
        return speedvane::ui::date_time_text(QDateTime::currentDateTime(), QLocale::system());
    };
    return console;
}

int convert_on_the_console(const speedvane::cli::ConsoleConversion& conversion) {
    speedvane::cli::Console console = system_console();
    return speedvane::cli::convert_from_console(speedvane::program_folders(), conversion, console);
}

// Qt's messages while its platform plugin starts are held: when no display can be opened it
// ends the program through a fatal message (an abort, and advice to reinstall), which becomes
// the one line that says what to do and exit status 1. Otherwise the held messages are passed
// on as Qt would have written them.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
std::vector<HeldMessage> g_held_messages;

void hold_startup_message(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (type == QtFatalMsg) {
        std::fputs(kNoDisplay, stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    g_held_messages.push_back({type, context.category != nullptr ? context.category : "", message});
}

void pass_on_held_messages() {
    for (const HeldMessage& held : g_held_messages) {
        const QMessageLogContext context(nullptr, 0, nullptr, held.category.c_str());
        qt_message_output(held.type, context, held.text);
    }
    g_held_messages.clear();
}

int run_the_window(const CommandLine& command) {
    // QApplication keeps references to argc and argv for its lifetime.
    std::vector<std::string> toolkit_arguments = command.toolkit_arguments;
    std::vector<char*> argv;
    argv.reserve(toolkit_arguments.size() + 1);
    for (std::string& argument : toolkit_arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    int argc = static_cast<int>(toolkit_arguments.size());

    const QtMessageHandler previous_handler = qInstallMessageHandler(&hold_startup_message);
    QApplication application(argc, argv.data());
    qInstallMessageHandler(previous_handler);
    pass_on_held_messages();

    QCoreApplication::setApplicationName(QString::fromLatin1(speedvane::kProgramTitle));
    QApplication::setWindowIcon(speedvane::ui::program_icon());

    speedvane::ui::QtUserDialogs dialogs;
    speedvane::ui::QtPointListChooser chooser;
    speedvane::ui::MainWindow window(speedvane::program_folders(), dialogs, chooser);
    dialogs.set_parent(&window);
    chooser.set_parent(&window);
    window.form_load();
    // settings.ini has been read: from here on a stop signal between runs writes it, as a
    // close does, before the program ends as the signal asks.
    const speedvane::ui::StopSignalNotifier stop_notifier([&window](int signal) {
        if (window.model().stop_signal_came(signal)) {
            speedvane::platform::end_by_signal(signal);
        }
    });
    window.convert_files(speedvane::cli::files_named(command.conversion.files));
    return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    speedvane::platform::ignore_file_size_signal();
    // The arguments are read without the toolkit: --help, --version and --convert never
    // start it, and no file name can become the value of one of its options.
    const CommandLine command =
        speedvane::cli::read_command_line(std::vector<std::string>(argv, argv + argc));
    if (const auto status = speedvane::cli::answer_at_once(command, std::cout, std::cerr)) {
        return *status;
    }
    if (command.action == CommandLine::Action::Convert) {
        return convert_on_the_console(command.conversion);
    }
    if (command.action == CommandLine::Action::ListUnits) {
        speedvane::cli::Console console = system_console();
        return speedvane::cli::list_units(console);
    }
    return run_the_window(command);
}
