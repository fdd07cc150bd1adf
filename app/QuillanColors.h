#pragma once

#include <QColor>

namespace quillan {

// The program's warm skin: the tool bar, the about window and the even history rows share
// the cream; a selected history row is pale grey-blue.
inline const QColor CreamColor(255, 251, 223);
inline const QColor SelectedRowColor(202, 218, 223);

} // namespace quillan
