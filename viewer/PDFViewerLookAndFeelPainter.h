#pragma once

#include "PDFViewerTypes.h"

#include <QColor>

class QPainter;
class QRect;

namespace quillan {

// The look of the view around the pages: the background, each page's frame and shadow, and
// the text shown when there is nothing to show.
class TPDFViewerLookAndFeelPainter {
public:
    // Widths of the frame around a page: a one-pixel line, and a shadow on the right and
    // bottom.
    static TViewerRect PageBorders() { return {1, 1, 3, 3}; }
    static QColor BackgroundColor() { return QColor(0xe8, 0xe6, 0xe1); }
    static QColor BackgroundTextColor() { return QColor(0x5a, 0x57, 0x50); }
    // The colour selected text and found matches are marked in (drawn translucent).
    static QColor SelectionColor() { return QColor(0x1f, 0x6f, 0xd6); }

    static void DrawBackground(QPainter& painter, const QRect& rect);
    // The frame and shadow around the page rectangle (the page itself is left alone).
    static void DrawPageFrame(QPainter& painter, const TViewerRect& page);
    static void DrawBackgroundText(QPainter& painter, const QRect& rect, const QString& text);
};

} // namespace quillan
