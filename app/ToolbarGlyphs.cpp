/*
 * Draws the tool bar's glyphs as vector shapes on a grid of 32 x 32 units. ToolbarGlyph prepares
 * one transparent pixmap for each pixel density, and DrawGlyph paints the chosen picture on it,
 * sharing DrawPage and DrawMagnifier between cases. Pen and brush are carried on the painter and
 * the helpers change them, so the order of the steps within a case matters.
 */
#include "ToolbarGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quillan {

namespace {

const QColor Ink(74, 60, 40);
const QColor Accent(196, 120, 40);
const QColor Paper(255, 255, 255);

constexpr int GlyphSize = 32;

// Outlines with the caller's current pen and leaves the brush set to Paper. The fold takes 0.3 of
// the width: for a page 14 wide at (9, 6) it is 4.2, so the corner is cut from (18.8, 6) to (23,
// 10.2).
void DrawPage(QPainter& painter, const QRectF& rect)
{
    const qreal fold = rect.width() * 0.3;
    QPainterPath page;
    page.moveTo(rect.topLeft());
    page.lineTo(rect.right() - fold, rect.top());
    page.lineTo(rect.right(), rect.top() + fold);
    page.lineTo(rect.bottomRight());
    page.lineTo(rect.bottomLeft());
    page.closeSubpath();
    painter.setBrush(Paper);
    painter.drawPath(page);
    painter.drawLine(QPointF(rect.right() - fold, rect.top()), QPointF(rect.right() - fold, rect.top() + fold));
    painter.drawLine(QPointF(rect.right() - fold, rect.top() + fold), QPointF(rect.right(), rect.top() + fold));
}

void DrawMagnifier(QPainter& painter, bool plus)
{
    // The lens takes the caller's outline pen, so it must be drawn before the thicker handle pen
    // is set.
    painter.setBrush(Paper);
    painter.drawEllipse(QRectF(4, 4, 18, 18));
    painter.setPen(QPen(Ink, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(20, 20), QPointF(28, 28));
    painter.setPen(QPen(Accent, 2.5, Qt::SolidLine, Qt::RoundCap));
    // Both bars are 9 long and cross at (13, 13), the centre of the lens.
    painter.drawLine(QPointF(8.5, 13), QPointF(17.5, 13));
    if (plus)
        painter.drawLine(QPointF(13, 8.5), QPointF(13, 17.5));
}

void DrawGlyph(QPainter& painter, TToolbarGlyph glyph)
{
    // This is the outline pen the cases start with; those that need another set it after drawing
    // their outlines.
    painter.setPen(QPen(Ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (glyph) {
    case tgHistory:
        painter.setBrush(Paper);
        painter.drawEllipse(QRectF(4, 4, 24, 24));
        painter.setPen(QPen(Accent, 2.2, Qt::SolidLine, Qt::RoundCap));
        // Both hands start at the centre of the dial, (16, 16).
        painter.drawLine(QPointF(16, 16), QPointF(16, 8.5));
        painter.drawLine(QPointF(16, 16), QPointF(21.5, 19));
        break;
    case tgOpen: {
        painter.setBrush(QColor(244, 208, 120));
        QPainterPath folder;
        folder.moveTo(3, 9);
        folder.lineTo(12, 9);
        folder.lineTo(14, 12);
        folder.lineTo(28, 12);
        folder.lineTo(28, 26);
        folder.lineTo(3, 26);
        folder.closeSubpath();
        painter.drawPath(folder);
        // The page is drawn between the folder's back and its front, so it looks tucked in.
        // DrawPage leaves a white brush, which is why the front sets its own colour.
        DrawPage(painter, QRectF(10, 4, 13, 14));
        painter.setBrush(QColor(250, 222, 150));
        QPainterPath front;
        front.moveTo(3, 26);
        front.lineTo(7, 15);
        front.lineTo(30, 15);
        front.lineTo(28, 26);
        front.closeSubpath();
        painter.drawPath(front);
        break;
    }
    case tgZoomIn:
    case tgZoomOut:
        DrawMagnifier(painter, glyph == tgZoomIn);
        break;
    case tgFitPages:
        DrawPage(painter, QRectF(9, 6, 14, 20));
        painter.setPen(QPen(Accent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The two arrows mirror each other about x = 16 and point inwards at the page.
        painter.drawLine(QPointF(2, 16), QPointF(7, 16));
        painter.drawPolyline(QPolygonF({QPointF(4.5, 13.5), QPointF(7, 16), QPointF(4.5, 18.5)}));
        painter.drawLine(QPointF(30, 16), QPointF(25, 16));
        painter.drawPolyline(QPolygonF({QPointF(27.5, 13.5), QPointF(25, 16), QPointF(27.5, 18.5)}));
        break;
    case tgPrint:
        DrawPage(painter, QRectF(9, 3, 14, 10));
        // The body starts at y = 12 and so covers the lower edge of the page, which ends at 13;
        // the printed sheet is then drawn over the body.
        painter.setBrush(QColor(205, 196, 176));
        painter.drawRoundedRect(QRectF(3, 12, 26, 11), 2.5, 2.5);
        painter.setBrush(Paper);
        painter.drawRect(QRectF(8, 19, 16, 10));
        painter.setPen(QPen(Accent, 1.4));
        painter.drawLine(QPointF(11, 23), QPointF(21, 23));
        painter.drawLine(QPointF(11, 26), QPointF(18, 26));
        break;
    case tgShare: {
        painter.setBrush(QColor(120, 190, 110));
        QPainterPath bubble;
        bubble.addEllipse(QRectF(4, 4, 24, 21));
        QPainterPath tail;
        tail.moveTo(7, 20);
        tail.lineTo(4, 29);
        tail.lineTo(13, 24);
        tail.closeSubpath();
        // Uniting the two shapes removes the outline where the tail meets the bubble.
        painter.drawPath(bubble.united(tail));
        painter.setPen(QPen(Paper, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(11, 15), QPointF(15, 19), QPointF(21, 10)}));
        break;
    }
    }
}

} // namespace

QIcon ToolbarGlyph(TToolbarGlyph glyph)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        // At ratio 2 the pixmap has 64 x 64 pixels but is still painted in 32 x 32 units, so
        // DrawGlyph needs no scaling.
        QPixmap pixmap(QSize(GlyphSize, GlyphSize) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap's contents are undefined, so it has to be cleared before anything is drawn.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        DrawGlyph(painter, glyph);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace quillan
