// Error and message boxes open centred over the window, whether the run came from the menu,
// from files given at the start (the command line, "Open with") or from a drop.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

#include "cli/given_files.h"
#include "ui/qt_user_dialogs.h"
#include "window_fixture.h"

namespace speedvane::testing {
namespace {

constexpr const char* kBadList = "-1.5,51.5,Camera@30\r\n\r\n";

class MessageBoxTest : public WindowTest {
  protected:
    std::string bad_list() {
        const std::filesystem::path path = lists / "Bad.csv";
        write_bytes(path, kBadList);
        return path.string();
    }
    QTemporaryDir lists_dir;
    std::filesystem::path lists = lists_dir.path().toStdString();
};

// A list given at the start converts only once the window is on the screen, so that its error
// box has a window at its place to open over.
TEST_F(MessageBoxTest, AGivenListsBoxWaitsUntilTheWindowIsOnTheScreen) {
    bool exposed_at_box = false;
    dialogs.on_message = [&] { exposed_at_box = window->windowHandle()->isExposed(); };
    make_window();
    window->form_load();
    ASSERT_TRUE(window->convert_files(cli::files_named({bad_list()})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->run_under_way(); }, 2000));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(exposed_at_box);
}

// The boxes of the real dialogs, their centres over the window wherever the window stands.
class RealBoxTest : public MessageBoxTest {
  protected:
    void start_with_real_dialogs() {
        window = std::make_unique<ui::MainWindow>(folder.path(), qt_dialogs, chooser);
        qt_dialogs.set_parent(window.get());
        const QRect room = window->screen()->availableGeometry();
        window->move(room.topLeft() + QPoint(40, 60));
        window->form_load();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
    }
    // Runs what opens a box, and returns the box's geometry and text as it was shown.
    std::pair<QRect, QString> box_of(const std::function<void()>& opening) {
        QRect geometry;
        QString text;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                geometry = box->frameGeometry();
                text = box->text();
                box->accept();
            }
        });
        closer.start();
        opening();
        return {geometry, text};
    }
    // Centred over the window, or as near as the screen lets it stay whole.
    void expect_over_window(const QRect& box) const {
        ASSERT_FALSE(box.isNull());
        const QRect frame = window->frameGeometry();
        SCOPED_TRACE("box " + std::to_string(box.x()) + "," + std::to_string(box.y()) + " " +
                     std::to_string(box.width()) + "x" + std::to_string(box.height()) +
                     ", window " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) +
                     " " + std::to_string(frame.width()) + "x" + std::to_string(frame.height()));
        QRect expected = box;
        expected.moveCenter(frame.center());
        const QRect room = window->screen()->availableGeometry();
        expected.moveLeft(
            std::max(room.left(), std::min(expected.left(), room.right() - box.width())));
        expected.moveTop(
            std::max(room.top(), std::min(expected.top(), room.bottom() - box.height())));
        EXPECT_LE(std::abs(box.x() - expected.x()), 2);
        EXPECT_LE(std::abs(box.y() - expected.y()), 2);
        EXPECT_TRUE(room.adjusted(-2, -2, 2, 2).contains(box)) << "the box stays on the screen";
        EXPECT_TRUE(frame.intersects(box));
    }
    ui::QtUserDialogs qt_dialogs;
};

TEST_F(RealBoxTest, ErrorBoxesOfGivenAndDroppedListsOpenCentredOverTheWindow) {
    start_with_real_dialogs();
    const auto [given, given_text] = box_of([&] {
        ASSERT_TRUE(window->convert_files(cli::files_named({bad_list()})));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->run_under_way(); }, 5000));
    });
    EXPECT_TRUE(given_text.startsWith(QStringLiteral("Error : Subscript out of range in line 2")))
        << given_text.toStdString();
    expect_over_window(given);

    window->move(window->screen()->availableGeometry().topLeft() + QPoint(10, 20));
    QCoreApplication::processEvents();
    const auto [about, about_text] = box_of([&] { item("menu_aboutSpeedvane")->trigger(); });
    EXPECT_TRUE(about_text.startsWith(QStringLiteral("Speedvane. V"))) << about_text.toStdString();
    expect_over_window(about);
}

}  // namespace
}  // namespace speedvane::testing
