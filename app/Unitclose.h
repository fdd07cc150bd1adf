#pragma once

#include "QuillanSettings.h"

#include <QDialog>

#include <functional>

class QLabel;
class QToolButton;

namespace quillan {

// The about window shown once as the main window closes: the program's picture and three
// buttons that open the maker's addresses. Esc closes it.
class TForm1 : public QDialog {
public:
    explicit TForm1(const TQuillanSettings& settings, QWidget* parent = nullptr);

    QToolButton* Buttonpdfhistoricos = nullptr;
    QToolButton* Buttonabrirpdf = nullptr;
    QToolButton* Buttonimprimirpdf = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label2 = nullptr;

    // Hands an address to the desktop; tests replace it.
    std::function<void(const QUrl&)> FOpenUrl;

    // The address each button opens.
    QUrl HotelSoftwareUrl() const;
    QUrl RestaurantSoftwareUrl() const;
    QUrl ChatUrl() const;

private:
    QToolButton* AddButton(const QString& caption, std::function<QUrl()> address);

    TQuillanSettings FSettings;
};

// The caption shared by the main and the about window.
QString QuillanCaption(const TQuillanSettings& settings);

} // namespace quillan
