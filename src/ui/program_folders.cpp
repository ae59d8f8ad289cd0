#include "ui/program_folders.h"

#include <QCoreApplication>
#include <QFile>

namespace speedvane::ui {

std::filesystem::path program_folders() {
    return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
}

}  // namespace speedvane::ui
