/*
 * Exercises the fax decoder on pictures coded by tiffcp, on bit strings written out by hand, and
 * on streams taken from PDF files. In the tiffcp tests a drawn picture becomes a TIFF, the tool
 * codes it, and the coded strip is decoded, mostly to be compared with the picture's own rows. The
 * hand-written cases pin down single codes, line markers and the handling of damage. Parameters
 * are set before a decoder is built, and the damage flag and row count are read after Decode.
 * Tests that need an outside tool skip when it is absent.
 */
#include "pdf/codecs/CCITTFaxDecoder.h"

#include <gtest/gtest.h>

#include "pdf/codecs/CodecException.h"
#include "CodecTestSupport.h"

namespace quillan {
namespace {

using codectest::Bits;
using codectest::TBilevelPicture;

// Builds a new decoder for each call, so no state passes between calls. Tests that also check the
// damage flag or row count keep a decoder of their own.
std::string Decode(const TPDFCCITTFaxParameters& parameters, const std::string& data)
{
    TPDFCCITTFaxDecoder decoder(parameters);
    return decoder.Decode(data);
}

// Eleven zeros and a one. Bits drops the trailing space, which only keeps joined strings readable.
// Two in a row end Group 4 data, six end one-dimensional data.
const std::string EOL = "000000000001 ";

// Fax data made by libtiff's tiffcp from a picture the test draws.
struct TEncodedCase {
    const char* FCompression;
    // Negative for Group 4, 0 for one-dimensional lines, positive for mixed lines. It has to agree
    // with FCompression, because the coded strip alone does not tell the decoder its scheme.
    int32_t K;
    bool FByteAlign;
    int32_t FWidth;
    int32_t FHeight;
};

class CCITTFaxReferenceTest : public ::testing::TestWithParam<TEncodedCase> {};

// Gives nullopt when the folder cannot be made, tiffcp fails or its output has no readable strip.
// The strip is read into memory before the folder's destructor deletes the files.
std::optional<std::string> EncodeWithTiffcp(const TBilevelPicture& picture, const char* compression)
{
    codectest::TTempFolder folder;
    if (folder.GetPath().empty())
        return std::nullopt;
    const auto input = folder.GetPath() / "in.tif";
    const auto output = folder.GetPath() / "out.tif";
    codectest::WriteFileBytes(input, codectest::WriteTIFF(picture));
    // ReadFirstStrip returns one strip only, so -r asks for more rows per strip than any test
    // picture has and the whole image lands in the first.
    const std::string command = std::string("tiffcp -r 1000000 -c ") + compression + " " + codectest::Quote(input) +
                                " " + codectest::Quote(output) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    return codectest::ReadFirstStrip(codectest::ReadFileBytes(output));
}

TEST_P(CCITTFaxReferenceTest, DecodesTiffcpOutputExactly)
{
    if (!codectest::HaveTool("tiffcp"))
        GTEST_SKIP() << "tiffcp (libtiff-tools) is not installed";
    const TEncodedCase& test = GetParam();
    const TBilevelPicture picture = codectest::DrawTestPicture(test.FWidth, test.FHeight, 7);
    const auto data = EncodeWithTiffcp(picture, test.FCompression);
    ASSERT_TRUE(data.has_value());

    TPDFCCITTFaxParameters parameters;
    parameters.K = test.K;
    parameters.Columns = test.FWidth;
    parameters.Rows = test.FHeight;
    parameters.EncodedByteAlign = test.FByteAlign;
    // TBilevelPicture stores black as 1, so this polarity lets the rows be compared without
    // inverting them.
    parameters.BlackIs1 = true;
    TPDFCCITTFaxDecoder decoder(parameters);
    const std::string rows = decoder.Decode(*data);
    EXPECT_FALSE(decoder.GetDamaged()) << decoder.GetErrorMessage();
    EXPECT_EQ(decoder.GetDecodedRows(), test.FHeight);
    // Masked clears the padding: 301 columns take 38 bytes, or 304 bits, and the last 3 belong to
    // no pixel. FRows needs no mask, since its padding starts at 0 and Set is called only for
    // columns inside the width.
    EXPECT_EQ(picture.Masked(rows), picture.FRows);

    // Without a row count the data alone end the image.
    parameters.Rows = 0;
    parameters.BlackIs1 = false;
    const std::string inverted = Decode(parameters, *data);
    // Equal sizes show that the decoder found the same last row without being told the height.
    ASSERT_EQ(inverted.size(), rows.size());
    std::string expected = rows;
    for (char& c : expected)
        c = char(~c);
    EXPECT_EQ(picture.Masked(inverted), picture.Masked(expected));
}

// The wide pictures make long runs: a blank line of 5200 pixels is coded in one dimension as 2560
// + 2560 + 64 + 16. The ":fill" schemes pad the data to byte boundaries and so go with FByteAlign.
INSTANTIATE_TEST_SUITE_P(Schemes, CCITTFaxReferenceTest,
                         ::testing::Values(TEncodedCase{"g4", -1, false, 301, 97},
                                           TEncodedCase{"g4", -1, false, 2800, 30},
                                           TEncodedCase{"g3:1d", 0, false, 301, 97},
                                           TEncodedCase{"g3:1d", 0, false, 5200, 12},
                                           TEncodedCase{"g3:2d", 4, false, 301, 97},
                                           TEncodedCase{"g3:2d", 4, false, 2800, 30},
                                           TEncodedCase{"g3:1d:fill", 0, true, 301, 40},
                                           TEncodedCase{"g3:2d:fill", 4, true, 301, 40}));

TEST(CCITTFaxDecoderTest, Group4AllWhiteTwoLinesThenEndOfBlock)
{
    TPDFCCITTFaxParameters parameters;
    parameters.K = -1;
    parameters.Columns = 8;
    parameters.Rows = 2;
    // Each 1 is a V0 code. The line above the first row counts as white, so V0 puts the next
    // change at the line's end and the row is all white. White comes out as 1 bits unless BlackIs1
    // is set.
    const std::string data = Bits("1 1 " + EOL + EOL);
    EXPECT_EQ(Decode(parameters, data), std::string("\xFF\xFF", 2));
    parameters.BlackIs1 = true;
    EXPECT_EQ(Decode(parameters, data), std::string("\x00\x00", 2));
}

TEST(CCITTFaxDecoderTest, OneDimensionalCodes)
{
    struct TCase {
        const char* FName;
        int32_t FColumns;
        std::string FBits;
        std::string FExpected;
    };
    const TCase cases[] = {
        // White run 0, then black run 8: a line of eight black pixels.
        {"white zero then black eight", 8, "00110101 000101", std::string(1, '\x00')},
        // The same behind an end-of-line code.
        {"leading end-of-line", 8, EOL + "00110101 000101", std::string(1, '\x00')},
        // White 2560 + 2560 + 30, then black 2: one run of 5150 pixels.
        {"extended make-up", 5152, "000000011111 000000011111 00000011 11",
         std::string(643, '\xFF') + std::string(1, '\xFC')},
        // Make-up 64 + terminating 3 white, black 5: the runs add up.
        {"make-up and terminating", 72, "11011 1000 0011", std::string(8, '\xFF') + std::string(1, '\xE0')},
    };
    for (const TCase& test : cases) {
        TPDFCCITTFaxParameters parameters;
        // K stays at its default, so these cases also depend on that default meaning
        // one-dimensional data.
        parameters.Columns = test.FColumns;
        TPDFCCITTFaxDecoder decoder(parameters);
        // Neither a row count nor an end marker is given. The zero bits that Bits adds to fill the
        // last byte must not produce another row or count as damage. In the third case 5150 white
        // pixels are 643 full bytes and 6 bits, and the 2 black ones complete 0xFC.
        EXPECT_EQ(decoder.Decode(Bits(test.FBits)), test.FExpected) << test.FName;
        EXPECT_FALSE(decoder.GetDamaged()) << test.FName;
    }
}

TEST(CCITTFaxDecoderTest, ReturnToControlEndsOneDimensionalData)
{
    TPDFCCITTFaxParameters parameters;
    parameters.Columns = 8;
    // One black line, six end-of-line codes, then bytes that are no fax codes.
    std::string rtc;
    for (int i = 0; i < 6; ++i)
        rtc += EOL;
    TPDFCCITTFaxDecoder decoder(parameters);
    // The single code in front only starts the line, while the run of six stops decoding. If the
    // tail were read, it could add a row or set the damage flag.
    const std::string rows = decoder.Decode(Bits(EOL + "00110101 000101 " + rtc + "0000000 0000001 1111"));
    EXPECT_EQ(rows, std::string(1, '\x00'));
    EXPECT_FALSE(decoder.GetDamaged());
}

TEST(CCITTFaxDecoderTest, MixedSchemeLines)
{
    TPDFCCITTFaxParameters parameters;
    parameters.K = 2;
    parameters.Columns = 8;
    // 1-D line: white 4, black 4; 2-D line: V0 V0 (the same line); 1-D line: white 8;
    // another 1-D line right away (fewer 2-D lines than K - 1 allows): black 8.
    const std::string data = Bits(EOL + "1 1011 011 " + EOL + "0 1 1 " + EOL + "1 10011 " + EOL +
                                  "1 00110101 000101 " + EOL + EOL);
    TPDFCCITTFaxDecoder decoder(parameters);
    EXPECT_EQ(decoder.Decode(data), std::string("\xF0\xF0\xFF\x00", 4));
    EXPECT_FALSE(decoder.GetDamaged()) << decoder.GetErrorMessage();
}

TEST(CCITTFaxDecoderTest, MixedSchemeWithoutEndOfLineCodesFails)
{
    TPDFCCITTFaxParameters parameters;
    parameters.K = 2;
    parameters.Columns = 8;
    // In mixed data the scheme bit follows an end-of-line code, so without these codes the decoder
    // cannot tell how a line is coded. No row is complete, and the result is an exception rather
    // than empty output.
    EXPECT_THROW(Decode(parameters, Bits("1011 011 1011 011")), ECodecException);
}

TEST(CCITTFaxDecoderTest, EncodedByteAlignStartsEveryLineOnAByte)
{
    TPDFCCITTFaxParameters parameters;
    parameters.K = -1;
    parameters.Columns = 8;
    // Two white lines, each coded by one V0 bit at the start of a byte.
    const std::string data = Bits("10000000 10000000 " + EOL + EOL);
    // The first V0 uses bit 0, and alignment then moves the reader from bit 1 to bit 8 for the
    // second. The end-of-block codes start at bit 16, also on a byte.
    parameters.EncodedByteAlign = true;
    EXPECT_EQ(Decode(parameters, data), std::string("\xFF\xFF", 2));
    // Unaligned, the zeros after the first V0 read as the end of the data.
    parameters.EncodedByteAlign = false;
    EXPECT_EQ(Decode(parameters, data), std::string("\xFF", 1));
}

TEST(CCITTFaxDecoderTest, RowCountLimitsTheResult)
{
    TPDFCCITTFaxParameters parameters;
    parameters.K = -1;
    parameters.Columns = 8;
    const std::string data = Bits("1 1 1 1 " + EOL + EOL);
    // With 8 columns a row is one byte, so the size is the row count. Rows is still 0 here, and
    // the end codes stop the image after four rows.
    EXPECT_EQ(Decode(parameters, data).size(), 4u);
    parameters.Rows = 3;
    EXPECT_EQ(Decode(parameters, data).size(), 3u);
}

TEST(CCITTFaxDecoderTest, DamagedRowsAreReplacedWhenAllowed)
{
    // Line 2 ends after 8 of its 16 pixels.
    const std::string data = Bits(EOL + "00110101 0000010111 " + EOL + "1011 011 " + EOL + "101010 " + EOL + EOL +
                                  EOL + EOL + EOL + EOL);
    TPDFCCITTFaxParameters parameters;
    parameters.Columns = 16;
    parameters.EndOfLine = true;
    parameters.DamagedRowsBeforeError = 1;
    TPDFCCITTFaxDecoder decoder(parameters);
    // The damaged row repeats the row above it.
    EXPECT_EQ(decoder.Decode(data), std::string("\x00\x00\x00\x00\xFF\xFF", 6));
    EXPECT_TRUE(decoder.GetDamaged());

    // Without the allowance, the end-of-line code inside the row is skipped and the next
    // row's run finishes it.
    parameters.DamagedRowsBeforeError = 0;
    // White 4 and black 4 give 0xF0, and the white 16 of the next line then fills the 8 pixels
    // left with 0xFF. Two lines merge, so two rows come out, not three.
    EXPECT_EQ(Decode(parameters, data), std::string("\x00\x00\xF0\xFF", 4));
}

TEST(CCITTFaxDecoderTest, DamagedTwoDimensionalRowIsReplacedInMixedData)
{
    // 1-D: white 4, black 4; 2-D: horizontal white 12 + black 0 (past the line's end);
    // 1-D: white 8.
    const std::string data = Bits(EOL + "1 1011 011 " + EOL + "0 001 001000 0000110111 " + EOL + "1 10011 " + EOL + EOL);
    TPDFCCITTFaxParameters parameters;
    parameters.K = 2;
    parameters.Columns = 8;
    parameters.EndOfLine = true;
    parameters.DamagedRowsBeforeError = 1;
    TPDFCCITTFaxDecoder tolerant(parameters);
    EXPECT_EQ(tolerant.Decode(data), std::string("\xF0\xF0\xFF", 3));
    EXPECT_TRUE(tolerant.GetDamaged());

    // Without the allowance the rows before the damage remain.
    parameters.DamagedRowsBeforeError = 0;
    TPDFCCITTFaxDecoder strict(parameters);
    // Damage after a finished row returns the rows so far and sets the flag. An overlong run in
    // the very first row throws instead, as EmptyAndHostileData shows.
    EXPECT_EQ(strict.Decode(data), std::string("\xF0", 1));
    EXPECT_TRUE(strict.GetDamaged());
}

TEST(CCITTFaxDecoderTest, TruncatedDataKeepTheRowsBeforeTheCut)
{
    if (!codectest::HaveTool("tiffcp"))
        GTEST_SKIP() << "tiffcp (libtiff-tools) is not installed";
    const TBilevelPicture picture = codectest::DrawTestPicture(200, 60, 3);
    for (const auto& [compression, k] : {std::pair{"g4", -1}, std::pair{"g3:1d", 0}, std::pair{"g3:2d", 4}}) {
        const auto data = EncodeWithTiffcp(picture, compression);
        ASSERT_TRUE(data.has_value());
        TPDFCCITTFaxParameters parameters;
        parameters.K = k;
        parameters.Columns = 200;
        parameters.Rows = 60;
        parameters.BlackIs1 = true;
        const std::string rows = Decode(parameters, data->substr(0, data->size() / 2));
        // 200 columns fill 25 bytes exactly, so there is no padding, and Masked serves only to
        // turn the string into bytes.
        const size_t stride = 25;
        ASSERT_EQ(rows.size() % stride, 0u) << compression;
        const size_t count = rows.size() / stride;
        EXPECT_GT(count, 10u) << compression;
        EXPECT_LT(count, 60u) << compression;
        // Every row but the one in progress at the cut is exact.
        const std::vector<uint8_t> got = picture.Masked(rows);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + long(stride * (count - 1)), picture.FRows.begin()))
            << compression;
    }
}

