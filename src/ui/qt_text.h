#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace speedvane::ui {

// The core keeps texts as 8-bit strings that pass through unchanged. For display they are read
// as UTF-8 when they are valid UTF-8 and as Latin-1 otherwise, so that no byte is lost from view.
QString to_qstring(std::string_view text);

// A text for the core: UTF-8, the encoding of file names on this platform.
std::string to_std_string(const QString& text);

// CR LF and lone CR become LF, the line break of Qt's text widgets.
QString with_qt_line_breaks(std::string_view text);

}  // namespace speedvane::ui
