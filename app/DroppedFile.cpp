/*
 * Judges a dropped file by its name's last suffix alone: "a.PDF" is taken, "a.pdf.txt" is passed
 * over.
 */
#include "DroppedFile.h"

#include <QFileInfo>

namespace quillan {

QString DroppedPDFFile(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
            return path;
    }
    return {};
}

} // namespace quillan
