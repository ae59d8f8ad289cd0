// The choice of the program's folders: portable beside a delivered unit file, the XDG folders
// and PREFIX/share/speedvane otherwise.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <optional>

#include "ui/program_folders.h"

namespace speedvane::testing {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable, or unsets it when given none, for the life of the object.
class ScopedVariable {
  public:
    // An empty value and no value differ: the first sets the variable to nothing, the second
    // removes it. Since qgetenv returns an empty array in both situations, m_was_set records which
    // one to restore. Only the name's pointer is kept, so the string has to outlive the object.
    explicit ScopedVariable(const char* name, const std::optional<QByteArray>& value = {})
        : m_name(name), m_was_set(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (m_was_set) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }

  private:
    const char* m_name;
    bool m_was_set;
    QByteArray m_old;
};

TEST(ProgramFoldersChoice, ADeliveredUnitFileBesideTheExecutableMakesTheLayoutPortable) {
    QTemporaryDir root;
    const fs::path prefix = root.path().toStdString();
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/speedvane");
    const ScopedVariable config("XDG_CONFIG_HOME", QFile::encodeName(root.filePath("config")));
    const ScopedVariable data("XDG_DATA_HOME", QFile::encodeName(root.filePath("data")));
    const QString bin = root.filePath(QStringLiteral("bin"));

    // With no unit file in bin yet, the installed layout is chosen. The order of the list matters
    // to the comparison: the user's data folder comes before the shared one.
    const ProgramFolders installed = ui::program_folders_for(bin);
    EXPECT_EQ(installed.settings, prefix / "config/speedvane");
    EXPECT_EQ(installed.unit_files,
              (std::vector<fs::path>{prefix / "data/speedvane", prefix / "share/speedvane"}));

    for (const char* name : {"mph.csv", "kph.csv"}) {
        SCOPED_TRACE(name);
        // The temporary stream closes at the end of the statement, leaving an empty file: its
        // presence alone decides, not its content.
        std::ofstream(prefix / "bin" / name) << "";
        const ProgramFolders portable = ui::program_folders_for(bin);
        EXPECT_EQ(portable.settings, prefix / "bin");
        EXPECT_EQ(portable.unit_files, std::vector<fs::path>{prefix / "bin"});
        // Removed so that the next round has only kph.csv, which shows that either file is enough
        // by itself.
        fs::remove(prefix / "bin" / name);
    }
}

TEST(ProgramFoldersChoice, WithoutXdgVariablesTheUsersFoldersAreUnderHome) {
    QTemporaryDir root;
    const fs::path home = root.path().toStdString();
    const ScopedVariable home_variable("HOME", QFile::encodeName(root.path()));
    const ScopedVariable config("XDG_CONFIG_HOME");
    const ScopedVariable data("XDG_DATA_HOME");
    // The shared folder is derived from the parent of the given one: /opt/speedvane/bin leads to
    // /opt/speedvane/share/speedvane. The expected result does not depend on that path existing.
    const ProgramFolders installed = ui::program_folders_for(QStringLiteral("/opt/speedvane/bin"));
    EXPECT_EQ(installed.settings, home / ".config/speedvane");
    EXPECT_EQ(installed.unit_files, (std::vector<fs::path>{home / ".local/share/speedvane",
                                                           "/opt/speedvane/share/speedvane"}));
}

}  // namespace
}  // namespace speedvane::testing
