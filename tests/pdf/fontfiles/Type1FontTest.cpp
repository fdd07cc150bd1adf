/*
 * Tests reading, decrypting and rebuilding Type 1 fonts, from the cipher up to whole font files.
 * MakeProgram gives a font in three parts; a test encrypts the private one with Encrypt, joins
 * them and passes the part lengths to a parser. The classic program tests look at what running the
 * PostScript leaves behind, and the file data tests at how the three lengths are corrected and the
 * clear text is rewritten. Fixtures use fixed seed bytes and fixed damage, so a failure can be
 * repeated.
 */
#include "pdf/common/PDFExceptions.h"
#include "pdf/fontfiles/Type1FontClassicProgram.h"
#include "pdf/fontfiles/Type1FontEncryption.h"
#include "pdf/fontfiles/Type1FontFileData.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillan {
namespace {

// lineLength counts input bytes, not digits, and must not be zero: 32 gives lines of 64 digits. No
// line break is written at the start or the end.
std::string ToHex(std::string_view bytes, size_t lineLength)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % lineLength == 0)
            text += "\r\n";
        // The cast comes before the shift because char may be signed, and a byte from 0x80 up
        // would then give a negative index.
        text.push_back(digits[static_cast<uint8_t>(bytes[i]) >> 4]);
        text.push_back(digits[static_cast<uint8_t>(bytes[i]) & 0xF]);
    }
    return text;
}

// Seed bytes whose encrypted form is all hexadecimal digits: a writer must not use them.
std::vector<uint8_t> HexLookingSeed()
{
    std::vector<uint8_t> seed;
    // The running cipher state after the bytes accepted so far. Each candidate is tried on a copy,
    // and only the accepted one moves the state on.
    uint16_t r = TPDFType1FontCipher::EexecKey;
    while (seed.size() < 4) {
        for (int value = 0; value < 255; ++value) {
            uint16_t trial = r;
            uint8_t c = TPDFType1FontCipher::EncryptByte(static_cast<uint8_t>(value), trial);
            // A plain byte is combined with the key by exclusive or, so 16 of the 256 values give
            // one of these digits and the search always ends. The first seed byte is 184: 184 ^
            // 0xD9 = 0x61, the letter a.
            if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) {
                seed.push_back(static_cast<uint8_t>(value));
                TPDFType1FontCipher::EncryptByte(static_cast<uint8_t>(value), r);
                break;
            }
        }
    }
    return seed;
}

// Fixed seed bytes keep the fixtures the same from run to run.
std::string Encrypt(std::string_view plain)
{
    // The first byte encrypts to 17 ^ 0xD9 = 0xC8, which is no hexadecimal digit, so the result
    // counts as binary.
    const uint8_t seed[] = {17, 99, 3, 250};
    size_t index = 0;
    return TPDFType1FontEexecBinaryCipher(plain, 0, static_cast<int64_t>(plain.size())).Encrypt([&] {
        // The index starts again with each call of Encrypt, and the modulo allows more than four
        // draws.
        return seed[index++ % 4];
    });
}

std::string Decrypt(std::string_view data)
{
    auto cipher = TPDFType1FontEexecCipher::CreateCipher(data, 0, static_cast<int64_t>(data.size()));
    // Data that is refused gives a text no fixture contains, so the comparison fails instead of a
    // null pointer being used.
    return cipher ? cipher->Decrypt() : std::string("<none>");
}

TEST(Type1FontEncryption, EncryptDecryptRoundTripsInBothForms)
{
    const char raw[] = "dup /Private 8 dict dup begin\n\x00\xff binary \x80 bytes";
    // The length is passed because the text holds a zero byte; without it the string would end
    // there.
    const std::string plain(raw, sizeof raw - 1);
    std::string binary = TPDFType1FontEexecBinaryCipher(plain, 0, static_cast<int64_t>(plain.size())).Encrypt();
    // The four seed bytes are encrypted ahead of the text and dropped again when decrypting.
    ASSERT_EQ(binary.size(), plain.size() + 4);
    EXPECT_FALSE(TPDFType1FontEexecCipher::IsASCIICipher(binary, 0));
    EXPECT_EQ(Decrypt(binary), plain);
    // The same bytes as hexadecimal text with line breaks decrypt the same.
    std::string hex = ToHex(binary, 32);
    EXPECT_TRUE(TPDFType1FontEexecCipher::IsASCIICipher(hex, 0));
    EXPECT_EQ(Decrypt(hex), plain);
    // Hexadecimal text turned into binary form decrypts to the same program.
    std::string converted = TPDFType1FontEexecCipher::ToBinary(hex, 0, static_cast<int64_t>(hex.size()));
    EXPECT_FALSE(TPDFType1FontEexecCipher::IsASCIICipher(converted, 0));
    EXPECT_EQ(Decrypt(converted), plain);
    // Binary data is taken as it is.
    EXPECT_EQ(TPDFType1FontEexecCipher::ToBinary(binary, 0, static_cast<int64_t>(binary.size())), binary);
}

