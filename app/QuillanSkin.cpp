/*
 * Sets the application's look through a style sheet and font substitutions, and offers two helpers
 * for widgets that set their own font or background.
 */
#include "QuillanSkin.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

namespace quillan {

QString QuillanStyleSheet()
{
    return QStringLiteral(
        "QToolButton { border: 1px solid transparent; border-radius: 3px; background: transparent; color: #3c3020; }"
        "QToolButton:hover { background: #f6ecc4; border-color: #e2d3a0; }"
        "QToolButton:pressed { background: #ecdca6; border-color: #d4c084; }"
        "QDialog, QMessageBox, QInputDialog { background: #fffbdf; }"
        "QListWidget { border: 1px solid #e2d3a0; }");
}

void ApplyQuillanSkin(QApplication& application)
{
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    application.setStyleSheet(QuillanStyleSheet());
}

QFont TahomaFont(int pixelSize)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    return font;
}

void FillBackground(QWidget* widget, const QColor& color)
{
    // A plain child widget does not paint its palette's Window colour unless it fills its
    // background automatically.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

} // namespace quillan
