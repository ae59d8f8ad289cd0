#include "ui/program_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace speedvane::ui {

QIcon program_icon() {
    // Rendered here rather than through the SVG icon engine plugin, so that the icon does not
    // depend on which image plugins are installed.
    QSvgRenderer renderer(QStringLiteral(":/speedvane.svg"));
    QIcon icon;
    if (!renderer.isValid()) {
        return icon;
    }
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace speedvane::ui
