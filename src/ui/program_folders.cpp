#include "ui/program_folders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <filesystem>

#include "platform/program_location.h"

namespace speedvane::ui {
namespace {

std::filesystem::path local_path(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString speedvane_folder_in(QStandardPaths::StandardLocation location) {
    return QStandardPaths::writableLocation(location) + QStringLiteral("/speedvane");
}

}  // namespace

ProgramFolders program_folders() {
    // The executable's folder from the system rather than from QCoreApplication: a conversion
    // from the command line runs without any application object.
    return program_folders_for(QFile::decodeName(platform::executable_folder().string().c_str()));
}

ProgramFolders program_folders_for(const QString& executable_folder) {
    const QDir beside_executable(executable_folder);
    if (beside_executable.exists(QStringLiteral("mph.csv")) ||
        beside_executable.exists(QStringLiteral("kph.csv"))) {
        return ProgramFolders(local_path(executable_folder));
    }
    // Found from the executable rather than fixed at build time, so that a staged or moved
    // installation reads the unit files it was installed with.
    const QString delivered =
        QDir::cleanPath(executable_folder + QLatin1Char('/') +
                        QStringLiteral(SPEEDVANE_DELIVERED_UNIT_FILES_FROM_EXECUTABLE));
    return ProgramFolders(local_path(speedvane_folder_in(QStandardPaths::GenericConfigLocation)),
                          {local_path(speedvane_folder_in(QStandardPaths::GenericDataLocation)),
                           local_path(delivered)});
}

}  // namespace speedvane::ui
