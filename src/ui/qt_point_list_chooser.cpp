#include "ui/qt_point_list_chooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace speedvane::ui {

std::vector<ChosenFile> QtPointListChooser::choose_point_lists() {
    QFileDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt offers several files at once only for files that exist; a typed name of a missing
    // file is refused by the dialog itself.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(QStringLiteral("*.csv"));
    dialog.setDirectory(QDir::rootPath());
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    std::vector<ChosenFile> chosen;
    for (const QString& path : dialog.selectedFiles()) {
        chosen.push_back({QFile::encodeName(QDir::toNativeSeparators(path)).toStdString(),
                          QFile::encodeName(QFileInfo(path).fileName()).toStdString()});
    }
    return chosen;
}

}  // namespace speedvane::ui