TEST(Type1FontEncryption, KnownKeyScheduleAndSeedBytes)
{
    // With seed bytes 0 0 0 0 the first cipher byte is 55665 >> 8 = 0xD9.
    int calls = 0;
    std::string out = TPDFType1FontEexecBinaryCipher("A", 0, 1).Encrypt([&] { return uint8_t(calls++ * 0); });
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(static_cast<uint8_t>(out[0]), 0xD9);
    EXPECT_EQ(Decrypt(out), "A");

    // Seeds that encrypt to hex-looking bytes are drawn again.
    std::vector<uint8_t> bad = HexLookingSeed();
    size_t index = 0;
    std::string retried = TPDFType1FontEexecBinaryCipher("xyz", 0, 3).Encrypt([&] {
        // After the four bad bytes the source turns to 200. As a first seed byte this gives 200 ^
        // 0xD9 = 0x11, which is no digit.
        return index < 4 ? bad[index++] : uint8_t(200);
    });
    EXPECT_FALSE(TPDFType1FontEexecCipher::IsASCIICipher(retried, 0));
    EXPECT_EQ(Decrypt(retried), "xyz");
    // A source that never gives anything else still ends, with a usable seed.
    size_t cycle = 0;
    // This source repeats the bad bytes for ever, so a writer that draws again without a limit
    // would hang here.
    std::string forced = TPDFType1FontEexecBinaryCipher("xyz", 0, 3).Encrypt([&] { return bad[cycle++ % 4]; });
    EXPECT_FALSE(TPDFType1FontEexecCipher::IsASCIICipher(forced, 0));
    EXPECT_EQ(Decrypt(forced), "xyz");
}

