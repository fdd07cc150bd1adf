/*
 * Builds the program's settings from the stored values, with Defaults filling in for each missing
 * key. The reading state's path is the exception: it comes from TReadingStateFile and not from a
 * stored key.
 */
#include "QuillanSettings.h"

#include "ReadingStateFile.h"

#include <QSettings>

namespace quillan {

TQuillanSettings TQuillanSettings::Defaults()
{
    TQuillanSettings settings;
    settings.DeveloperName = QStringLiteral("Quillan");
    settings.HotelSoftwareAddress = QStringLiteral("https://www.example.com/software-de-hoteles");
    settings.RestaurantSoftwareAddress = QStringLiteral("https://www.example.com/software-de-restaurantes");
    settings.ChatNumber = QStringLiteral("0000000000");
    settings.ShareLinkPrefix = QStringLiteral("whatsapp://send?I=es&phone=");
    settings.ChatLinkPrefix = QStringLiteral("https://api.whatsapp.com/send?I=es&phone=");
    return settings;
}

TQuillanSettings TQuillanSettings::Load()
{
    const TQuillanSettings defaults = Defaults();
    // Both names are given here, so the place read does not depend on the application object's
    // names.
    QSettings stored(QStringLiteral("Quillan"), QStringLiteral("Quillan"));
    // The fallback serves only a key that is absent; one stored as an empty text stays empty. The
    // part before the slash is the key's group.
    const auto value = [&stored](const char* key, const QString& fallback) {
        return stored.value(QString::fromLatin1(key), fallback).toString();
    };
    TQuillanSettings settings;
    settings.DeveloperName = value("about/developerName", defaults.DeveloperName);
    settings.HotelSoftwareAddress = value("about/hotelSoftwareAddress", defaults.HotelSoftwareAddress);
    settings.RestaurantSoftwareAddress = value("about/restaurantSoftwareAddress", defaults.RestaurantSoftwareAddress);
    settings.ChatNumber = value("about/chatNumber", defaults.ChatNumber);
    settings.ShareLinkPrefix = value("share/linkPrefix", defaults.ShareLinkPrefix);
    settings.ChatLinkPrefix = value("about/chatLinkPrefix", defaults.ChatLinkPrefix);
    settings.ReadingStateFile = TReadingStateFile::DefaultPath();
    return settings;
}

} // namespace quillan
