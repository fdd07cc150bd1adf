#pragma once

#include <QIcon>

namespace quillan {

enum TToolbarGlyph { tgHistory, tgOpen, tgZoomIn, tgZoomOut, tgFitPages, tgPrint, tgShare };

// The tool bar's pictures, drawn by the program itself so that they stay sharp at any
// pixel density.
QIcon ToolbarGlyph(TToolbarGlyph glyph);

} // namespace quillan
