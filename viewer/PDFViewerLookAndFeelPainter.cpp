/*
 * Paints the surroundings of the pages with plain fills and lines, without keeping any state
 * between calls.
 */
#include "PDFViewerLookAndFeelPainter.h"

#include <QPainter>

namespace quillan {

void TPDFViewerLookAndFeelPainter::DrawBackground(QPainter& painter, const QRect& rect)
{
    painter.fillRect(rect, BackgroundColor());
}

void TPDFViewerLookAndFeelPainter::DrawPageFrame(QPainter& painter, const TViewerRect& page)
{
    // QRect's right() is the last column inside: a page at 10 that is 100 wide ends at 109. The
    // shadow then covers 110 to 112, the three pixels PageBorders reserves.
    const QRect r(page.Left, page.Top, page.Width(), page.Height());
    // Shadow: two soft bands below and to the right, offset from the page's corner.
    painter.fillRect(QRect(r.right() + 2, r.top() + 3, 2, r.height()), QColor(0, 0, 0, 40));
    painter.fillRect(QRect(r.left() + 3, r.bottom() + 2, r.width(), 2), QColor(0, 0, 0, 40));
    painter.fillRect(QRect(r.right() + 1, r.top() + 2, 1, r.height() + 1), QColor(0, 0, 0, 70));
    painter.fillRect(QRect(r.left() + 2, r.bottom() + 1, r.width(), 1), QColor(0, 0, 0, 70));
    painter.save();
    painter.setPen(QColor(0x9a, 0x97, 0x90));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws one pixel past the rectangle's size, so here the lines fall on 9 and
    // 110, just outside the page.
    painter.drawRect(r.adjusted(-1, -1, 0, 0));
    painter.restore();
}

void TPDFViewerLookAndFeelPainter::DrawBackgroundText(QPainter& painter, const QRect& rect, const QString& text)
{
    painter.save();
    painter.setPen(BackgroundTextColor());
    painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, text);
    painter.restore();
}

} // namespace quillan
