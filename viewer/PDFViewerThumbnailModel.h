#pragma once

#include <QAbstractListModel>
#include <QIcon>

#include <functional>
#include <unordered_map>

namespace quillan {

// The pages of the thumbnail list, one row per page, made when the list asks for them: a row
// shows the page number and the page's picture once drawn, or the white sheet of its size
// until then. Only drawn pictures are kept, so a long document costs nothing per page.
class TPDFViewerThumbnailModel : public QAbstractListModel {
public:
    // The white sheet a page shows while it is not drawn.
    using TBlankPicture = std::function<QIcon(int page)>;

    TPDFViewerThumbnailModel(TBlankPicture blank, QObject* parent) : QAbstractListModel(parent), FBlank(std::move(blank)) {}

    // Starts again with this many pages, none drawn.
    void Reset(int pageCount);
    void SetPicture(int page, const QIcon& picture);
    // The page shows its white sheet again.
    void DropPicture(int page);
    bool HasPicture(int page) const { return FPictures.count(page) > 0; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FPageCount; }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void RowChanged(int page);

    TBlankPicture FBlank;
    int FPageCount = 0;
    std::unordered_map<int, QIcon> FPictures;
};

} // namespace quillan
