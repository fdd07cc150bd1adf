/*
 * Paints the history rows, striped by row number, and gives them one fixed height; only the width
 * is still computed by the base class.
 */
#include "HistoryListDelegate.h"

#include "QuillanColors.h"

#include <QPainter>

namespace quillan {

QColor HistoryRowColor(int index, bool selected, const QColor& windowColor)
{
    // Selection is tested first, so it hides the stripe on even and odd rows alike.
    if (selected)
        return SelectedRowColor;
    return index % 2 == 0 ? CreamColor : windowColor;
}

void THistoryListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // The painter belongs to the view, so the pen and font set here must be undone by restore().
    painter->save();
    painter->fillRect(option.rect, HistoryRowColor(index.row(), selected, option.palette.color(QPalette::Base)));
    painter->setPen(Qt::black);
    painter->setFont(option.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}

QSize THistoryListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), RowHeight};
}

} // namespace quillan