TEST(Type1FontEncryption, DetectionAndDamagedText)
{
    // A space among the digits still counts as text, and a leading line break is passed over.
    // "\r\n0a" fails because only two characters remain after the line break.
    const struct {
        std::string data;
        bool ascii;
    } cases[] = {{"d9 A", true}, {"0aF3", true}, {"\n0aF3", true}, {"0aG3", false}, {"\r\n0a", false}, {"abc", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TPDFType1FontEexecCipher::IsASCIICipher(c.data, 0), c.ascii) << c.data;
    // Fewer than four bytes cannot hold the seed. In the second call the length of 10 reaches past
    // the end, and only two bytes are left from position 4.
    EXPECT_EQ(TPDFType1FontEexecCipher::CreateCipher("abc", 0, 3), nullptr);
    EXPECT_EQ(TPDFType1FontEexecCipher::CreateCipher("abcdef", 4, 10), nullptr);

    // With 100 bytes to a line no break falls into the 14 bytes, so byte i stands at digit 2 * i.
    std::string hex = ToHex(Encrypt("0123456789"), 100);
    // A character that is no digit ends the data: what came before is kept.
    std::string damaged = hex.substr(0, 8 + 10) + "zz" + hex.substr(18);
    EXPECT_EQ(Decrypt(damaged), "01234");
    EXPECT_EQ(PDFType1DecryptCharString(PDFType1EncryptCharString("\x8b\x0d\x0e", 4), 4), "\x8b\x0d\x0e");
    // A seed length of -1 stands for charstrings that are not encrypted, so the bytes come back
    // unchanged.
    EXPECT_EQ(PDFType1DecryptCharString("raw", -1), "raw");
}

TEST(Type1FontNumberText, GeneralFormat)
{
    // The second number counts significant digits. 1532 needs four, so three digits force an
    // exponent; 999.6 is rounded to 1000 first and then needs one as well. Small values such as
    // 0.001 stay plain, while 0.000001 does not.
    const struct {
        double value;
        int digits;
        const char* text;
    } cases[] = {{0.001, 3, "0.001"}, {1532, 5, "1532"}, {1532, 3, "1.53E3"}, {0, 3, "0"},
                 {-100, 3, "-100"},   {-12.5, 3, "-12.5"}, {0.000001, 7, "1E-6"}, {0.5, 7, "0.5"},
                 {-0.001, 7, "-0.001"}, {999.6, 3, "1E3"},  {2.0 / 3.0, 3, "0.667"}};
    for (const auto& c : cases)
        EXPECT_EQ(PDFFormatNumberText(c.value, c.digits), c.text) << c.value;
    EXPECT_EQ(PDFFormatFixedText(1.5, 2), "1.50");
}

// A small Type 1 program: clear text, encrypted private part and trailer.
struct TType1Fixture {
    std::string ClearText;
    std::string Plain;
    std::string Trailer;
};

TType1Fixture MakeProgram(const std::string& encoding, const std::string& box = "-10 -20 900 800")
{
    TType1Fixture f;
    f.ClearText = "%!PS-AdobeFont-1.0: TestFont 001.000\n"
                  "11 dict begin\n"
                  "/FontInfo 5 dict dup begin\n/version (001.000) readonly def\n/Notice (A (c) notice) readonly def\n"
                  "/ItalicAngle -12.5 def\n/isFixedPitch true def\n/FSType 8 def\nend readonly def\n"
                  "/FontName /TestFont def\n/Encoding " + encoding + " def\n/PaintType 0 def\n/FontType 1 def\n"
                  "/FontMatrix [0.001 0 0.0002 0.001 0 0] readonly def\n/FontBBox {" + box + "} readonly def\n"
                  "/UniqueID 4711 def\ncurrentdict end\ncurrentfile eexec\n";
    // The charstrings and the subroutine contain brackets, braces and a percent sign on purpose:
    // they come out right only if RD reads the stated number of bytes and nothing scans them as
    // PostScript. /A is defined a second time after /B to test glyph numbering.
    f.Plain = "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
              "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n"
              "/Subrs 1 array\ndup 0 6 RD \x01\x02 }{\x05 NP\nND\n"
              "2 index /CharStrings 4 dict dup begin\n/.notdef 4 RD ab)d ND\n/A 4 RD ef{h ND\n/B 4 RD ij%l ND\n"
              "/A 4 RD mnop ND\nend\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\n"
              "mark currentfile closefile\n";
    f.Trailer = "\n";
    // Eight lines of 64 give the 512 zeros that end a Type 1 font. With the line breaks and
    // cleartomark the trailer is 533 bytes long.
    for (int line = 0; line < 8; ++line)
        f.Trailer += std::string(64, '0') + "\n";
    f.Trailer += "cleartomark\n";
    return f;
}

// Fills all 256 elements with .notdef before naming two glyphs, so the array is full although just
// two codes count as encoded.
const std::string CustomEncoding = "256 array 0 1 255 {1 index exch /.notdef put} for\ndup 65 /A put\ndup 66 /B put\nreadonly";

TPDFFontProgramOwner Owner(bool embeddedEncoding = true)
{
    TPDFFontProgramOwner owner;
    owner.BaseFontName = "TestFont";
    // Differs from the name inside the font, so a test can tell whether the name was rewritten.
    owner.RegistrationName = "Reg-0001";
    // The order is left, top, right, bottom, unlike the left, bottom, right, top of a PostScript
    // box.
    owner.FontBBox = {1, 700, 500, -200};
    owner.ShouldUseEmbeddedFontEncoding = embeddedEncoding;
    return owner;
}

TEST(Type1FontProgram, ReadsClearTextAndEncryptedPart)
{
    TType1Fixture f = MakeProgram(CustomEncoding);
    std::string encrypted = Encrypt(f.Plain);
    // Both forms must give the same program. The hexadecimal one is more than twice as long, so
    // the length is taken from the part itself.
    for (const std::string& part : {encrypted, ToHex(encrypted, 64)}) {
        std::string data = f.ClearText + part;
        auto program = TPDFType1FontClassicFontProgram::Parse("TestFont", data, static_cast<int64_t>(f.ClearText.size()),
                                                              static_cast<int64_t>(part.size()));
        ASSERT_TRUE(program);
        EXPECT_EQ(program->FFontName, "TestFont");
        EXPECT_EQ(program->FFontMatrix, TPDFTransformationMatrix(0.001, 0, 0.0002, 0.001, 0, 0));
        // The box -10 -20 900 800 of the fixture, with its second and fourth numbers changed
        // round.
        EXPECT_EQ(program->FFontBBox, (TRectF{-10, 800, 900, -20}));
        EXPECT_EQ(program->FUniqueID, 4711);
        auto* info = dynamic_cast<TPDFType1FontClassicFontInfo*>(program->FFontInfo.get());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->Notice, "A (c) notice");
        EXPECT_EQ(info->ItalicAngle, -12.5);
        EXPECT_TRUE(info->IsFixedPitch);
        EXPECT_EQ(info->FSType, 8);
        // A name defined twice keeps its first index but uses up a number.
        TType1FontGlyphMapping mapping = program->GetGlyphMapping(true);
        // /A comes first and last in the fixture, yet stays at 1 with /B at 2; its second
        // definition takes number 3, which no name shows.
        EXPECT_EQ(mapping.FMapping, (TType1FontNameToGlyphMap{{".notdef", 0}, {"A", 1}, {"B", 2}}));
        // The other 254 elements hold .notdef and are left out of the map.
        EXPECT_EQ(*mapping.FEncoding, (TType1FontCodeToNameMap{{65, "A"}, {66, "B"}}));
        EXPECT_FALSE(program->GetGlyphMapping(false).FEncoding);
    }
}

