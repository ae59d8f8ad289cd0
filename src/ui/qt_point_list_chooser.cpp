#include "ui/qt_point_list_chooser.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/file_names.h"
#include "common/path_text.h"
#include "common/program_identity.h"
#include "ui/qt_text.h"

namespace speedvane::ui {

namespace {

// The files on disk that Qt shows as path. Qt reads every name as UTF-8, shows each byte that
// is not UTF-8 as the replacement character U+FFFD (its own dialog lists no such name, a
// desktop's dialog may) and hands back the name as shown. A part of the path with that
// character is the entry of that name when there is one; otherwise each entry of its folder
// that Qt shows the same is a candidate. Other parts are their own UTF-8 bytes.
std::vector<std::string> paths_shown_as(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'));
    std::vector<std::string> found{QFile::encodeName(parts.front()).toStdString()};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        std::vector<std::string> longer;
        for (const std::string& folder : found) {
            const std::string prefix = folder + "/";
            const std::string own = prefix + QFile::encodeName(part).toStdString();
            std::error_code error;
            if (!part.contains(QChar::ReplacementCharacter) ||
                std::filesystem::exists(std::filesystem::path(own), error)) {
                longer.push_back(own);
                continue;
            }
            for (std::filesystem::directory_iterator entry(folder.empty() ? "/" : folder, error),
                 end;
                 !error && entry != end; entry.increment(error)) {
                const std::string name = file_name_in(entry->path());
                if (QFile::decodeName(QByteArray::fromStdString(name)) == part) {
                    longer.push_back(prefix + name);
                }
            }
        }
        found = std::move(longer);
    }
    return found;
}

// Qt's dialog refuses a chosen file that does not exist by the name it shows, and so every
// file whose name is not UTF-8: such a file, when it is the only one shown by that name, is
// accepted here (choose_point_lists then converts it by its own bytes).
class PointListDialog : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QStringList files = selectedFiles();
        const bool only_such_files =
            !files.isEmpty() && std::all_of(files.begin(), files.end(), [](const QString& file) {
                return QFileInfo::exists(file) || (file.contains(QChar::ReplacementCharacter) &&
                                                   !paths_shown_as(file).empty());
            });
        if (only_such_files && !std::all_of(files.begin(), files.end(), [](const QString& file) {
                return QFileInfo::exists(file);
            })) {
            // Past QFileDialog::accept, whose check by the shown name is what refuses them.
            QDialog::accept();  // NOLINT(bugprone-parent-virtual-call)
            return;
        }
        QFileDialog::accept();
    }
};

}  // namespace

std::vector<ChosenFile> QtPointListChooser::choose_point_lists() {
    PointListDialog dialog(m_parent);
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
    for (const QString& shown : dialog.selectedFiles()) {
        const QString path = QDir::toNativeSeparators(shown);
        std::string bytes = QFile::encodeName(path).toStdString();
        std::error_code error;
        if (path.contains(QChar::ReplacementCharacter) &&
            !std::filesystem::exists(std::filesystem::path(bytes), error)) {
            std::vector<std::string> candidates = paths_shown_as(path);
            std::sort(candidates.begin(), candidates.end());
            if (candidates.size() > 1) {
                // Which of them the user meant the dialog cannot say: converting one of them
                // could convert the other file.
                QString names;
                for (const std::string& candidate : candidates) {
                    names += QStringLiteral("\n'") + to_qstring(readable_file_name(candidate)) +
                             QLatin1Char('\'');
                }
                QMessageBox::warning(
                    m_parent, QString::fromLatin1(kProgramTitle),
                    QStringLiteral("Not converted: these files look the same in the file-open "
                                   "dialog, which cannot tell them apart:") +
                        names +
                        QStringLiteral("\nDrop the one you mean on the window, or rename it."));
                continue;
            }
            if (candidates.size() == 1) {
                bytes = candidates.front();
            }
        }
        chosen.push_back({bytes, file_name_in(path_from_utf8(bytes))});
    }
    return chosen;
}

}  // namespace speedvane::ui
