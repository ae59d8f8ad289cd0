/*
 * Types one key into the grid's chosen cell, turning table rows counted from 1 into model rows
 * counted from 0.
 */
#include "window_fixture.h"

#include <QKeyEvent>
#include <QtTest/QTest>

namespace speedvane::testing {

void WindowTest::type_into(int row, int column, int key, const QString& text) {
    ui::AlertGrid* view = grid();
    view->setCurrentIndex(view->model()->index(row - 1, column));
    if (text.isEmpty()) {
        QTest::keyClick(view, static_cast<Qt::Key>(key));
    } else {
        // Built by hand so that the event carries exactly the given text.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(view, &press);
    }
}

}  // namespace speedvane::testing
