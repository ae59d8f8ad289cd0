#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <cstdio>
#include <iostream>

#include "cli/console_conversion.h"
#include "cli/given_files.h"
#include "common/program_identity.h"
#include "platform/process_signals.h"
#include "ui/command_line.h"
#include "ui/main_window.h"
#include "ui/program_folders.h"
#include "ui/program_icon.h"
#include "ui/qt_point_list_chooser.h"
#include "ui/qt_user_dialogs.h"
#include "ui/regional_settings.h"

namespace {

using speedvane::ui::CommandLine;

void name_the_application() {
    QCoreApplication::setApplicationName(QString::fromLatin1(speedvane::kProgramTitle));
    QCoreApplication::setApplicationVersion(
        speedvane::ui::version_text().section(QLatin1Char(' '), 1));
}

int convert_on_the_console(const speedvane::cli::ConsoleConversion& conversion) {
    speedvane::cli::Console console(std::cout, std::cerr);
    console.err_is_terminal = ::isatty(STDERR_FILENO) == 1;
    console.notation = speedvane::ui::number_notation_of(QLocale::system());
    console.local_date_time_text = [] {
        return speedvane::ui::date_time_text(QDateTime::currentDateTime(), QLocale::system());
    };
    return speedvane::cli::convert_from_console(speedvane::ui::program_folders(), conversion,
                                                console);
}

int run_the_window(int& argc, char* argv[], const std::vector<std::string>& files) {
    QApplication application(argc, argv);
    name_the_application();
    QApplication::setWindowIcon(speedvane::ui::program_icon());

    speedvane::ui::QtUserDialogs dialogs;
    speedvane::ui::QtPointListChooser chooser;
    speedvane::ui::MainWindow window(speedvane::ui::program_folders(), dialogs, chooser);
    dialogs.set_parent(&window);
    chooser.set_parent(&window);
    window.form_load();
    window.convert_files(speedvane::cli::files_named(files));
    return QApplication::exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    speedvane::platform::ignore_file_size_signal();
    // The arguments are read without a display: --help, --version and --convert never need
    // one. The window's QApplication comes only when the window is wanted.
    CommandLine command;
    {
        QCoreApplication console(argc, argv);
        name_the_application();
        speedvane::ui::ProgramOptions options;
        command = options.read(QCoreApplication::arguments());
        switch (command.action) {
            case CommandLine::Action::Help:
                std::cout << options.help_text().toStdString() << std::flush;
                return 0;
            case CommandLine::Action::Version:
                std::cout << speedvane::ui::version_text().toStdString() << std::endl;
                return 0;
            case CommandLine::Action::UsageError:
                std::cerr << "speedvane: " << command.error.toStdString() << "\n\n"
                          << options.help_text().toStdString() << std::flush;
                return speedvane::cli::kExitUsageError;
            case CommandLine::Action::Convert:
                return convert_on_the_console(command.conversion);
            case CommandLine::Action::Window:
                break;
        }
    }
    return run_the_window(argc, argv, command.conversion.files);
}
