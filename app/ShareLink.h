#pragma once

#include <QString>
#include <QUrl>

namespace quillan {

// Makes a link's text web-safe the way the messaging link expects: every space becomes "%20",
// then every CR LF pair "%0A". Nothing else is changed.
QString pasarawebeltexto(const QString& text);

// The share link for a customer's number typed by the user. The number is a query value: any
// character that could end it or start another part of the link (&, #, %, ?, /, quotes,
// controls, letters outside ASCII) is percent-encoded first, so what is typed can only ever be
// the phone value; spaces and line breaks are then encoded as above.
QString ASuWS(const QString& prefix, const QString& number);

// The link as a URL to hand to the desktop; never through a shell.
QUrl ShareLinkUrl(const QString& link);

} // namespace quillan
