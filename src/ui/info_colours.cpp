/*
 * Derives a widget's text colour, and on request its base colour, from the tooltip pair in the
 * caller's palette, and hands back the changed copy.
 */
#include "ui/info_colours.h"

namespace speedvane::ui {

namespace {

QColor halfway(const QColor& from, const QColor& to) {
    return QColor((from.red() + to.red()) / 2, (from.green() + to.green()) / 2,
                  (from.blue() + to.blue()) / 2);
}

}  // namespace

QPalette with_info_colours(QPalette palette, bool background_too) {
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor background = palette.color(group, QPalette::ToolTipBase);
        QColor text = palette.color(group, QPalette::ToolTipText);
        if (group == QPalette::Disabled) {
            // Each channel is averaged with integer division, so black text (0) on a white
            // background (255) becomes 127.
            text = halfway(text, background);
        }
        palette.setColor(group, QPalette::Text, text);
        if (background_too) {
            palette.setColor(group, QPalette::Base, background);
        }
    }
    return palette;
}

}  // namespace speedvane::ui
