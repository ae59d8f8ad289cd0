// Point lists that reach the batch run without the file-open dialog: dropped on the window or
// named on the command line. And the keyboard's ways to the commands.
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSysInfo>
#include <QUrl>
#include <QtTest/QTest>

#include "cli/given_files.h"
#include "window_fixture.h"

namespace speedvane::testing {
namespace {

// Feeds point lists to the window as drops or command-line names and checks the status text, the
// .old files left beside converted lists and whether the dialog was shown; a second group sends
// shortcuts and access keys. A test writes its lists, starts the window, notes the opening status
// text, hands the files over and then lets the event loop run, since an accepted batch starts
// there and not inside the call. While a run is under way or waiting, further files have to be
// refused.
constexpr const char* kList = "-1.5,51.5,Camera@30\r\n";

// Keeps the point lists in a folder apart from the one with the program's own files, so that
// neither mixes with the other.
class GivenFilesTest : public WindowTest {
  protected:
    // The name is taken as bytes and the path is returned as bytes, so it may hold a name that is
    // not valid UTF-8.
    std::string list(const char* name) {
        const std::filesystem::path path = lists / name;
        write_bytes(path, kList);
        return path.string();
    }
    static std::unique_ptr<QMimeData> urls(const std::vector<QUrl>& dropped) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(QList<QUrl>(dropped.begin(), dropped.end()));
        return data;
    }
    // A drag that enters the window and is let go over it: whether each step was accepted.
    std::pair<bool, bool> drag_and_drop(const QMimeData& data) {
        // sendEvent delivers at once, so the answers can be read on return. The drop is sent even
        // when the entering drag was refused, which makes the window's drop handling answer for
        // itself. The events only point to the data, and several callers pass a temporary that is
        // gone after their statement, so the window has to take the names during the event.
        QDragEnterEvent enter(QPoint(20, 40), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        QDropEvent drop(QPointF(20, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &drop);
        return {enter.isAccepted(), drop.isAccepted()};
    }
    // A converted list is recognised by the file NAME.old beside it, so A.csv leaves A.csv.old.
    bool converted(const char* name) const {
        return std::filesystem::exists(lists / (std::string(name) + ".old"));
    }

    ProgramFolder lists{false};
};

// A run of one file has neither the "Converting 2 files ..." line nor the "2 of 2 lists converted"
// line of a larger batch. The times are literal, so the tests depend on a clock that gives
// 08:00:00 at the start and 08:00:05 at the end.
const std::string kOneFileRun =
    "Started converting at 21/12/2026 08:00:00 UTC...\n\n"
    "Converted 'A.csv' - 1 Items\n\n"
    "Finished converting at 21/12/2026 08:00:05 UTC.\n";

TEST_F(GivenFilesTest, DroppedFilesConvertInTheirOrderWithoutTheDialog) {
    start_window();
    const std::string opening = status_text();
    // B.csv is given before A.csv so that a batch sorted by name would fail the comparison of the
    // status text.
    const auto data = urls({QUrl::fromLocalFile(QString::fromStdString(list("B.csv"))),
                            QUrl::fromLocalFile(QString::fromStdString(list("A.csv")))});

    EXPECT_EQ(drag_and_drop(*data), std::make_pair(true, true));
    // One pass of the event loop has to carry the batch to its end, because the checks below wait
    // for nothing more.
    QCoreApplication::processEvents();

    EXPECT_EQ(chooser.shown, 0);
    EXPECT_EQ(status_text(), opening +
                                 "Started converting at 21/12/2026 08:00:00 UTC...\n\n"
                                 "Converting 2 files ...\n"
                                 "Converted 'B.csv' - 1 Items\n"
                                 "Converted 'A.csv' - 1 Items\n"
                                 "2 of 2 lists converted\n\n"
                                 "Finished converting at 21/12/2026 08:00:05 UTC.\n");
    EXPECT_TRUE(converted("A.csv"));
    EXPECT_TRUE(converted("B.csv"));
    EXPECT_FALSE(window->run_under_way());
    EXPECT_TRUE(item("menu_select_convert")->isEnabled());
}

// The ways a name reaches the window besides the file-open dialog, which returns names as
// UTF-8 text only: dropped (as an address, or as the text/uri-list of a file manager, which
// percent-encodes each byte of the name, without a host or with one that is this machine),
// or given on the command line as its bytes.
enum class WayIn {
    DroppedAddress,
    DroppedUriList,
    DroppedUriListWithLocalhost,
    DroppedUriListWithThisMachine,
    CommandLine
};

class NameNotUtf8Test : public GivenFilesTest, public ::testing::WithParamInterface<WayIn> {
  protected:
    // Qt's temporary folder cannot remove a name that is not UTF-8: the test removes its lists.
    void TearDown() override {
        // The error_code overloads keep a failed removal from throwing out of the clean-up; a
        // folder that cannot be opened simply gives an empty loop. This runs before the member
        // lists is destroyed, so the folder is still there to be emptied.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(lists.path(), error)) {
            std::filesystem::remove_all(entry.path(), error);
        }
    }
    // Gives the window the file at path the parameter's way; false when the window refused it.
    bool give(const std::string& path) {
        const QByteArray encoded = QByteArray::fromStdString(path).toPercentEncoding("/");
        // The raw bytes are stored under the MIME type as a file manager would send them, so no
        // QUrl built by the test stands between the name and the window.
        auto uri_list = [](const QByteArray& bytes) {
            auto data = std::make_unique<QMimeData>();
            data->setData(QStringLiteral("text/uri-list"), bytes);
            return data;
        };
        switch (GetParam()) {
            case WayIn::DroppedAddress: {
                // Strict parsing and the validity check make a badly built address fail here
                // instead of being repaired by Qt and testing another name.
                const QUrl address = QUrl::fromEncoded("file://" + encoded, QUrl::StrictMode);
                return address.isValid() &&
                       drag_and_drop(*urls({address})) == std::make_pair(true, true);
            }
            case WayIn::DroppedUriList:
                return drag_and_drop(*uri_list("file://" + encoded + "\r\n")) ==
                       std::make_pair(true, true);
            case WayIn::DroppedUriListWithLocalhost:
                return drag_and_drop(*uri_list("file://localhost" + encoded + "\r\n")) ==
                       std::make_pair(true, true);
            case WayIn::DroppedUriListWithThisMachine:
                return drag_and_drop(*uri_list("file://" + QSysInfo::machineHostName().toUtf8() +
                                               encoded + "\r\n")) == std::make_pair(true, true);
            case WayIn::CommandLine:
                return window->convert_files(cli::files_named({path}));
        }
        // Reached only by a value outside the enumerators; it counts as refused.
        return false;
    }
};

// A name that is not UTF-8 reaches the file as the bytes it is, and the status box shows it
// readably; a file whose name reads the same once decoded (U+FFFD for the stray byte) is not
// touched.
TEST_P(NameNotUtf8Test, ConvertsThatFileAndNoOther) {
    start_window();
    const std::string opening = status_text();
    // The byte 0xE9 on its own is not valid UTF-8. The second list's name holds the bytes EF BF
    // BD, the UTF-8 form of U+FFFD, so a lossy decoding of the first name would lead to the second
    // file.
    const std::string latin1 = list("caf\xe9.csv");
    list("caf\xef\xbf\xbd.csv");

    ASSERT_TRUE(give(latin1));
    // The command line's batch starts from the event loop, so the test waits for up to two seconds
    // instead of relying on a single pass.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->run_under_way(); }, 2000));

    EXPECT_EQ(status_text(), opening +
                                 "Started converting at 21/12/2026 08:00:00 UTC...\n\n"
                                 "Converted 'caf\\351.csv' - 1 Items\n\n"
                                 "Finished converting at 21/12/2026 08:00:05 UTC.\n");
    EXPECT_TRUE(converted("caf\xe9.csv"));
    EXPECT_FALSE(converted("caf\xef\xbf\xbd.csv"));
    EXPECT_EQ(read_bytes(lists / "caf\xef\xbf\xbd.csv"), kList);
}

// googletest accepts only letters, digits and underscores in these names, and they have to be
// unique.
std::string way_in_name(const ::testing::TestParamInfo<WayIn>& info) {
    switch (info.param) {
        case WayIn::DroppedAddress:
            return "DroppedAddress";
        case WayIn::DroppedUriList:
            return "DroppedUriList";
        case WayIn::DroppedUriListWithLocalhost:
            return "DroppedUriListWithLocalhost";
        case WayIn::DroppedUriListWithThisMachine:
            return "DroppedUriListWithThisMachine";
        case WayIn::CommandLine:
            return "CommandLine";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(WaysIn, NameNotUtf8Test,
                         ::testing::Values(WayIn::DroppedAddress, WayIn::DroppedUriList,
                                           WayIn::DroppedUriListWithLocalhost,
                                           WayIn::DroppedUriListWithThisMachine,
                                           WayIn::CommandLine),
                         way_in_name);

TEST_F(GivenFilesTest, DropIsRefusedWhileARunIsUnderWay) {
    start_window();
    const std::string dropped = list("Dropped.csv");
    chooser.chosen.push_back({list("A.csv"), "A.csv"});
    // Starts as accepted, so the check for a refusal also fails if the hook never runs.
    std::pair<bool, bool> accepted{true, true};
    // The hook is called from inside the dialog, when the command has begun but no file has been
    // returned yet.
    chooser.on_shown = [&] {
        accepted = drag_and_drop(*urls({QUrl::fromLocalFile(QString::fromStdString(dropped))}));
    };

    item("menu_select_convert")->trigger();
    QCoreApplication::processEvents();

    EXPECT_EQ(accepted, std::make_pair(false, false));
    EXPECT_TRUE(converted("A.csv"));
    EXPECT_FALSE(converted("Dropped.csv"));
    EXPECT_EQ(chooser.shown, 1);
}

TEST_F(GivenFilesTest, DragOfAnythingButLocalFilesIsRefused) {
    start_window();
    const std::string opening = status_text();
    // The folder has the ending of a list, so its name alone cannot be the reason for refusing it.
    const std::filesystem::path folder_path = lists / "Folder.csv";
    std::filesystem::create_directory(folder_path);
    struct Case {
        const char* name;
        std::vector<QUrl> dropped;
    };
    // The address on another machine carries the path of a list that exists here, so ignoring the
    // host would convert it. One web address among local files refuses the whole drop, not just
    // that entry.
    for (const Case& c :
         {Case{"web address", {QUrl(QStringLiteral("https://example.org/A.csv"))}},
          Case{"folder", {QUrl::fromLocalFile(QString::fromStdString(folder_path.string()))}},
          Case{"file of another machine",
               {QUrl(QStringLiteral("file://otherhost.example") +
                     QString::fromStdString(list("A.csv")))}},
          Case{"file and web address",
               {QUrl::fromLocalFile(QString::fromStdString(list("A.csv"))),
                QUrl(QStringLiteral("https://example.org/B.csv"))}},
          Case{"no address", {}}}) {
        EXPECT_EQ(drag_and_drop(*urls(c.dropped)), std::make_pair(false, false)) << c.name;
    }
    auto text = std::make_unique<QMimeData>();
    text->setText(QStringLiteral("-1.5,51.5,Camera@30"));
    EXPECT_EQ(drag_and_drop(*text), std::make_pair(false, false)) << "text";
    // Gives a batch that was queued in spite of the refusal the chance to run and show itself in
    // the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(status_text(), opening);
    EXPECT_FALSE(converted("A.csv"));
}

TEST_F(GivenFilesTest, FilesFromTheCommandLineConvertOnceTheWindowIsUp) {
    const std::string path = list("A.csv");
    start_window();
    const std::string opening = status_text();
    ASSERT_TRUE(window->convert_files(cli::files_named({path})));
    // Nothing runs inside the call: the window shows first.
    EXPECT_EQ(status_text(), opening);
    EXPECT_TRUE(window->run_under_way());
    EXPECT_FALSE(item("menu_select_convert")->isEnabled());
    // The first batch is still waiting at this point, and that already counts as a run under way.
    EXPECT_FALSE(window->convert_files(cli::files_named({path}))) << "a second batch";

    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->run_under_way(); }, 2000));

