/*
 * Paints each history row entirely by itself, without the base class's drawing, and takes only the
 * width from the base class's size hint. Selection outranks the striping, which follows the row
 * number and so shifts when rows are inserted above.
 */
#include "HistoryListDelegate.h"

#include "QuillanColors.h"
#include "viewer/PDFViewerDisplayText.h"

#include <QPainter>

namespace quillan {

QColor HistoryRowColor(int index, bool selected, const QColor& windowColor)
{
    if (selected)
        return SelectedRowColor;
    return index % 2 == 0 ? CreamColor : windowColor;
}

void THistoryListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // The view hands the same painter to row after row, so the pen and font set here must not
    // leak.
    painter->save();
    painter->fillRect(option.rect, HistoryRowColor(index.row(), selected, option.palette.color(QPalette::Base)));
    painter->setPen(Qt::black);
    painter->setFont(option.font);
    // A path may hold any character a file name can, and bytes that are not UTF-8.
    const QString text = PDFViewerDisplayText(index.data(Qt::DisplayRole).toString(), 1000);
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}

QSize THistoryListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), RowHeight};
}

} // namespace quillan
