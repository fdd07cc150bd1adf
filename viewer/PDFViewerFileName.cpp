/*
 * Turns file name bytes into a QString and back without loss. Decoding asks DecodeSequence for one
 * sequence at a time and escapes a byte that starts none; encoding undoes both, so FF becomes
 * U+DCFF and then FF again.
 */
#include "PDFViewerFileName.h"

namespace quillan {

namespace {

constexpr char16_t EscapedByteBase = 0xDC00;

// The code point of the UTF-8 sequence at the start of the bytes and its length, or a length
// of 0 when the sequence is not well-formed (overlong, a surrogate, beyond U+10FFFF, cut).
char32_t DecodeSequence(QByteArrayView bytes, qsizetype at, int& length)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    char32_t code = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    // C0 and C1 could only start overlong forms. C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        length = 0;
        return 0;
    }
    if (at + length > bytes.size()) {
        length = 0;
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xC0) != 0x80) {
            length = 0;
            return 0;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // E0 80 80 is refused as below 0x800, ED A0 80 as the surrogate U+D800.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        length = 0;
    return code;
}

} // namespace

QString PDFViewerDecodeFileName(QByteArrayView bytes)
{
    QString name;
    name.reserve(bytes.size());
    for (qsizetype at = 0; at < bytes.size();) {
        int length = 0;
        const char32_t code = DecodeSequence(bytes, at, length);
        if (length == 0) {
            // One byte is escaped and decoding resumes at the next, so in E2 41 the A survives.
            name += QChar(char16_t(EscapedByteBase + static_cast<unsigned char>(bytes[at])));
            ++at;
            continue;
        }
        name += QString::fromUcs4(&code, 1);
        at += length;
    }
    return name;
}

QByteArray PDFViewerEncodeFileName(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    QString run;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // Pairs are tested first: the second half of U+1F480 is DC80, which alone would read as an
        // escaped byte.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            run += c;
            run += name.at(++i);
        } else if (c.unicode() >= EscapedByteBase + 0x80 && c.unicode() <= EscapedByteBase + 0xFF) {
            // Text gathered so far goes out first to keep the order.
            bytes += run.toUtf8();
            run.clear();
            bytes += char(c.unicode() - EscapedByteBase);
        } else {
            run += c;
        }
    }
    return bytes + run.toUtf8();
}

} // namespace quillan
