/*
 * Checks the about window through its members: settings go in at construction, button clicks come
 * out as URLs in a recorder that replaces FOpenUrl, and Escape is delivered as a key event without
 * a running event loop. The last test calls the text encoding functions on their own.
 */
#include "app/ShareLink.h"
#include "app/Unitclose.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace quillan {
namespace {

TEST(TForm1, ShowsThePictureAndThreeButtonsThatOpenTheConfiguredAddresses)
{
    // The name reappears in the third button's caption and the number in its link, so both get
    // known values here.
    TQuillanSettings settings = TQuillanSettings::Defaults();
    settings.DeveloperName = "Equipo";
    settings.ChatNumber = "54 11 5555";
    TForm1 about(settings);
    QList<QUrl> opened;
    about.FOpenUrl = [&opened](const QUrl& url) { opened.append(url); };

    EXPECT_EQ(about.size(), QSize(515, 476));
    EXPECT_EQ(about.Image1->height(), 341);
    EXPECT_EQ(about.Buttonpdfhistoricos->text(), "software de hoteles");
    EXPECT_EQ(about.Buttonabrirpdf->text(), "software de restaurantes");
    EXPECT_EQ(about.Buttonimprimirpdf->text(), "whastapp ing. Equipo");
    EXPECT_EQ(about.Label2->text(), " para salir pulse la tecla Esc ");

    for (QToolButton* button : {about.Buttonpdfhistoricos, about.Buttonabrirpdf, about.Buttonimprimirpdf}) {
        EXPECT_EQ(button->height(), 33);
        button->click();
    }
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0], QUrl(settings.HotelSoftwareAddress));
    EXPECT_EQ(opened[1], QUrl(settings.RestaurantSoftwareAddress));
    EXPECT_EQ(opened[2].toString(QUrl::FullyEncoded), "https://api.whatsapp.com/send?I=es&phone=54%2011%205555");
}

TEST(TForm1, EscapeClosesIt)
{
    TForm1 about(TQuillanSettings::Defaults());
    about.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&about, &escape);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Rejected);
}

TEST(pasarawebeltexto, EncodesSpacesThenCrLfPairsAndNothingElse)
{
    EXPECT_EQ(pasarawebeltexto("54 351 000 0000"), "54%20351%20000%200000");
    // The CR LF pair becomes a single %0A, while the lone LF before d stays as it is.
    EXPECT_EQ(pasarawebeltexto("a\r\nb c\nd"), "a%0Ab%20c\nd");
    // The plus sign passes unencoded, but the ampersand becomes %26 and so can't start another
    // query item.
    EXPECT_EQ(ASuWS("p=", "+54 9\r\n&"), "p=+54%209%0A%26");
}

} // namespace
} // namespace quillan