    EXPECT_EQ(status_text(), opening + kOneFileRun);
    EXPECT_EQ(chooser.shown, 0);
    EXPECT_TRUE(converted("A.csv"));
    EXPECT_TRUE(item("menu_select_convert")->isEnabled());
}

TEST_F(GivenFilesTest, FilesFromTheCommandLineWaitForTheStartUpBox) {
    // Without the delivered table the program has a message to show at start-up, which is the box
    // this test needs.
    std::filesystem::remove(folder / "mph.csv");
    // A point without a name needs no alert distance from the empty table.
    const std::string path = (lists / "A.csv").string();
    write_bytes(path, "-1.5,51.5\r\n");
    std::string status_at_message;
    // Notes the status text while the box is up; it has to equal the opening text, so not even the
    // batch's first line may have been written.
    dialogs.on_message = [&] {
        status_at_message = status_text();
        // A real box runs an event loop: the waiting batch must not start inside it.
        QCoreApplication::processEvents();
    };
    start_window();
    const std::string opening = status_text();
    ASSERT_TRUE(window->convert_files(cli::files_named({path})));

    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->run_under_way(); }, 2000));

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(status_at_message, opening);
    EXPECT_EQ(status_text(), opening + kOneFileRun);
}

class KeyboardTest : public WindowTest {
  protected:
    // Key presses reach shortcuts and menus only in an active window. If activation fails, the
    // fatal failure keeps the test body from running.
    void SetUp() override {
        start_window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

TEST_F(KeyboardTest, ShortcutsRunTheirCommands) {
    // Answering no leaves the values unsaved; the test is about the question being asked. Ctrl+Q
    // comes last because it closes the window that the other keys need.
    dialogs.answer_yes = false;
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(chooser.shown, 1) << "Ctrl+O: Select and Convert Files";

    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs.questions.size(), 1u) << "Ctrl+S: Save Values";
    EXPECT_EQ(dialogs.questions[0],
              "Are you sure you want to save the current mph values as default?");

    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible()) << "Ctrl+Q: Exit";
    EXPECT_EQ(folder.read("settings.ini"), "units=mph\r\nalways=False\r\n");
}

TEST_F(KeyboardTest, AccessKeysOpenTheirMenus) {
    struct Case {
        Qt::Key key;
        const char* menu;
    };
    // The letters are those marked in the menu titles; About answers to B because A belongs to
    // Alert Type.
    for (const Case& c : {Case{Qt::Key_F, "menu_file"}, Case{Qt::Key_U, "menu_units"},
                          Case{Qt::Key_A, "menu_alert_type"}, Case{Qt::Key_B, "menu_about"}}) {
        QTest::keyClick(window.get(), c.key, Qt::AltModifier);
        auto* menu = find<QMenu>(c.menu);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 1000)) << c.menu;
        // An open menu takes the keyboard, so it has to be gone before the next access key is
        // sent.
        menu->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 1000));
    }
}

}  // namespace
}  // namespace speedvane::testing
