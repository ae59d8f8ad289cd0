// What a person sees of the grid and the status box: no title or cell cut off in either
// units (this file also runs at twice the scale), the keyboard focus and the current cell
// plain to see, and readable colours under a dark palette.
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QtTest/QTest>

#include "window_fixture.h"

namespace speedvane::testing {
namespace {

// The width a cell's text may take: the cell less the delegate's text margin on each side.
int text_room(ui::AlertGrid* view, const QModelIndex& index) {
    // Qt's item delegates inset text by the focus frame margin plus one pixel, on the left and on
    // the right. Measuring against the full cell width would pass texts that are drawn with an
    // ellipsis.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return view->visualRect(index).width() - 2 * margin;
}

// Runs each layout check once per unit, the parameter being both the settings value and the stem
// of the unit file's name.
class LayoutTest : public WindowTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void start_in(const std::string& units) {
        // Written before the window starts, so that it opens in the wanted units without going
        // through the Units command.
        folder.write("settings.ini", "units=" + units + "\r\nalways=False\r\n");
        start_window();
        // Lets pending layout and resize events run, so that the sizes measured afterwards are the
        // settled ones.
        QCoreApplication::processEvents();
    }
};

TEST_P(LayoutTest, NoTitleOrCellIsCutOff) {
    start_in(GetParam());
    ui::AlertGrid* view = grid();
    QHeaderView* header = view->horizontalHeader();
    const QAbstractItemModel* model = view->model();
    // Guards against a vacuous pass: with an empty table the cell loop below would check nothing.
    ASSERT_GT(model->rowCount(), 10);
    SCOPED_TRACE(QString::number(view->devicePixelRatioF()).toStdString() + "x");

    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << "every column in view";
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        // The style computes the label rectangle from an option filled in as for a painted
        // section. Its width leaves out the style's own margins, so it is the room the title
        // really has.
        QStyleOptionHeader option;
        option.initFrom(header);
        option.rect = QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column),
                            header->height());
        option.text = title;
        const QRect label =
            header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        EXPECT_LE(header->fontMetrics().horizontalAdvance(title), label.width())
            << title.toStdString();
        // QRect::right() is the last pixel inside the rectangle, hence the minus one: a section
        // starting at 300 and 100 wide ends at 399, which just fits a viewport of 400.
        EXPECT_LE(option.rect.right(), header->viewport()->width() - 1) << title.toStdString();
    }

    const QFontMetrics metrics = view->fontMetrics();
    EXPECT_GE(view->rowHeight(0), metrics.height()) << "whole lines of text";
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data().toString();
            // elidedText returns its input unchanged when the text fits, so equality means that no
            // ellipsis is needed.
            EXPECT_EQ(metrics.elidedText(text, Qt::ElideRight, text_room(view, index)), text)
                << "row " << row << " column " << column;
        }
    }
    const int last = model->columnCount() - 1;
    // Position plus width is one past the last pixel, so here the limit is the full viewport
    // width, without the minus one used for the header.
    EXPECT_LE(view->columnViewportPosition(last) + view->columnWidth(last),
              view->viewport()->width());
}

TEST_P(LayoutTest, LongerTypesWidenTheirColumn) {
    struct Case {
        const char* type;
        bool fits_beside_the_others;  // else the grid scrolls sideways to show it whole
    };
    for (const Case& c :
         {Case{"Mobile Camera", true}, Case{"Camera At The Traffic Lights", false}}) {
        SCOPED_TRACE(c.type);
        // The unit file has to be in place before start_in, which loads it. The long type stands
        // in the second row, with an unknown speed and an empty time.
        folder.write(std::string(GetParam()) + ".csv", "\"Fixed\",\"30\",\"125\",\"15\"\r\n\"" +
                                                           std::string(c.type) +
                                                           "\",\"Unknown\",\"500\",\"\"\r\n");
        start_in(GetParam());
        const QString type = QString::fromLatin1(c.type);
        // Model rows count from 0, so row 1 is the second line of the file; shown_cell and
        // type_into count rows from 1.
        const QModelIndex cell = grid()->model()->index(1, 0);
        ASSERT_EQ(cell.data().toString(), type);
        EXPECT_EQ(grid()->fontMetrics().elidedText(type, Qt::ElideRight, text_room(grid(), cell)),
                  type);
        // Compares two truth values, so the long type fails the test if the grid does not scroll,
        // just as the short one fails if it does.
        EXPECT_EQ(grid()->horizontalScrollBar()->maximum() == 0, c.fits_beside_the_others);
    }
}

INSTANTIATE_TEST_SUITE_P(Units, LayoutTest, ::testing::Values("mph", "kph"));

// Colours as drawn may differ by a shade from the palette's (Fusion's selection gradient).
bool near(const QColor& a, const QColor& b) {
    // Each channel may differ by up to 4: 255 against 251 is near, 255 against 250 is not, and one
    // channel out of range is enough to fail.
    return std::abs(a.red() - b.red()) <= 4 && std::abs(a.green() - b.green()) <= 4 &&
           std::abs(a.blue() - b.blue()) <= 4;
}