TEST(CCITTFaxDecoderTest, CorruptDataNeverCrashOrOverrun)
{
    if (!codectest::HaveTool("tiffcp"))
        GTEST_SKIP() << "tiffcp (libtiff-tools) is not installed";
    const TBilevelPicture picture = codectest::DrawTestPicture(120, 40, 5);
    // The fixed seed gives the same damage on every run, so a failure can be repeated. The state
    // runs on through the rounds and schemes.
    uint32_t state = 12345;
    for (const auto& [compression, k] : {std::pair{"g4", -1}, std::pair{"g3:1d", 0}, std::pair{"g3:2d", 4}}) {
        const auto data = EncodeWithTiffcp(picture, compression);
        ASSERT_TRUE(data.has_value());
        for (int round = 0; round < 300; ++round) {
            std::string damaged = *data;
            // One to four flips a round. Bits 8 and up of the state choose the byte and bits 4 to
            // 6 the bit in it, so two flips may hit the same place.
            for (int flips = 0; flips < 1 + round % 4; ++flips) {
                state = state * 1664525u + 1013904223u;
                damaged[(state >> 8) % damaged.size()] ^= char(1 << ((state >> 4) % 8));
            }
            TPDFCCITTFaxParameters parameters;
            parameters.K = k;
            parameters.Columns = 120;
            // Odd rounds give a row count and even ones leave the end to the data. Every third
            // round also expects end-of-line codes and tolerates damaged rows, so all four
            // combinations occur.
            parameters.Rows = round % 2 ? 40 : 0;
            parameters.EndOfLine = round % 3 == 0;
            parameters.DamagedRowsBeforeError = round % 3 == 0 ? 5 : 0;
            // Damaged data may decode to something or raise ECodecException. Any other exception
            // leaves the test body and fails it. What does decode must be whole rows of 15 bytes,
            // and no more than Rows when that is set.
            try {
                const std::string rows = Decode(parameters, damaged);
                EXPECT_EQ(rows.size() % 15, 0u);
                if (parameters.Rows > 0) {
                    EXPECT_LE(rows.size(), 15u * 40u);
                }
            } catch (const ECodecException&) {
            }
        }
    }
}

