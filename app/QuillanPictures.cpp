/*
 * Draws the program's pictures with QPainter instead of loading image files. One emblem, laid out
 * on a 64-unit grid, serves both: AboutPicture scales it into a larger composition with a gradient
 * and two lines of text, and ApplicationIcon draws it anew at several sizes. Callers of DrawEmblem
 * set the scale first, and it leaves its own pen and brush behind.
 */
#include "QuillanPictures.h"

#include "QuillanColors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quillan {

namespace {

// The emblem on a 64 x 64 grid: a white page with a folded corner and a warm quill across it.
void DrawEmblem(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(74, 60, 40), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath page;
    page.moveTo(12, 4);
    page.lineTo(40, 4);
    page.lineTo(54, 18);
    page.lineTo(54, 60);
    page.lineTo(12, 60);
    page.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(page);
    painter.drawPolyline(QPolygonF({QPointF(40, 4), QPointF(40, 18), QPointF(54, 18)}));
    painter.setPen(QPen(QColor(200, 190, 170), 2, Qt::SolidLine, Qt::RoundCap));
    // The last line of text, at y = 47, stops at x = 34 instead of 46, like the end of a
    // paragraph.
    for (const int y : {26, 33, 40, 47})
        painter.drawLine(QPointF(19, y), QPointF(y == 47 ? 34 : 46, y));
    QPainterPath quill;
    quill.moveTo(22, 54);
    // Two curves, out to the tip at (60, 10) and back to (22, 54), enclose the feather.
    quill.cubicTo(30, 36, 44, 20, 60, 10);
    quill.cubicTo(54, 26, 42, 42, 22, 54);
    painter.setPen(QPen(QColor(150, 80, 20), 1.5));
    painter.setBrush(QColor(214, 126, 40));
    painter.drawPath(quill);
    painter.drawLine(QPointF(22, 54), QPointF(18, 60));
}

} // namespace

QPixmap AboutPicture(const QSize& size, qreal devicePixelRatio)
{
    // A 200 x 100 picture at ratio 2 gets 400 x 200 pixels. Once the ratio is set, the painter
    // still works in 200 x 100 units, so the layout below ignores pixel density.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    QLinearGradient background(area.topLeft(), area.bottomLeft());
    background.setColorAt(0, CreamColor);
    background.setColorAt(1, QColor(240, 214, 160));
    painter.fillRect(area, background);

    // For 200 x 100 the emblem is 50 units wide and starts at x = 75. Half the shorter side never
    // exceeds half the height, so the emblem ends at 0.6 of the height at the latest, above the
    // title's band at 0.64.
    const qreal emblemSize = std::min(area.width(), area.height()) * 0.5;
    painter.save();
    painter.translate(area.center().x() - emblemSize / 2, area.height() * 0.1);
    painter.scale(emblemSize / 64, emblemSize / 64);
    DrawEmblem(painter);
    painter.restore();

    QFont title(QStringLiteral("Tahoma"));
    title.setPixelSize(qRound(area.height() * 0.12));
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(74, 60, 40));
    const QRectF titleArea(0, area.height() * 0.64, area.width(), area.height() * 0.16);
    painter.drawText(titleArea, Qt::AlignCenter, QStringLiteral("Quillan"));
    QFont subtitle(QStringLiteral("Tahoma"));
    subtitle.setPixelSize(qRound(area.height() * 0.05));
    painter.setFont(subtitle);
    painter.drawText(QRectF(0, titleArea.bottom(), area.width(), area.height() * 0.1), Qt::AlignCenter,
                     QStringLiteral("visor de documentos PDF"));
    return pixmap;
}

QIcon ApplicationIcon()
{
    QIcon icon;
    for (const int side : {16, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // The divisor is 64.0 because integer division would make the scale 0 for the sides below
        // 64.
        painter.scale(side / 64.0, side / 64.0);
        DrawEmblem(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace quillan
