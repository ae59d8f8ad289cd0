// The choice of the program's folders: portable beside a delivered unit file, the XDG folders
// and PREFIX/share/speedvane otherwise; the folders of the installed layout the ones Qt's
// QStandardPaths gives, where the program's settings were kept when it asked Qt for them.
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/program_folders.h"
#include "support/scoped_variable.h"

namespace speedvane::testing {
namespace {

namespace fs = std::filesystem;

// Checks which folders the program uses for its settings and unit files, given the executable's
// folder and the environment. The first two tests compare program_folders_for with literal paths,
// while the last runs platform::installed_folders over a table of environments and compares it
// with what folders_from_qt gets from QStandardPaths. The environment is state of the whole
// process, so the variables have to be set before either side is asked. In a list of unit folders
// the user's own folder comes before the delivered one.
TEST(ProgramFoldersChoice, ADeliveredUnitFileBesideTheExecutableMakesTheLayoutPortable) {
    QTemporaryDir root;
    const fs::path prefix = root.path().toStdString();
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/speedvane");
    const ScopedVariable config("XDG_CONFIG_HOME",
                                QFile::encodeName(root.filePath("config")).constData());
    const ScopedVariable data("XDG_DATA_HOME",
                              QFile::encodeName(root.filePath("data")).constData());
    const fs::path bin = prefix / "bin";

    // With no unit file in bin yet, the installed layout has to win, although bin itself exists.
    const ProgramFolders installed = program_folders_for(bin, platform::installed_folders(bin));
    EXPECT_EQ(installed.settings, prefix / "config/speedvane");
    EXPECT_EQ(installed.unit_files,
              (std::vector<fs::path>{prefix / "data/speedvane", prefix / "share/speedvane"}));

    for (const char* name : {"mph.csv", "kph.csv"}) {
        SCOPED_TRACE(name);
        // The temporary stream closes at the end of this statement, so the empty file is on disk
        // before the folders are chosen. Its presence alone has to be enough, as it holds no
        // table.
        std::ofstream(prefix / "bin" / name) << "";
        const ProgramFolders portable = program_folders_for(bin, platform::installed_folders(bin));
        EXPECT_EQ(portable.settings, prefix / "bin");
        EXPECT_EQ(portable.unit_files, std::vector<fs::path>{prefix / "bin"});
        // Removed so that the second pass finds kph.csv alone and shows that either file is
        // enough.
        fs::remove(prefix / "bin" / name);
    }
}

TEST(ProgramFoldersChoice, WithoutXdgVariablesTheUsersFoldersAreUnderHome) {
    QTemporaryDir root;
    const fs::path home = root.path().toStdString();
    const ScopedVariable home_variable("HOME", QFile::encodeName(root.path()).constData());
    const ScopedVariable config("XDG_CONFIG_HOME");
    const ScopedVariable data("XDG_DATA_HOME");
    // The test creates nothing here; the delivered folder is expected from the path alone,
    // /opt/speedvane/bin giving /opt/speedvane/share/speedvane.
    const fs::path bin = "/opt/speedvane/bin";
    const ProgramFolders installed = program_folders_for(bin, platform::installed_folders(bin));
    EXPECT_EQ(installed.settings, home / ".config/speedvane");
    EXPECT_EQ(installed.unit_files, (std::vector<fs::path>{home / ".local/share/speedvane",
                                                           "/opt/speedvane/share/speedvane"}));
}

// The folders as the program found them through QStandardPaths, for the environment in force.
ProgramFolders folders_from_qt(const QString& executable_folder) {
    const auto local_path = [](const QString& path) -> fs::path {
        return QFile::encodeName(path).toStdString();
    };
    // The generic locations carry no application name, so the program's own folder is appended by
    // hand.
    const auto speedvane_folder_in = [](QStandardPaths::StandardLocation location) {
        return QStandardPaths::writableLocation(location) + QStringLiteral("/speedvane");
    };
    // The order matters to the caller, which reads unit_files[0] as the saved folder and
    // unit_files[1] as the delivered one. cleanPath resolves the ".." in the text without looking
    // at the disk: /usr/bin becomes /usr/bin/../share/speedvane and then /usr/share/speedvane.
    return ProgramFolders(
        local_path(speedvane_folder_in(QStandardPaths::GenericConfigLocation)),
        {local_path(speedvane_folder_in(QStandardPaths::GenericDataLocation)),
         local_path(QDir::cleanPath(executable_folder + QStringLiteral("/../share/speedvane")))});
}

TEST(ProgramFoldersChoice, TheInstalledFoldersAreTheOnesQtGives) {
    // A null pointer and an empty string are different cases here: the first leaves the variable
    // unset, the second sets it to nothing.
    struct Case {
        const char* name;
        const char* home;  // nullptr: not set
        const char* config_home;
        const char* data_home;
        QString executable_folder;
    };
    const std::vector<Case> cases = {
        {"XDG variables", "/home/anna", "/xdg/config", "/xdg/data", "/usr/bin"},
        {"XDG variables with slashes at the end", "/home/anna", "/xdg/config/", "/xdg//data/",
         "/usr/bin"},
        {"XDG variables relative", "/home/anna", "config", "./data", "/usr/bin"},
        {"XDG variables empty", "/home/anna", "", "", "/usr/bin"},
        {"home only", "/home/anna", {}, {}, "/usr/bin"},
        {"home with a slash at the end", "/home/anna/", {}, {}, "/usr/bin"},
        {"home with doubled slashes, . and ..", "//home//anna/./x/..", {}, {}, "/usr/bin"},
        {"home relative", "anna/../bob", {}, {}, "/usr/bin"},
        {"home above the root", "/..", {}, {}, "/usr/bin"},
        {"home the root", "/", {}, {}, "/usr/bin"},
        {"home empty", "", {}, {}, "/usr/bin"},
        {"no home", {}, {}, {}, "/usr/bin"},
        {"home and folders beyond ASCII",
         "/home/andr\xC3\xA9",
         "/xdg/\xE2\x82\xAC",
         {},
         "/opt/caf\xC3\xA9/bin"},
        {"executable at the root", "/home/anna", {}, {}, "/"},
        {"executable in a staged prefix", "/home/anna", {}, {}, "/tmp/stage/usr/local/bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedVariable home("HOME", c.home);
        const ScopedVariable config("XDG_CONFIG_HOME", c.config_home);
        const ScopedVariable data("XDG_DATA_HOME", c.data_home);
        const fs::path bin = QFile::encodeName(c.executable_folder).toStdString();
        const std::optional<platform::InstalledFolders> installed =
            platform::installed_folders(bin);
        // The optional is dereferenced below, so an empty one has to end the test here.
        ASSERT_TRUE(installed);
        const ProgramFolders expected = folders_from_qt(c.executable_folder);
        // The native strings are compared because two paths compare equal element by element even
        // when one has doubled slashes, as /xdg//data and /xdg/data do. The strings show such a
        // difference from Qt.
        EXPECT_EQ(installed->settings.native(), expected.settings.native());
        EXPECT_EQ(installed->saved_unit_files.native(), expected.unit_files[0].native());
        EXPECT_EQ(installed->delivered_unit_files.native(), expected.unit_files[1].native());
    }
}

}  // namespace
}  // namespace speedvane::testing