TEST(CCITTFaxDecoderTest, ParametersOutOfRangeAreRefused)
{
    struct TCase {
        int32_t FColumns;
        int32_t FRows;
    };
    // The constructor itself must throw, before any data is seen. 1 << 20 columns in one row is
    // far below the 2^28 pixel limit used in the next test, so that case is about the width alone.
    for (const TCase& test : {TCase{0, 10}, TCase{-8, 10}, TCase{8, -1}, TCase{1 << 20, 1},
                              TCase{100000, 100000}}) {
        TPDFCCITTFaxParameters parameters;
        parameters.Columns = test.FColumns;
        parameters.Rows = test.FRows;
        EXPECT_THROW(TPDFCCITTFaxDecoder{parameters}, ECodecException) << test.FColumns << " x " << test.FRows;
    }
}

TEST(CCITTFaxDecoderTest, EmptyAndHostileData)
{
    TPDFCCITTFaxParameters parameters;
    parameters.K = -1;
    parameters.Columns = 1728;
    EXPECT_EQ(Decode(parameters, ""), "");
    // All-V0 data without a row count: many white lines, bounded by the pixel limit.
    const std::string rows = Decode(parameters, std::string(100000, '\xFF'));
    // The input holds 800000 V0 bits, each a row of 1728 pixels or 216 bytes. The limit of 2^28
    // pixels allows 155344 whole rows, so the output stops there.
    const size_t limitRows = (size_t(1) << 28) / (216 * 8);
    EXPECT_EQ(rows.size(), limitRows * 216);
    // A run that cannot fit the line is an error.
    parameters.Columns = 8;
    // Horizontal mode with white 5 and black 8 makes 13 pixels for a line of 8.
    EXPECT_THROW(Decode(parameters, Bits("001 1100 000101")), ECodecException);
}

