/*
 * Paints a tool button by hand: the style draws the frame only, then the caption is measured and
 * set against the bottom edge, and the icon is centred in what remains above it.
 */
#include "FlatButton.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace quillan {

namespace {

constexpr int Padding = 3;
constexpr int SmallestGlyph = 16;
constexpr int LargestGlyph = 32;

} // namespace

TFlatButton::TFlatButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

QRect TFlatButton::CaptionRect() const
{
    const QRect area = rect().adjusted(Padding, Padding, -Padding, -Padding);
    const QRect needed = fontMetrics().boundingRect(area, Qt::AlignHCenter | Qt::TextWordWrap, text());
    // QRect::bottom() is top + height - 1, so the + 1 makes the caption end exactly on the area's
    // last row.
    return {area.left(), area.bottom() - needed.height() + 1, area.width(), needed.height()};
}

void TFlatButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The frame and background of the flat button, without its own icon and text.
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    const QRect caption = CaptionRect();
    // On a button 48 high whose caption needs 26, the caption starts at 19; 19 - 3 - 2 = 14 is
    // raised to 16, and the glyph fills rows 3 to 18.
    const int glyph = std::clamp(caption.top() - Padding - 2, SmallestGlyph, LargestGlyph);
    const QRect glyphArea((width() - glyph) / 2, std::max(Padding, (caption.top() - glyph) / 2), glyph, glyph);
    icon().paint(&painter, glyphArea, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
}

} // namespace quillan
