/*
 * Serves page numbers and pictures to a Qt list view, telling it to redraw a row whenever that
 * page's picture is set or dropped.
 */
#include "PDFViewerThumbnailModel.h"

namespace quillan {

void TPDFViewerThumbnailModel::Reset(int pageCount)
{
    beginResetModel();
    FPageCount = std::max(0, pageCount);
    FPictures.clear();
    endResetModel();
}

void TPDFViewerThumbnailModel::SetPicture(int page, const QIcon& picture)
{
    // With 5 pages the rows are 0 to 4, so page 5 is ignored and no picture is stored without a
    // row.
    if (page < 0 || page >= FPageCount)
        return;
    FPictures[page] = picture;
    RowChanged(page);
}

void TPDFViewerThumbnailModel::DropPicture(int page)
{
    if (FPictures.erase(page) > 0)
        RowChanged(page);
}

void TPDFViewerThumbnailModel::RowChanged(int page)
{
    const QModelIndex row = index(page);
    emit dataChanged(row, row, {Qt::DecorationRole});
}

QVariant TPDFViewerThumbnailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= FPageCount)
        return {};
    const int page = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(page + 1);
    case Qt::DecorationRole: {
        const auto found = FPictures.find(page);
        // The blank sheet is made anew on each request and not stored, so HasPicture stays false
        // for it.
        return found != FPictures.end() ? found->second : FBlank(page);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignHCenter));
    default:
        return {};
    }
}

} // namespace quillan
