#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fakes.h"
#include "ui/alert_grid.h"
#include "ui/main_window.h"

namespace speedvane::testing {

inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A program folder of its own for each test, with the delivered unit files and GPI icon in it.
class ProgramFolder {
  public:
    explicit ProgramFolder(bool with_unit_files = true) {
        if (with_unit_files) {
            for (const char* name : {"mph.csv", "kph.csv", "speed-camera.bmp"}) {
                std::filesystem::copy_file(std::filesystem::path(SPEEDVANE_DATA_DIR) / name,
                                           path() / name);
            }
        }
    }
    std::filesystem::path path() const { return m_dir.path().toStdString(); }
    std::filesystem::path operator/(const std::string& name) const { return path() / name; }
    void write(const std::string& name, const std::string& bytes) const {
        write_bytes(path() / name, bytes);
    }
    std::string read(const std::string& name) const { return read_bytes(path() / name); }

  private:
    QTemporaryDir m_dir;
};

// One window over its own folder, with fake dialogs and a clock that starts at
// 21 December 2026 08:00:00 UTC and moves on five seconds at every reading.
class WindowTest : public ::testing::Test {
  protected:
    void make_window(EventPump::Now pump_clock = &EventPump::Clock::now) {
        window = std::make_unique<ui::MainWindow>(
            folder.path(), dialogs, chooser,
            [this] {
                const QDateTime start(QDate(2026, 12, 21), QTime(8, 0), QTimeZone::utc());
                return start.addSecs(5 * clock_reads++);
            },
            pump_clock);
    }
    // The window started and on the screen, as a user sees it before choosing anything.
    void start_window() {
        make_window();
        window->form_load();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
    }

    template <typename T = QObject>
    T* find(const char* name) const {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QAction* item(const char* name) const { return find<QAction>(name); }
    ui::AlertGrid* grid() const { return find<ui::AlertGrid>("MSFlexGrid1"); }
    std::string status_text() const {
        return find<QPlainTextEdit>("Text1")->toPlainText().toStdString();
    }
    // The text of a data cell as the grid shows it (data rows from 1, as in the table).
    std::string shown_cell(int row, int column) const {
        return grid()->model()->index(row - 1, column).data().toString().toStdString();
    }
    // Puts the current cell on (row, column) of the table and types one key into the grid.
    void type_into(int row, int column, int key, const QString& text = QString());

    ProgramFolder folder;
    FakeDialogs dialogs;
    FakeChooser chooser;
    int clock_reads = 0;
    std::unique_ptr<ui::MainWindow> window;
};

}  // namespace speedvane::testing
