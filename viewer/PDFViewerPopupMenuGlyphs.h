#pragma once

#include <QIcon>
#include <QString>

namespace quillan {

// The pictures beside the items of the viewer's context menus, known by their resource names
// ("PDFVIEWER_POPUPMENU_GLYPH_ZOOMIN" and the rest). They are drawn by the program itself, so
// they stay sharp at any pixel density. An unknown name gives a null icon.
QIcon PDFViewerPopupMenuGlyph(const QString& name);

} // namespace quillan
