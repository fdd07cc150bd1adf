/*
 * Builds the about dialog at a fixed size: a picture at the top, then three flat buttons and a
 * hint line stacked under it. Each button keeps a function that works out its address, and a click
 * passes the result to FOpenUrl. The addresses come from the dialog's own copy of the settings, so
 * the caller's object need not outlive the constructor.
 */
#include "Unitclose.h"

#include "QuillanColors.h"
#include "QuillanPictures.h"
#include "QuillanSkin.h"
#include "ShareLink.h"

#include <QDesktopServices>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillan {

namespace {

constexpr int ClientWidth = 515;
constexpr int ClientHeight = 476;
constexpr int PictureHeight = 341;
constexpr int ButtonHeight = 33;

} // namespace

QString QuillanCaption(const TQuillanSettings& settings)
{
    return QStringLiteral("Quillan, visor de PDF de %1 - licencia de uso free").arg(settings.DeveloperName);
}

TForm1::TForm1(const TQuillanSettings& settings, QWidget* parent) : QDialog(parent), FSettings(settings)
{
    // Clicks read this member when they happen, so a replacement assigned after construction takes
    // effect on buttons already built.
    FOpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QuillanCaption(settings));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(TahomaFont(11));

    auto* Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    FillBackground(Panel1, CreamColor);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);

    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(1, 1, 1, 0);
    layout->setSpacing(0);
    Image1 = new QLabel(Panel1);
    Image1->setFixedHeight(PictureHeight);
    // The one-pixel side margins of the layout leave 515 - 2 = 513 pixels for the picture's width.
    Image1->setPixmap(AboutPicture(QSize(ClientWidth - 2, PictureHeight), devicePixelRatioF()));
    layout->addWidget(Image1);
    // Takes up the spare height, keeping the buttons and hint at the bottom: 476 - 1 (top margin)
    // - 341 - 3 * 33 leaves 35 pixels for this stretch and Label2 together.
    layout->addStretch();

    Buttonpdfhistoricos = AddButton(QStringLiteral("software de hoteles"), [this] { return HotelSoftwareUrl(); });
    Buttonabrirpdf = AddButton(QStringLiteral("software de restaurantes"), [this] { return RestaurantSoftwareUrl(); });
    Buttonimprimirpdf = AddButton(QStringLiteral("whastapp ing. ") + settings.DeveloperName, [this] { return ChatUrl(); });
    for (QToolButton* button : {Buttonpdfhistoricos, Buttonabrirpdf, Buttonimprimirpdf})
        layout->addWidget(button);

    Label2 = new QLabel(QStringLiteral(" para salir pulse la tecla Esc "), Panel1);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setWordWrap(true);
    Label2->setFont(TahomaFont(13));
    layout->addWidget(Label2);
}

QToolButton* TForm1::AddButton(const QString& caption, std::function<QUrl()> address)
{
    // The dialog is only the first parent; adding the button to Panel1's layout moves it under
    // Panel1, which then deletes it.
    auto* button = new QToolButton(this);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setFixedHeight(ButtonHeight);
    // A tool button is by default only as wide as its caption needs; Expanding makes all three
    // fill the row.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The window stays open: the maker's pages open beside it.
    connect(button, &QToolButton::clicked, this, [this, address = std::move(address)] { FOpenUrl(address()); });
    return button;
}

QUrl TForm1::HotelSoftwareUrl() const
{
    return QUrl(FSettings.HotelSoftwareAddress);
}

QUrl TForm1::RestaurantSoftwareUrl() const
{
    return QUrl(FSettings.RestaurantSoftwareAddress);
}

QUrl TForm1::ChatUrl() const
{
    return ShareLinkUrl(ASuWS(FSettings.ChatLinkPrefix, FSettings.ChatNumber));
}

} // namespace quillan
