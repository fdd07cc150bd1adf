#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quillan {

// File names are bytes: most are UTF-8, but a name written under another encoding holds bytes
// that are not. Decoding keeps each such byte as a lone surrogate (U+DC80 to U+DCFF) and
// encoding turns it back into the byte, so a name goes from the command line or the history
// file to the file system unchanged, as quillan-cli passes it.
QString PDFViewerDecodeFileName(QByteArrayView bytes);
QByteArray PDFViewerEncodeFileName(const QString& name);

} // namespace quillan