// The colour of a pixel in the middle of a data cell's empty right part, as the grid draws it.
QColor cell_colour(ui::AlertGrid* view, int row, int column) {
    // The grab has device pixels while visualRect gives logical ones, hence the ratio. At twice
    // the scale, a cell whose right edge is 103 is sampled at x = (103 - 3) * 2 = 200.
    const QImage image = view->viewport()->grab().toImage();
    const QRect cell = view->visualRect(view->model()->index(row, column));
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int((cell.right() - 3) * ratio), int(cell.center().y() * ratio));
}

QColor left_edge_colour(QAbstractScrollArea* area) {
    const QImage image = area->viewport()->grab().toImage();
    // Samples the outermost pixel column at half height, where the focus band is expected. The
    // image's own height is already in device pixels, so no ratio is needed.
    return image.pixelColor(0, image.height() / 2);
}

TEST_F(WindowTest, FocusAndTheCurrentCellArePlainToSee) {
    start_window();
    window->activateWindow();
    // A widget has keyboard focus only in an active window, so the hasFocus checks below depend on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* status_box = find<QPlainTextEdit>("Text1");
    const QColor highlight = window->palette().color(QPalette::Active, QPalette::Highlight);

    grid()->setFocus();
    grid()->setCurrentIndex(grid()->model()->index(2, 2));
    ASSERT_TRUE(grid()->hasFocus());
    EXPECT_TRUE(near(left_edge_colour(grid()), highlight)) << "band on the grid";
    EXPECT_FALSE(near(left_edge_colour(status_box), highlight)) << "no band on the status box";
    EXPECT_TRUE(near(cell_colour(grid(), 2, 2), highlight)) << "current cell";
    EXPECT_FALSE(near(cell_colour(grid(), 3, 2), highlight)) << "other cell";

    status_box->setFocus();
    ASSERT_TRUE(status_box->hasFocus());
    EXPECT_TRUE(near(left_edge_colour(status_box), highlight)) << "band on the status box";
    EXPECT_FALSE(near(left_edge_colour(grid()), highlight)) << "no band on the grid";
    // Without focus the current cell need not keep the highlight colour. It only has to differ
    // from its neighbour by more than 4 in some channel.
    EXPECT_FALSE(near(cell_colour(grid(), 2, 2), cell_colour(grid(), 3, 2)))
        << "the current cell still stands out";
}

// A dark palette whose tooltips stay light, as several dark themes have it.
QPalette dark_palette() {
    QPalette dark;
    // Both groups are set so that the colours do not change when the window loses activation; the
    // disabled group keeps its defaults.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(group, QPalette::Window, QColor(53, 53, 53));
        dark.setColor(group, QPalette::WindowText, Qt::white);
        dark.setColor(group, QPalette::Base, QColor(35, 35, 35));
        dark.setColor(group, QPalette::Text, Qt::white);
        dark.setColor(group, QPalette::Button, QColor(53, 53, 53));
        dark.setColor(group, QPalette::ButtonText, Qt::white);
        dark.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 220));
        dark.setColor(group, QPalette::ToolTipText, QColor(20, 20, 20));
        dark.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
        dark.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    return dark;
}

// Pixels of the image no lighter than a dark grey: the strokes of dark text.
int dark_pixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Lightness is the mean of the largest and smallest channel. The text colour (20, 20,
            // 20) gives 20 and counts, while the background (255, 255, 220) gives about 237 and
            // does not.
            count += image.pixelColor(x, y).lightness() < 80 ? 1 : 0;
        }
    }
    return count;
}

class DarkPaletteTest : public WindowTest {
  protected:
    // The palette belongs to the whole application, so the old one is saved before it is replaced.
    // Doing this in the constructor puts the dark palette in place before the test body creates
    // the window.
    DarkPaletteTest() : m_saved(QApplication::palette()) {
        QApplication::setPalette(dark_palette());
    }
    // Restores the palette even after a failed assertion; otherwise later tests in the same
    // process would run with the dark one.
    ~DarkPaletteTest() override { QApplication::setPalette(m_saved); }

  private:
    QPalette m_saved;
};

TEST_F(DarkPaletteTest, GridAndStatusBoxShowDarkTextOnTheLightTooltipColour) {
    start_window();
    auto* status_box = find<QPlainTextEdit>("Text1");
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        EXPECT_EQ(status_box->palette().color(group, QPalette::Base), QColor(255, 255, 220));
        EXPECT_EQ(status_box->palette().color(group, QPalette::Text), QColor(20, 20, 20));
        EXPECT_EQ(grid()->palette().color(group, QPalette::Text), QColor(20, 20, 20));
    }
    // As drawn: the text strokes are dark on the light background.
    QImage status_image = status_box->viewport()->grab().toImage();
    // A low floor rather than an exact count, since the number of stroke pixels varies with font
    // and scale. The single cell below has less text and so a lower floor.
    EXPECT_GT(dark_pixels(status_image), 50);
    const QRect cell = grid()->visualRect(grid()->model()->index(3, 2));
    const QImage grid_image = grid()->viewport()->grab(cell).toImage();
    EXPECT_GT(dark_pixels(grid_image), 5);
    EXPECT_TRUE(near(cell_colour(grid(), 3, 2), QColor(255, 255, 220)));
}

}  // namespace
}  // namespace speedvane::testing
