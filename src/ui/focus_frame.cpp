#include "ui/focus_frame.h"

#include <QAbstractScrollArea>
#include <QPainter>

namespace speedvane::ui {

namespace {

constexpr int kBandWidth = 2;  // device-independent pixels

}  // namespace

void paint_focus_frame(QAbstractScrollArea& area) {
    if (!area.hasFocus()) {
        return;
    }
    QPainter painter(area.viewport());
    QPen band(area.palette().color(QPalette::Active, QPalette::Highlight), kBandWidth);
    band.setJoinStyle(Qt::MiterJoin);
    painter.setPen(band);
    painter.setBrush(Qt::NoBrush);
    // The pen straddles the rectangle's edge: half a band in keeps all of it inside.
    const QRectF inside =
        QRectF(area.viewport()->rect())
            .adjusted(kBandWidth / 2.0, kBandWidth / 2.0, -kBandWidth / 2.0, -kBandWidth / 2.0);
    painter.drawRect(inside);
}

}  // namespace speedvane::ui
