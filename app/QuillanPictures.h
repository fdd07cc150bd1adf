#pragma once

#include <QIcon>
#include <QPixmap>

namespace quillan {

// The about window's picture, drawn by the program at the size asked.
QPixmap AboutPicture(const QSize& size, qreal devicePixelRatio);
// The program's icon: a page with a folded corner and a quill, as in the installed icon.
QIcon ApplicationIcon();

} // namespace quillan
