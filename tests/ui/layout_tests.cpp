// The window as the user sees it: caption, fixed size, places of the controls, menus.
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>

#include "window_fixture.h"

namespace speedvane::testing {
namespace {

// Compares the started window with literal values for its caption, size, control places and menus.
// Each test starts a window of its own and looks the controls up by object name, so renaming a
// control breaks these tests even if nothing changes on screen. At 96 dpi a pixel is 15 twips,
// which gives 9720 / 15 = 648 pixels across and 3180 / 15 = 212 down, plus the one for the
// captions.
TEST_F(WindowTest, WindowHasItsCaptionIconAndFixedSize) {
    start_window();
    EXPECT_EQ(window->objectName(), "Form1");
    EXPECT_EQ(window->windowTitle(), "Speedvane");
    EXPECT_FALSE(window->windowIcon().isNull());
    // 9720 x 3180 twips, and one pixel more for the captions of a 9-point font (below).
    EXPECT_EQ(window->centralWidget()->size(), QSize(648, 213));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // The close button is checked together with the absence of the other two, as a fixed size
    // leaves nothing to maximize.
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

TEST_F(WindowTest, ControlsSitWhereTheLayoutPutsThem) {
    start_window();
    // Geometry in Qt is relative to the parent, so the grid's place counts from the corner of
    // Frame1 and not from the window. A null container stands for the central widget. The frames
    // end at 4 + 321 = 325 and 332 + 313 = 645, within the 648 pixels of the window.
    struct Placed {
        const char* name;
        const char* container;
        QRect geometry;  // pixels at 96 dpi
    };
    // The places in twips at 96 dpi, but for the captions: with the test's 9-point font they
    // take 17 pixels, one more than the 240 twips above the grid and the status box.
    for (const Placed& c : {Placed{"Frame1", nullptr, QRect(4, 4, 321, 206)},
                            Placed{"MSFlexGrid1", "Frame1", QRect(8, 17, 309, 181)},
                            Placed{"Frame2", nullptr, QRect(332, 4, 313, 206)},
                            Placed{"Text1", "Frame2", QRect(8, 17, 297, 177)}}) {
        QWidget* control = find<QWidget>(c.name);
        // Checked first because the lines below dereference it.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), c.geometry) << c.name;
        QWidget* expected_parent =
            c.container ? find<QWidget>(c.container) : window->centralWidget();
        EXPECT_EQ(control->parentWidget(), expected_parent) << c.name;
    }
    EXPECT_EQ(find<QGroupBox>("Frame1")->title(), "Alert Distance / Time Settings");
    EXPECT_EQ(find<QGroupBox>("Frame2")->title(), "Status");
    EXPECT_EQ(grid()->toolTip(), "Alter distance / time for each speed");

    auto* text1 = find<QPlainTextEdit>("Text1");
    EXPECT_TRUE(text1->isReadOnly());
    EXPECT_EQ(text1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Compared with the palette's own tooltip colour instead of a literal one, so the test holds
    // under any colour scheme.
    EXPECT_EQ(text1->palette().color(QPalette::Base),
              text1->palette().color(QPalette::ToolTipBase));
}

TEST_F(WindowTest, MenusHoldExactlyTheirItemsWithTheirAccessAndShortcutKeys) {
    start_window();
    struct Entry {
        const char* name;
        const char* text;  // with "&" before the access key; nullptr for a separator
        bool checkable;
        bool checked;
        QKeySequence shortcut;
    };
    struct Menu {
        const char* name;
        const char* title;
        std::vector<Entry> entries;
    };
    // The position in this table is the position on screen, separators included, so a moved item
    // fails as much as a missing one. The ticks are those of a fresh start: MPH and Standard on,
    // the two extra outputs off.
    const std::vector<Menu> menus = {
        {"menu_file",
         "&File",
         {{"menu_select_convert", "&Select and Convert Files", false, false,
           QKeySequence(Qt::CTRL | Qt::Key_O)},
          {"menu_spacer2", nullptr, false, false, {}},
          {"menu_save_values", "Save &Values", false, false, QKeySequence(Qt::CTRL | Qt::Key_S)},
          {"menu_also_gpi", "Also Write &GPI", true, false, {}},
          {"menu_also_send", "Also Send to GPS &Unit", true, false, {}},
          {"menu_spacer1", nullptr, false, false, {}},
          {"menu_exit", "E&xit", false, false, QKeySequence(Qt::CTRL | Qt::Key_Q)}}},
        {"menu_units",
         "&Units",
         {{"menu_mph", "&MPH", true, true, {}}, {"menu_kph", "&KPH", true, false, {}}}},
        {"menu_alert_type",
         "&Alert Type",
         {{"menu_alert_standard", "&Standard", true, true, {}},
          {"menu_alert_always", "&Always Shown", true, false, {}}}},
        {"menu_about", "A&bout", {{"menu_aboutSpeedvane", "&About Speedvane", false, false, {}}}},
    };
    const QList<QAction*> bar = window->menuBar()->actions();
    // The loops below index both lists by the same position, so a different length has to stop the
    // test before an index runs past the end. The casts are there because Qt counts with a signed
    // type.
    ASSERT_EQ(bar.size(), static_cast<qsizetype>(menus.size()));
    for (std::size_t m = 0; m < menus.size(); ++m) {
        QMenu* menu = bar[static_cast<qsizetype>(m)]->menu();
        // An action placed directly on the menu bar has no menu and would give null here.
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName().toStdString(), menus[m].name);
        EXPECT_EQ(menu->title().toStdString(), menus[m].title);
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(menus[m].entries.size())) << menus[m].name;
        for (std::size_t i = 0; i < menus[m].entries.size(); ++i) {
            const Entry& e = menus[m].entries[i];
            const QAction* action = items[static_cast<qsizetype>(i)];
            EXPECT_EQ(action->objectName().toStdString(), e.name);
            // An entry without text has to be a separator, and an entry with text must not be one.
            EXPECT_EQ(action->isSeparator(), e.text == nullptr) << e.name;
            // Comparing a std::string with a null pointer is undefined, so separators skip the
            // text.
            if (e.text) {
                EXPECT_EQ(action->text().toStdString(), e.text);
            }
            EXPECT_EQ(action->isCheckable(), e.checkable) << e.name;
            EXPECT_EQ(action->isChecked(), e.checked) << e.name;
            // Entries with an empty sequence are checked too, so a shortcut added to an item that
            // should have none is noticed.
            EXPECT_EQ(action->shortcut(), e.shortcut) << e.name;
        }
    }
}

}  // namespace
}  // namespace speedvane::testing