TEST(Type1FontProgram, EncodingsStandardCustomAndEmptyElements)
{
    const struct {
        std::string encoding;
        std::map<uint8_t, std::string> expected;
        // The number of array elements, not of named codes: [/A null /B] has three, and the null
        // keeps code 1 so that /B stays at 2. An encoding that is no array, such as 5, counts as
        // empty but does not stop the font.
        size_t size;
    } cases[] = {
        {"StandardEncoding", {{65, "A"}, {32, "space"}, {251, "germandbls"}}, 256},
        {CustomEncoding, {{65, "A"}, {66, "B"}}, 256},
        // Elements naming no glyph keep their codes.
        {"256 array dup 66 /B put", {{66, "B"}}, 256},
        {"[/A null /B]", {{0, "A"}, {2, "B"}}, 3},
        {"5", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        TType1Fixture f = MakeProgram(c.encoding);
        std::string data = f.ClearText + Encrypt(f.Plain);
        auto program = TPDFType1FontClassicFontProgram::Parse("TestFont", data, static_cast<int64_t>(f.ClearText.size()),
                                                              static_cast<int64_t>(data.size() - f.ClearText.size()));
        ASSERT_TRUE(program);
        EXPECT_EQ(program->FEncoding.size(), c.size);
        // A copy, because the lookups below use operator[], which adds an empty name for a missing
        // code. The map must be present even for the encoding 5, where it is empty.
        TType1FontCodeToNameMap encoding = *program->GetGlyphMapping(true).FEncoding;
        for (const auto& [code, name] : c.expected)
            EXPECT_EQ(encoding[code], name);
        // StandardEncoding names many more glyphs than the three listed, so its size is not
        // compared.
        if (c.encoding != "StandardEncoding") {
            EXPECT_EQ(encoding.size(), c.expected.size());
        }
        std::string text = program->ToPostScript();
        for (const auto& [code, name] : c.expected)
            EXPECT_NE(text.find("dup " + std::to_string(code) + " /" + name + " put\n"), std::string::npos);
        // Codes without a glyph must not get lines of their own. A filling loop like the one in
        // CustomEncoding does not match, since a brace follows its put.
        EXPECT_EQ(text.find("/.notdef put\ndup"), std::string::npos);
    }
}

TEST(Type1FontProgram, NoProgramWithoutDictionaryOrFont)
{
    // The clear texts run without a font: the first only computes, the second is empty, and the
    // third defines a key without opening a dictionary. A cipher length of 0 means there is no
    // encrypted part.
    for (const std::string& clearText : {std::string("1 2 add\n"), std::string(""), std::string("/x 5 def\n")}) {
        EXPECT_FALSE(TPDFType1FontClassicFontProgram::Parse("F", clearText, static_cast<int64_t>(clearText.size()), 0));
    }
    // A dictionary but no definefont.
    std::string dictOnly = "10 dict begin /FontName /F def currentdict end\n";
    EXPECT_FALSE(TPDFType1FontClassicFontProgram::Parse("F", dictOnly, static_cast<int64_t>(dictOnly.size()), 0));
}

TEST(Type1FontProgram, KeepsGlyphsDefinedAfterDefineFontAndNothingOfItsDictionaries)
{
    // The font dictionary holds itself, and the program that definefont makes is put into its
    // own CharStrings after it was made.
    const std::string clearText = "/F 4 dict dup begin\n/FontName /F def\n"
                                  "/CharStrings 2 dict dup begin /.notdef (x) def /a (y) def end def\n"
                                  "/Self currentdict def\nend\n"
                                  "dup /CharStrings get 3 1 roll dup 4 1 roll definefont /b exch put\n";
    auto program = TPDFType1FontClassicFontProgram::Parse("F", clearText, static_cast<int64_t>(clearText.size()), 0);
    ASSERT_TRUE(program);
    EXPECT_EQ(program->GetGlyphMapping(false).FMapping, (TType1FontNameToGlyphMap{{".notdef", 0}, {"a", 1}, {"b", 2}}));
    // Only this test holds the program: no dictionary of its run keeps it alive.
    EXPECT_EQ(program->GetReferenceCount(), 1);
}

TEST(Type1FontFileData, SplitsTrailerAndRebuildsClearText)
{
    // The empty box makes the rebuilt clear text take the one from Owner.
    TType1Fixture f = MakeProgram(CustomEncoding, "0 0 0 0");
    std::string encrypted = Encrypt(f.Plain);
    std::string data = f.ClearText + encrypted + f.Trailer;
    // The trailer is told from the encrypted part by its zeros and white space. Encrypted data
    // ending in such a byte would make the border unclear, so the fixture is checked first.
    ASSERT_NE(encrypted.back(), '0');
    ASSERT_FALSE(TPDFUtils::IsWhiteSpace(static_cast<uint8_t>(encrypted.back())));
    // Length3 0: the trailer is found from the data; the clear-text length comes from "eexec".
    auto file = TPDFType1FontFileData::Parse(Owner(), data, f.ClearText.size() - 3, encrypted.size() + f.Trailer.size() + 3, 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->FPlainTextLength, static_cast<int64_t>(f.ClearText.size()));
    EXPECT_EQ(file->FCipherTextLength, static_cast<int64_t>(encrypted.size()));
    // A trailer found by searching ends with cleartomark; the line break after it is not counted,
    // which leaves 532 of 533 bytes.
    EXPECT_EQ(file->FNullSegmentLength, static_cast<int64_t>(f.Trailer.size()) - 1);
    EXPECT_EQ(file->GetCipherText(), encrypted);
    EXPECT_EQ(file->GetNullSegment(), f.Trailer.substr(0, f.Trailer.size() - 1));

    const std::string& actual = file->GetActualData();
    int64_t clearLength = file->GetActualPlainTextLength();
    std::string clear = actual.substr(0, static_cast<size_t>(clearLength));
    // rfind with position 0 tests whether the text starts with this line.
    EXPECT_EQ(clear.rfind("%!FontType1-1.0: Reg-0001 001.000\n", 0), 0u);
    EXPECT_NE(clear.find("/FontName /Reg-0001 def\n"), std::string::npos);
    // The empty box was replaced by the descriptor's.
    EXPECT_NE(clear.find("/FontBBox {1 -200 500 700} readonly def\n"), std::string::npos);
    EXPECT_NE(clear.find("/Notice (A \\(c\\) notice) readonly def\n"), std::string::npos);
    // Only the clear text is written anew. The encrypted bytes follow unchanged, so their old
    // length still holds, while the clear length must be the new one.
    EXPECT_EQ(actual.substr(static_cast<size_t>(clearLength)), encrypted + std::string(file->GetNullSegment()));
    ASSERT_TRUE(file->GetGlyphMapping());
    EXPECT_EQ(file->GetGlyphMapping()->FMapping.at("B"), 2);
    EXPECT_EQ(file->GetGlyphMapping()->FEncoding->at(65), "A");

    // The rebuilt program reads back under its registration name with the same glyphs.
    auto reread = TPDFType1FontClassicFontProgram::Parse("Reg-0001", actual, clearLength, file->FCipherTextLength);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->FFontName, "Reg-0001");
    EXPECT_EQ(reread->FFontBBox, (TRectF{1, 700, 500, -200}));
    EXPECT_EQ(reread->FEncoding[66], "B");
    EXPECT_EQ(reread->FFontMatrix, TPDFTransformationMatrix(0.001, 0, 0.0002, 0.001, 0, 0));
    EXPECT_EQ(reread->GetGlyphMapping(false).FMapping, file->GetGlyphMapping()->FMapping);
    file->Clear();
    // Clear drops the mapping, so pointers taken from GetGlyphMapping before it must not be used
    // afterwards.
    EXPECT_EQ(file->GetGlyphMapping(), nullptr);
}

