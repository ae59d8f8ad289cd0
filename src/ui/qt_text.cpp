/*
 * Converts between the core's 8-bit strings and QString, settling the encoding for each text as a
 * whole.
 */
#include "ui/qt_text.h"

#include <QStringDecoder>

namespace speedvane::ui {

QString to_qstring(std::string_view text) {
    // Stateless makes a sequence cut off at the end of the text an error, instead of keeping it
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QByteArrayView bytes(text.data(), static_cast<qsizetype>(text.size()));
    QString decoded = utf8.decode(bytes);
    if (utf8.hasError()) {
        return QString::fromLatin1(bytes);
    }
    return decoded;
}

std::string to_std_string(const QString& text) {
    return text.toStdString();
}

QString with_qt_line_breaks(std::string_view text) {
    QString converted = to_qstring(text);
    // CR LF must go first, or each pair would become two line breaks.
    converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    converted.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return converted;
}

}  // namespace speedvane::ui
