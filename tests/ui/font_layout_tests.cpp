// The window laid out for the font in use: with a system font of 9 to 12 points (common desktop
// defaults) no frame caption runs into the grid or the status box, the grid's font grows with
// the system's, every column of the delivered table stays in view, and the window keeps a fixed
// size of its own. This file also runs at twice the scale.
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionGroupBox>

#include "window_fixture.h"

namespace speedvane::testing {
namespace {

// The first row below a frame's caption, as the style draws it.
int below_caption(const QGroupBox& frame) {
    QStyleOptionGroupBox option;
    option.initFrom(&frame);
    option.text = frame.title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.lineWidth = 1;
    const QRect label = frame.style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                      QStyle::SC_GroupBoxLabel, &frame);
    return label.bottom() + 1;
}

class FontLayoutTest : public WindowTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        m_font = QApplication::font();
        QFont font = m_font;
        font.setPointSize(GetParam());
        QApplication::setFont(font);
    }
    void TearDown() override {
        window.reset();
        QApplication::setFont(m_font);
    }

  private:
    QFont m_font;
};

TEST_P(FontLayoutTest, CaptionsGridAndStatusBoxDoNotOverlap) {
    start_window();
    const int points = GetParam();
    SCOPED_TRACE(std::to_string(points) + " pt at " +
                 QString::number(window->devicePixelRatioF()).toStdString() + "x");
    auto* frame1 = find<QGroupBox>("Frame1");
    auto* frame2 = find<QGroupBox>("Frame2");
    QWidget* text1 = find<QWidget>("Text1");
    ui::AlertGrid* view = grid();

    EXPECT_GE(view->y(), below_caption(*frame1));
    EXPECT_GE(text1->y(), below_caption(*frame2));
    EXPECT_TRUE(frame1->rect().contains(view->geometry()));
    EXPECT_TRUE(frame2->rect().contains(text1->geometry()));
    EXPECT_FALSE(frame1->geometry().intersects(frame2->geometry()));
    const QRect client = window->centralWidget()->rect();
    EXPECT_TRUE(client.contains(frame1->geometry()) && client.contains(frame2->geometry()));

    EXPECT_DOUBLE_EQ(view->font().pointSizeF(), 8.25 * std::max(1.0, points / 9.0));
    EXPECT_DOUBLE_EQ(view->horizontalHeader()->font().pointSizeF(), view->font().pointSizeF());
    EXPECT_GE(view->verticalHeader()->defaultSectionSize(), view->fontMetrics().height());
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << "every column in view";
    EXPECT_GE(view->viewport()->height(), 8 * view->verticalHeader()->defaultSectionSize())
        << "the grid shows as many rows at every size";

    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "a fixed size";
}

// A larger font gives a larger window, and the same font the same window again.
TEST_P(FontLayoutTest, TheWindowGrowsWithTheFontAndKeepsItsSize) {
    start_window();
    const QSize size = window->centralWidget()->size();
    QFont smaller = QApplication::font();
    smaller.setPointSize(9);
    window->setFont(smaller);
    QCoreApplication::processEvents();
    const QSize at_nine = window->centralWidget()->size();
    EXPECT_LE(at_nine.width(), size.width());
    EXPECT_LE(at_nine.height(), size.height());
    if (GetParam() >= 11) {
        EXPECT_LT(at_nine.height(), size.height());
    }
    window->setFont(QApplication::font());
    QCoreApplication::processEvents();
    EXPECT_EQ(window->centralWidget()->size(), size);
}

INSTANTIATE_TEST_SUITE_P(Points, FontLayoutTest, ::testing::Values(9, 10, 11, 12),
                         [](const auto& info) { return std::to_string(info.param) + "pt"; });

}  // namespace
}  // namespace speedvane::testing
