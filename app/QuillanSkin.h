#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QWidget;

namespace quillan {

// The program's one warm skin, applied to the whole application: flat cream buttons that
// darken a little under the pointer and when pressed.
QString QuillanStyleSheet();

// Applies the skin, and lets the windows' Tahoma fall back on a family of similar width where
// it is not installed (the tool bar's captions are laid out for it).
void ApplyQuillanSkin(QApplication& application);

// The windows' font at a height in pixels.
QFont TahomaFont(int pixelSize);
// Paints a panel's background in one colour.
void FillBackground(QWidget* widget, const QColor& color);

} // namespace quillan