TEST(Type1FontFileData, RegistrationNameWithDelimitersStaysOneName)
{
    TType1Fixture f = MakeProgram("StandardEncoding");
    std::string data = f.ClearText + Encrypt(f.Plain);
    TPDFFontProgramOwner owner = Owner(false);
    // Braces and spaces would end a PostScript name early. They are dropped and the hyphen stays,
    // which gives 12AB-34CD.
    owner.RegistrationName = "{12AB-34 CD}";
    auto file = TPDFType1FontFileData::Parse(owner, data, f.ClearText.size(), data.size() - f.ClearText.size(), 0);
    std::string clear = file->GetActualData().substr(0, static_cast<size_t>(file->GetActualPlainTextLength()));
    EXPECT_NE(clear.find("/FontName /12AB-34CD def\n"), std::string::npos);
    EXPECT_FALSE(file->GetGlyphMapping()->FEncoding);
}

TEST(Type1FontFileData, LengthsPFBAndSplitPoint)
{
    TType1Fixture f = MakeProgram(CustomEncoding);
    std::string encrypted = Encrypt(f.Plain);
    // Missing or negative lengths, or too little data, abort the font.
    const std::string data = f.ClearText + encrypted;
    const int64_t n = static_cast<int64_t>(data.size());
    const struct {
        // The last case has all three lengths, but n + 1 bytes are more than the data holds.
        std::optional<int64_t> l1, l2, l3;
    } bad[] = {{std::nullopt, 1, 0}, {1, std::nullopt, 0}, {1, 1, std::nullopt}, {-1, 1, 0}, {n, 1, 0}};
    for (const auto& c : bad)
        EXPECT_THROW(TPDFType1FontFileData::Parse(Owner(), data, c.l1, c.l2, c.l3), EPDFAbortException);

    // Without "eexec" the lengths stand as given and no trailer is looked for.
    std::string plainOnly = "%!PS no program\ncleartomark";
    auto noEexec = TPDFType1FontFileData::Parse(Owner(), plainOnly, 5, 3, 0);
    EXPECT_EQ(noEexec->FPlainTextLength, 5);
    EXPECT_EQ(noEexec->FCipherTextLength, 3);
    EXPECT_EQ(noEexec->FNullSegmentLength, 0);
    EXPECT_EQ(noEexec->GetActualData(), plainOnly);
    EXPECT_EQ(noEexec->GetGlyphMapping(), nullptr);

    // A CR LF after "eexec" belongs to the clear text: the binary part starts at its first byte.
    std::string crlfClear = f.ClearText.substr(0, f.ClearText.size() - 1) + "\r\n";
    std::string crlf = crlfClear + encrypted;
    auto file = TPDFType1FontFileData::Parse(Owner(), crlf, 10, static_cast<int64_t>(crlf.size()) - 10, 0);
    EXPECT_EQ(file->FPlainTextLength, static_cast<int64_t>(crlfClear.size()));
    EXPECT_EQ(file->GetCipherText(), encrypted);
    EXPECT_TRUE(file->GetGlyphMapping());

    // A stated trailer that is really the encrypted part (Length2 and Length3 mixed up) is
    // looked for in the data; a real one is kept.
    std::string full = f.ClearText + encrypted + f.Trailer;
    // The second length is 0 and the third covers both the encrypted part and the trailer.
    auto mixed = TPDFType1FontFileData::Parse(Owner(), full, f.ClearText.size(), 0, encrypted.size() + f.Trailer.size());
    EXPECT_EQ(mixed->GetCipherText(), encrypted);
    EXPECT_EQ(mixed->FNullSegmentLength, static_cast<int64_t>(f.Trailer.size()) - 1);
    auto stated = TPDFType1FontFileData::Parse(Owner(), full, f.ClearText.size(), encrypted.size(), f.Trailer.size());
    EXPECT_EQ(stated->GetCipherText(), encrypted);
    // The stated trailer keeps its final line break, unlike one that was found by searching.
    EXPECT_EQ(stated->GetNullSegment(), f.Trailer);

    // PFB segments replace the dictionary's lengths.
    auto segment = [](uint8_t type, const std::string& bytes) {
        std::string s = {'\x80', static_cast<char>(type)};
        for (int i = 0; i < 4; ++i)
            s.push_back(static_cast<char>((bytes.size() >> (8 * i)) & 0xFF));
        return s + bytes;
    };
    std::string pfb = segment(1, f.ClearText) + segment(2, encrypted) + segment(1, f.Trailer) + "\x80\x03";
    auto unwrapped = TPDFType1FontFileData::Parse(Owner(), pfb, 0, 0, 0);
    EXPECT_EQ(unwrapped->FData, f.ClearText + encrypted + f.Trailer);
    EXPECT_EQ(unwrapped->FPlainTextLength, static_cast<int64_t>(f.ClearText.size()));
    EXPECT_EQ(unwrapped->FCipherTextLength, static_cast<int64_t>(encrypted.size()));
    EXPECT_EQ(unwrapped->FNullSegmentLength, static_cast<int64_t>(f.Trailer.size()));
    EXPECT_EQ(unwrapped->GetGlyphMapping()->FMapping.size(), 3u);

    // Segment lengths beyond the data are cut to it.
    std::string broken = segment(1, f.ClearText);
    // Bytes 2 and 5 are the lowest and highest of the length, so the segment now claims about two
    // billion bytes.
    broken[2] = '\xff';
    broken[5] = '\x7f';
    auto cut = TPDFType1FontFileData::Parse(Owner(), broken, 0, 0, 0);
    EXPECT_LE(cut->FPlainTextLength + cut->FCipherTextLength + cut->FNullSegmentLength,
              static_cast<int64_t>(cut->FData.size()));
}

