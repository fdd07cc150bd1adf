#include "PDFViewerDisplayText.h"

namespace quillan {

namespace {

// Characters that are not shown as themselves: C0 and C1 controls, DEL, and the format
// characters that reorder or hide text (bidirectional embeddings, overrides and isolates, zero
// widths, line and paragraph separators, the byte-order mark), and lone surrogates (a file
// name's bytes that are not UTF-8).
bool IsHidden(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF || (c >= 0xD800 && c <= 0xDFFF);
}

QString Hex(unsigned value, int digits)
{
    return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QString VisibleForm(char32_t c)
{
    if (c < 0x20)
        return QChar(char16_t(0x2400 + c)); // the control pictures: ␀ … ␟
    if (c == 0x7F)
        return QChar(char16_t(0x2421));
    // A byte that is not UTF-8, kept in a file name's text as a lone surrogate.
    if (c >= 0xDC80 && c <= 0xDCFF)
        return QStringLiteral("\\x") + Hex(unsigned(c - 0xDC00), 2);
    return QStringLiteral("<U+") + Hex(unsigned(c), 4) + QLatin1Char('>');
}

// The text as code points, each hidden one replaced by its visible form.
QList<QString> VisibleCodePoints(QStringView text)
{
    QList<QString> points;
    points.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            points.append(text.mid(i, 2).toString());
            ++i;
        } else if (IsHidden(c.unicode())) {
            points.append(VisibleForm(c.unicode()));
        } else {
            points.append(QString(c));
        }
    }
    return points;
}

} // namespace

QString PDFViewerDisplayText(QStringView text, int maxLength)
{
    const QList<QString> points = VisibleCodePoints(text);
    QString out;
    if (maxLength < 3 || points.size() <= maxLength) {
        for (const QString& point : points)
            out += point;
        return out;
    }
    // Cut between code points, never inside a surrogate pair.
    const qsizetype head = (maxLength - 1) / 2;
    const qsizetype tail = maxLength - 1 - head;
    for (qsizetype i = 0; i < head; ++i)
        out += points.at(i);
    out += QChar(char16_t(0x2026));
    for (qsizetype i = points.size() - tail; i < points.size(); ++i)
        out += points.at(i);
    return out;
}

QString PDFViewerToolTipText(QStringView text, int maxLength)
{
    // Starting with a tag makes the tip take the text as rich text, and escaping it makes it
    // plain again: no guess can turn it into markup. One line: an address broken across lines
    // would show a line that looks like an address of its own.
    return QStringLiteral("<p style='white-space:pre'>") + PDFViewerDisplayText(text, maxLength).toHtmlEscaped() +
           QStringLiteral("</p>");
}

QString PDFViewerMenuText(QStringView text, int maxLength)
{
    return PDFViewerDisplayText(text, maxLength).replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace quillan

namespace quillan {

void PDFViewerShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace quillan