// Fax streams of the shared corpus (Group 4, Group 3 one-dimensional and mixed, with and
// without the end-of-block code) against the decoding of mutool (MuPDF).
TEST(CCITTFaxCorpusTest, StreamsDecodeAsMuPDFDecodesThem)
{
    const std::filesystem::path folder = codectest::CorpusFolder();
    if (!std::filesystem::exists(folder))
        GTEST_SKIP() << "the shared corpus is absent";
    if (!codectest::HaveTool("qpdf") || !codectest::HaveTool("mutool"))
        GTEST_SKIP() << "qpdf or mutool is not installed";
    struct TCase {
        const char* FFile;
        int FObject;
        TPDFCCITTFaxParameters FParameters;
        // The number of rows the decoder must find. It is kept apart from FParameters.Rows, which
        // is 0 where the data alone end the image, as in the case with 320 rows.
        int32_t FRows;
    };
    auto parameters = [](int32_t k, int32_t columns, int32_t rows, bool endOfBlock) {
        TPDFCCITTFaxParameters p;
        p.K = k;
        p.Columns = columns;
        p.Rows = rows;
        p.EndOfBlock = endOfBlock;
        return p;
    };
    const TCase cases[] = {
        {"pdfjs/ccitt_EndOfBlock_false.pdf", 6, parameters(-1, 81, 26, false), 26},
        {"pdfjs/ccitt_EndOfBlock_false.pdf", 7, parameters(-1, 81, 26, true), 26},
        {"pdfjs/ccitt_EndOfBlock_false.pdf", 8, parameters(0, 81, 26, false), 26},
        {"pdfjs/ccitt_EndOfBlock_false.pdf", 9, parameters(0, 81, 26, true), 26},
        {"pdfjs/ccitt_EndOfBlock_false.pdf", 10, parameters(1, 81, 26, false), 26},
        {"pdfjs/ccitt_EndOfBlock_false.pdf", 11, parameters(1, 81, 26, true), 26},
        {"pdfjs/issue13561_reduced.pdf", 15, parameters(-1, 421, 0, true), 320},
        {"pdfjs/bug1795263.pdf", 403, parameters(-1, 1168, 0, true), 202},
        {"pypdf/imagemagick-CCITTFaxDecode.pdf", 8, parameters(-1, 16, 16, true), 16},
    };
    codectest::TTempFolder temp;
    ASSERT_FALSE(temp.GetPath().empty());
    for (const TCase& test : cases) {
        const auto path = folder / test.FFile;
        const std::string object = std::to_string(test.FObject);
        const auto raw = temp.GetPath() / "raw.bin";
        const auto decoded = temp.GetPath() / "decoded.bin";
        // qpdf reports warnings about some of these files through its exit status; the
        // data it writes are what counts.
        std::system(("qpdf --show-object=" + object + " --raw-stream-data " + codectest::Quote(path) + " > " +
                     codectest::Quote(raw) + " 2>/dev/null")
                        .c_str());
        std::system(("mutool show -b " + codectest::Quote(path) + " " + object + " > " + codectest::Quote(decoded) +
                     " 2>/dev/null")
                        .c_str());
        // With the exit status ignored, an empty file is the sign that qpdf delivered nothing. The
        // redirection empties the file for each case, so bytes of an earlier stream cannot pass
        // for this one.
        ASSERT_FALSE(codectest::ReadFileBytes(raw).empty()) << test.FFile << " " << object;
        const std::string expected = codectest::ReadFileBytes(decoded);
        TPDFCCITTFaxDecoder decoder(test.FParameters);
        const std::string rows = decoder.Decode(codectest::ReadFileBytes(raw));
        EXPECT_FALSE(decoder.GetDamaged()) << test.FFile << " " << object << ": " << decoder.GetErrorMessage();
        EXPECT_EQ(decoder.GetDecodedRows(), test.FRows) << test.FFile << " " << object;
        // Compare the rows of the image; the bits past the width are left aside.
        TBilevelPicture shape(test.FParameters.Columns, test.FRows);
        const size_t size = shape.FRows.size();
        EXPECT_EQ(shape.Masked(rows.substr(0, size)), shape.Masked(expected.substr(0, size)))
            << test.FFile << " " << object;
    }
}

} // namespace
} // namespace quillan