TEST(Type1FontFileData, DamagedProgramsNeverCrash)
{
    TType1Fixture f = MakeProgram(CustomEncoding);
    std::string encrypted = Encrypt(f.Plain);
    std::string data = f.ClearText + encrypted + f.Trailer;
    // Cuts the file at every seventh byte, from nothing at all up to nearly the whole, so that
    // each of the three parts is broken off somewhere.
    for (size_t cut = 0; cut <= data.size(); cut += 7) {
        std::string part = data.substr(0, cut);
        // -1 leaves the piece as it was cut; 0 and 1 damage two neighbouring bytes, one in each
        // run.
        for (int flip : {-1, 0, 1}) {
            std::string damaged = part;
            // An empty piece has no byte to change, and the modulo below would divide by zero. The
            // position depends on cut and flip alone, so a failing case comes back in each run.
            if (flip >= 0 && !damaged.empty())
                damaged[(cut * 31 + static_cast<size_t>(flip)) % damaged.size()] ^= static_cast<char>(0x5A);
            try {
                // The whole piece is stated as clear text, so the lengths always fit the data and
                // do not end the attempt before parsing starts.
                auto file = TPDFType1FontFileData::Parse(Owner(), damaged, static_cast<int64_t>(damaged.size()), 0, 0);
                file->GetActualData();
                file->GetGlyphMapping();
            } catch (const EPDFException&) {
            }
        }
    }
}

} // namespace
} // namespace quillan
