#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace quillan {

// The colour of a history row: pale grey-blue when selected, else cream for even rows (counted
// from 0) and the window colour for odd ones.
QColor HistoryRowColor(int index, bool selected, const QColor& windowColor);

// Draws the history list's rows: the row's colour, then its text in black at the row's
// top-left corner with no margin.
class THistoryListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int RowHeight = 20;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace quillan
