#include <QApplication>
#include <QFile>

#include "common/file_size_signal.h"
#include "common/program_identity.h"
#include "ui/form1.h"
#include "ui/program_icon.h"
#include "ui/qt_point_list_chooser.h"
#include "ui/qt_user_dialogs.h"

int main(int argc, char* argv[]) {
    speedvane::ignore_file_size_signal();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(speedvane::kProgramTitle));
    QApplication::setWindowIcon(speedvane::ui::program_icon());

    speedvane::ui::QtUserDialogs dialogs;
    speedvane::ui::QtPointListChooser chooser;
    // settings.ini and the unit files live beside the executable.
    const std::string program_folder =
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    speedvane::ui::Form1 window(program_folder, dialogs, chooser);
    dialogs.set_parent(&window);
    window.form_load();
    return QApplication::exec();
}
