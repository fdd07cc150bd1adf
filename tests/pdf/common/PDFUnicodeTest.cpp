/*
 * Checks the conversions between UTF-8, UTF-16 and big-endian bytes, mainly on malformed input,
 * where U+FFFD stands in for what cannot be carried over.
 */
#include "pdf/common/PDFUnicode.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

TEST(Unicode, UTF16PairsJoinAndLoneSurrogatesComeBackAsThemselves)
{
    // Six units: a at 0, the pair at 1 and 2, a lone high surrogate at 3, z at 4, a lone low one
    // at 5. Units tells the caller how far to advance.
    const std::u16string text = u"a\U0001F600\xD800z\xDC01";
    const struct {
        size_t Position;
        char32_t Value;
        size_t Units;
    } cases[] = {{0, U'a', 1}, {1, 0x1F600, 2}, {3, 0xD800, 1}, {4, U'z', 1}, {5, 0xDC01, 1}};
    for (const auto& c : cases) {
        const TUTF16CodePoint read = PDFReadUTF16(text, c.Position);
        EXPECT_EQ(read.Value, c.Value) << c.Position;
        EXPECT_EQ(read.Units, c.Units) << c.Position;
    }
    // Unlike the single read, the conversion turns lone surrogates into U+FFFD, the bytes EF BF
    // BD.
    EXPECT_EQ(PDFUTF16ToUTF8(text), "a\xF0\x9F\x98\x80\xEF\xBF\xBDz\xEF\xBF\xBD");
}

TEST(Unicode, UTF16CarriesOnlyCodePoints)
{
    std::u16string text;
    for (char32_t value : {U'A', char32_t(0x10FFFF), char32_t(0xD834), char32_t(0x110000)})
        PDFAppendUTF16(text, value);
    // U+10FFFF is the last code point and becomes a pair; the surrogate and the value above the
    // range are replaced.
    EXPECT_EQ(text, u"A\U0010FFFF\uFFFD\uFFFD");
}

TEST(Unicode, MalformedUTF8BecomesOneReplacementPerByte)
{
    const struct {
        const char* Bytes;
        std::u32string Expected;
    } cases[] = {
        {"h\xC3\xA9", U"h\u00E9"},
        {"\xC0\xAF", U"\uFFFD\uFFFD"},             // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},   // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"\xE2\x82", U"\uFFFD\uFFFD"},             // cut short
        {"\xF0\x9F\x98\x80!", U"\U0001F600!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PDFDecodeUTF8(c.Bytes), c.Expected) << c.Bytes;
    EXPECT_EQ(PDFUTF8ToUTF16("\xF0\x9F\x98\x80\xFF"), u"\U0001F600\uFFFD");
}

TEST(Unicode, BigEndianBytesRoundTrip)
{
    const std::u16string units = u"\u00E9\U0001F600";
    const std::string bytes = PDFUTF16ToBigEndian(units);
    // The explicit length keeps the zero bytes, which would otherwise end the string at once.
    EXPECT_EQ(bytes, std::string("\x00\xE9\xD8\x3D\xDE\x00", 6));
    // A lone trailing byte is half a unit and is dropped.
    EXPECT_EQ(PDFUTF16FromBigEndian(bytes + "\x41"), units);
}

} // namespace
} // namespace quillan
