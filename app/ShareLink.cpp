/*
 * Builds a messaging link from a prefix and a typed number. ASuWS escapes the number alone, joins
 * it to the prefix and then encodes spaces and CR LF pairs over the whole link; ShareLinkUrl
 * parses the finished text.
 */
#include "ShareLink.h"

namespace quillan {

namespace {

bool KeptInQueryValue(char c)
{
    // A space passes here because pasarawebeltexto turns it into "%20" afterwards; escaping it in
    // both places would not be needed.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '+' || c == ' ';
}

QString EscapeQueryValue(const QString& value)
{
    const QByteArray bytes = value.toUtf8();
    QString escaped;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        const bool lineBreak = c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n';
        if (lineBreak) {
            escaped += QStringLiteral("\r\n");
            ++i;
        } else if (KeptInQueryValue(c)) {
            escaped += QLatin1Char(c);
        } else {
            // Each UTF-8 byte is escaped by itself: & gives %26, and é gives %C3%A9. The cast
            // keeps bytes above 127 from becoming negative numbers.
            escaped += QStringLiteral("%%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return escaped;
}

} // namespace

QString pasarawebeltexto(const QString& text)
{
    QString result = text;
    result.replace(QStringLiteral(" "), QStringLiteral("%20"));
    result.replace(QStringLiteral("\r\n"), QStringLiteral("%0A"));
    return result;
}

QString ASuWS(const QString& prefix, const QString& number)
{
    const QString xxx = prefix + EscapeQueryValue(number);
    const QString zzz = xxx;
    return pasarawebeltexto(zzz);
}

QUrl ShareLinkUrl(const QString& link)
{
    // Strict mode makes malformed link text an invalid URL instead of repairing it.
    return QUrl::fromEncoded(link.toUtf8(), QUrl::StrictMode);
}

} // namespace quillan
