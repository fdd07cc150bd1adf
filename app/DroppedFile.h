#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace quillan {

// The file a drop onto the window opens: the first local file named *.pdf (in any letter
// case, as the open dialog's filter takes them), or an empty text when the drop holds none.
QString DroppedPDFFile(const QList<QUrl>& urls);

} // namespace quillan
