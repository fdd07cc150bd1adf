/*
 * Draws the menu pictures in code instead of loading image files. PDFViewerPopupMenuGlyph looks
 * the name up in the Painters table, and Draw runs the painter found there on a transparent
 * pixmap, once at 16 and once at 32 pixels a side. The helpers above the table are shapes that the
 * painters share or combine. They leave their own pen and brush set, so a painter must choose its
 * own before it draws more.
 */
#include "PDFViewerPopupMenuGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

namespace quillan {

namespace {

// Each glyph is drawn on a 16 x 16 grid.
using TGlyphPainter = std::function<void(QPainter&)>;

const QColor Ink(0x3C, 0x3C, 0x3C);
const QColor Accent(0x2A, 0x6E, 0xBB);

// The lens is centred on (6, 6), since 1.5 + 9 / 2 = 6; the zoom painters centre their plus and
// minus on that point.
void Magnifier(QPainter& p)
{
    p.setPen(QPen(Ink, 1.5));
    p.setBrush(QColor(0xE8, 0xF1, 0xFB));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(Ink, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
}

void Sheet(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
}

void Arrow(QPainter& p, bool clockwise)
{
    p.setPen(QPen(Accent, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF arc(3, 3, 10, 10);
    // drawArc counts in sixteenths of a degree from three o'clock, positive being
    // counterclockwise: 150 * 16 = 2400 is the start and -270 * 16 = -4320 the sweep. The other
    // case is the mirror image about x = 8, hence 180 - 150 = 30.
    p.drawArc(arc, clockwise ? 150 * 16 : 30 * 16, clockwise ? -270 * 16 : 270 * 16);
    const QPointF tip = clockwise ? QPointF(3.5, 5.5) : QPointF(12.5, 5.5);
    QPainterPath head;
    head.moveTo(tip + QPointF(clockwise ? -2.5 : 2.5, -1));
    head.lineTo(tip + QPointF(clockwise ? 1.5 : -1.5, -2.5));
    head.lineTo(tip + QPointF(0, 2.5));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    p.drawPath(head);
}

void HistoryArrow(QPainter& p, bool back)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    QPainterPath path;
    // Mirrors the shape: for back the tip is at x = 2 and the tail at 2 + 12 = 14, otherwise the
    // tip is at 14 and the tail at 14 - 12 = 2.
    const double d = back ? 1 : -1;
    const double x = back ? 2 : 14;
    path.moveTo(x, 8);
    path.lineTo(x + 6 * d, 2.5);
    path.lineTo(x + 6 * d, 5.5);
    path.lineTo(x + 12 * d, 5.5);
    path.lineTo(x + 12 * d, 10.5);
    path.lineTo(x + 6 * d, 10.5);
    path.lineTo(x + 6 * d, 13.5);
    path.closeSubpath();
    p.drawPath(path);
}

const std::map<QString, TGlyphPainter>& Painters()
{
    // Built once, on the first call. The keys must equal the names the menus pass, since a
    // mismatch gives an item without a picture and no error.
    static const std::map<QString, TGlyphPainter> painters = {
        {QStringLiteral("PDFVIEWER_POPUPMENU_GLYPH_ZOOMIN"),
         [](QPainter& p) {
             Magnifier(p);
             p.setPen(QPen(Accent, 1.5));
             p.drawLine(QPointF(4, 6), QPointF(8, 6));
             p.drawLine(QPointF(6, 4), QPointF(6, 8));
         }},
        {QStringLiteral("PDFVIEWER_POPUPMENU_GLYPH_ZOOMOUT"),
         [](QPainter& p) {
             Magnifier(p);
             p.setPen(QPen(Accent, 1.5));
             p.drawLine(QPointF(4, 6), QPointF(8, 6));
         }},
        {QStringLiteral("PDFVIEWER_POPUPMENU_GLYPH_FIND"), [](QPainter& p) { Magnifier(p); }},
        {QStringLiteral("PDFVIEWER_POPUPMENU_GLYPH_ACTUALSIZE"),
         [](QPainter& p) {
             Sheet(p, QRectF(2.5, 1.5, 11, 13));
             QFont font = p.font();
             // In grid units, so the pixmap drawn at scale 2 gets 14 pixel text.
             font.setPixelSize(7);
             font.setBold(true);
             p.setFont(font);
             p.setPen(Accent);
             p.drawText(QRectF(2.5, 1.5, 11, 13), Qt::AlignCenter, QStringLiteral("1:1"));
         }},
        {QStringLiteral("PDFVIEWER_POPUPMENU_GLYPH_PRINT"),
         [](QPainter& p) {
             Sheet(p, QRectF(4.5, 1.5, 7, 5));
             p.setPen(QPen(Ink, 1));
             p.setBrush(QColor(0xB8, 0xC4, 0xD0));
             p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1, 1);
             // Drawn last, so that its white fill covers the lower edge of the printer's body.
             Sheet(p, QRectF(4.5, 9.5, 7, 5));
         }},
        {QStringLiteral("PDFVIEWER_POPUPMENU_GLYPH_ROTATECLOCKWISE"), [](QPainter& p) { Arrow(p, true); }},
        {QStringLiteral("PDFVIEWER_POPUPMENU_GLYPH_ROTATECOUNTERCLOCKWISE"), [](QPainter& p) { Arrow(p, false); }},
        {QStringLiteral("PDFVIEWER_POPUPMENU_GLYPH_SELECTALL"),
         [](QPainter& p) {
             p.setPen(QPen(Accent, 1, Qt::DashLine));
             p.setBrush(QColor(0xD6, 0xE6, 0xF8));
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             p.setPen(QPen(Ink, 1));
             for (double y : {5.0, 8.0, 11.0})
                 p.drawLine(QPointF(4, y), QPointF(12, y));
         }},
        {QStringLiteral("PDFVIEWER_POPUPMENU_GLYPH_SELECTTOOL"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1.2));
             p.drawLine(QPointF(8, 2), QPointF(8, 14));
             p.drawLine(QPointF(5.5, 2), QPointF(10.5, 2));
             p.drawLine(QPointF(5.5, 14), QPointF(10.5, 14));
         }},
        {QStringLiteral("PDFVIEWER_POPUPMENU_GLYPH_HANDTOOL"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(QColor(0xF6, 0xE0, 0xC8));
             QPainterPath hand;
             hand.addRoundedRect(QRectF(3.5, 6.5, 9, 8), 2.5, 2.5);
             for (double x : {4.0, 6.5, 9.0})
                 hand.addRoundedRect(QRectF(x, 2.5, 2.2, 6), 1.1, 1.1);
             hand.addRoundedRect(QRectF(11.5, 5.5, 2.2, 5), 1.1, 1.1);
             // simplified merges the overlapping palm and fingers into one outline. Without it
             // their inner edges would show, and the default odd-even fill would leave overlaps
             // empty.
             p.drawPath(hand.simplified());
         }},
        {QStringLiteral("PDFVIEWER_POPUPMENU_GLYPH_PREVIOUSVIEW"), [](QPainter& p) { HistoryArrow(p, true); }},
        {QStringLiteral("PDFVIEWER_POPUPMENU_GLYPH_NEXTVIEW"), [](QPainter& p) { HistoryArrow(p, false); }},
        {QStringLiteral("PDFVIEWER_POPUPMENU_GLYPH_COPY"),
         [](QPainter& p) {
             Sheet(p, QRectF(1.5, 1.5, 8, 10));
             // The white fill hides the part of the first sheet that lies behind this one.
             Sheet(p, QRectF(6.5, 4.5, 8, 10));
         }},
    };
    return painters;
}

QPixmap Draw(const TGlyphPainter& painter, int scale)
{
    QPixmap pixmap(16 * scale, 16 * scale);
    // A new pixmap has undefined contents, so it needs filling before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    painter(p);
    return pixmap;
}

} // namespace

QIcon PDFViewerPopupMenuGlyph(const QString& name)
{
    const auto found = Painters().find(name);
    if (found == Painters().end())
        return {};
    QIcon icon;
    // Gives QIcon a 16 and a 32 pixel version to choose from. Both are drawn again at each call;
    // nothing is cached here.
    for (int scale : {1, 2})
        icon.addPixmap(Draw(found->second, scale));
    return icon;
}

} // namespace quillan
