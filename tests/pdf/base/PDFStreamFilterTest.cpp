/*
 * Checks the stream filters, from name lookup in the factory to the bytes and pixels they deliver.
 * A filter is made from a name and an optional parameters object; Decode turns bytes into bytes,
 * while DecodeImageData also takes width, components and height and returns pixels with a format
 * and, for a reduced image, its own size. Small subclasses replace the JPEG and JPEG 2000
 * decoders, so that the arrangement of pixels can be tested with hand-made bitmaps. The factory is
 * one shared instance, so the test that registers classes also removes them.
 */
#include "pdf/base/PDFASCIIStreamFilters.h"
#include "pdf/base/PDFBase.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/base/PDFImageStreamFilters.h"
#include "pdf/base/PDFStreamFilter.h"
#include "support/PDFCjpeg.h"
#include "support/PDFFilterTesting.h"
#include "support/PDFTestFile.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quillan {
namespace {

using namespace std::string_literals;

using test::Decode;
using test::Parameters;
using test::TFilterOutputCap;

TEST(StreamFilterFactoryTest, FullNamesAndAbbreviationsDecodeAlike)
{
    const std::string text = "Quillan decodes every filter name the same way, full or short.";
    // 9-bit codes: 'A' (0x41) 'B' (0x42) then end-of-data (257).
    const std::string lzw = "\x20\x90\xA0\x20"s;
    struct Case {
        const char* Full;
        const char* Short;
        std::string Input;
        std::string Expected;
    };
    // The LZW codes 001000001, 001000010 and 100000001, packed from the high bit, give the bytes
    // 20 90 A0 and 20. In the run-length data 02 copies three bytes, FE repeats x 257 - 254 = 3
    // times and 80 ends the data. DCTDecode hands its JPEG bytes on unchanged from Decode; pixels
    // come from DecodeImageData.
    const std::vector<Case> cases = {
        {"FlateDecode", "Fl", test::Deflate(text), text},
        {"LZWDecode", "LZW", lzw, "AB"},
        {"ASCIIHexDecode", "AHx", "4A 6 >", "\x4A\x60"},
        {"ASCII85Decode", "A85", "z~>", "\0\0\0\0"s},
        {"RunLengthDecode", "RL", "\x02" "abc\xFEx\x80", "abcxxx"},
        {"DCTDecode", "DCT", "\xFF\xD8 jpeg bytes", "\xFF\xD8 jpeg bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Full);
        EXPECT_EQ(Decode(c.Full, c.Input), c.Expected);
        EXPECT_EQ(Decode(c.Short, c.Input), c.Expected);
        EXPECT_EQ(PDFCreateStreamFilter(c.Short, nullptr)->GetName(), c.Full);
        EXPECT_EQ(PDFCreateStreamFilter(c.Full, nullptr)->GetShortName(), c.Short);
    }
    EXPECT_EQ(PDFCreateStreamFilter("CCF", nullptr)->GetName(), "CCITTFaxDecode");
    EXPECT_EQ(PDFCreateStreamFilter("JPX", nullptr)->GetName(), "JPXDecode");
    // This filter has no abbreviation, so it reports its full name as the short one.
    EXPECT_EQ(PDFCreateStreamFilter("JBIG2Decode", nullptr)->GetShortName(), "JBIG2Decode");
}

TEST(StreamFilterFactoryTest, UnknownNamesPassDataThrough)
{
    const std::string data = "\x00\xFFunchanged\x80"s;
    // Lookup is case-sensitive: flatedecode counts as unknown and falls back to the pass-through
    // filter, whose short name is _.
    for (const char* name : {"", "_", "Crypt", "flatedecode", "NoSuchFilter"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Decode(name, data), data);
    }
    EXPECT_EQ(PDFCreateStreamFilter("NoSuchFilter", nullptr)->GetShortName(), "_");
}

TEST(StreamFilterFactoryTest, UnusableParametersMakeTheStreamEmpty)
{
    struct Case {
        const char* Name;
        const char* Filter;
        const char* Key;
        TPDFPtr<TPDFBase> Value;
        std::string Expected;
    };
    // Columns alone changes nothing, because no Predictor asks for rows to be undone. In the other
    // rows the parameters are refused. Creating such a filter directly throws, as the
    // ColorTransform test below shows, but a stream turns the refusal into empty data.
    const std::vector<Case> cases = {
        {"usable parameters", "FlateDecode", "Columns", MakePDF<TPDFInteger>(3), "stream data"},
        {"a name where a number belongs", "FlateDecode", "Predictor", MakePDF<TPDFName>("Up"), ""},
        {"a refused ColorTransform", "DCTDecode", "ColorTransform", MakePDF<TPDFInteger>(2), ""},
        {"JBIG2Globals that is not a stream", "JBIG2Decode", "JBIG2Globals", MakePDF<TPDFArray>(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto parameters = MakePDF<TPDFDictionary>();
        parameters->Add(c.Key, c.Value);
        auto dictionary = MakePDF<TPDFDictionary>();
        dictionary->Add("Filter", MakePDF<TPDFName>(c.Filter));
        dictionary->Add("DecodeParms", parameters);
        // The Flate rows need data that really inflate; otherwise an empty result could come from
        // bad input and not from the parameters.
        const bool flate = std::string_view(c.Filter) == "FlateDecode";
        auto stream = MakePDF<TPDFStream>(dictionary.Get(), flate ? test::Deflate("stream data") : "stream data");
        // The filters are taken from the dictionary here, so Filter and DecodeParms have to be in
        // it before this call.
        stream->PopulateFilters();
        EXPECT_EQ(stream->GetUncompressedData(), c.Expected);
    }
}

// A minimal filter under names that no built-in filter uses. Registration goes by the static
// ClassName and ClassShortName, which a derived class can hide with its own, as TFakeFlate does.
class TUpperCaseFilter : public TPDFCustomStreamFilter {
public:
    static constexpr std::string_view ClassName = "QuillanUpperDecode";
    static constexpr std::string_view ClassShortName = "QUp";
    std::string_view GetName() const override { return ClassName; }
    std::string_view GetShortName() const override { return ClassShortName; }

protected:
    void DoDecode(std::string_view data, std::string& result) override
    {
        for (char c : data)
            result += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
};

// Claims the names of the Flate filter.
struct TFakeFlate : TUpperCaseFilter {
    // These hide the inherited constants for registration. GetName and GetShortName are bound to
    // the constants of TUpperCaseFilter, so an instance still reports those.
    static constexpr std::string_view ClassName = "FlateDecode";
    static constexpr std::string_view ClassShortName = "Fl";
};

// Claims the same names as TUpperCaseFilter.
class TReverseFilter : public TUpperCaseFilter {
protected:
    // Gives cba for abc where the base class gives ABC, so the output tells which of the two
    // classes won the name.
    void DoDecode(std::string_view data, std::string& result) override { result.assign(data.rbegin(), data.rend()); }
};

TEST(StreamFilterFactoryTest, RegistrationKeepsTheFirstClassOfAName)
{
    auto& factory = TPDFStreamFilterFactory::Instance();
    const auto upper = PDFStreamFilterClass<TUpperCaseFilter>();
    const auto reverse = PDFStreamFilterClass<TReverseFilter>();

    // The order matters: upper comes first and has to keep both names when reverse claims them.
    factory.RegisterFilter(upper);
    factory.RegisterFilter(reverse);
    EXPECT_EQ(Decode("QuillanUpperDecode", "abc"), "ABC");
    EXPECT_EQ(Decode("QUp", "abc"), "ABC");

    // Removing the class that lost the name leaves the winner in place.
    factory.UnregisterFilter(reverse);
    EXPECT_EQ(Decode("QUp", "abc"), "ABC");

    // With its class gone the name is unknown again, so the data pass through unchanged. This also
    // leaves the shared factory as it was for other tests.
    factory.UnregisterFilter(upper);
    EXPECT_EQ(Decode("QuillanUpperDecode", "abc"), "abc");
    EXPECT_EQ(Decode("QUp", "abc"), "abc");

    // A built-in name cannot be taken over by registering another class under it.
    factory.RegisterFilter(PDFStreamFilterClass<TFakeFlate>());
    EXPECT_EQ(Decode("Fl", test::Deflate("abc")), "abc");
    factory.UnregisterFilter(PDFStreamFilterClass<TFakeFlate>());
    // Removing the rejected class must not take the built-in Flate filter with it.
    EXPECT_EQ(Decode("Fl", test::Deflate("abc")), "abc");
}

// Writes some output before it throws, so a test can see whether a partial result leaks out. E has
// to be default constructible.
template <class E>
class TThrowingFilter : public TPDFUnknownStreamFilter {
protected:
    void DoDecode(std::string_view, std::string& result) override
    {
        result = "partial";
        throw E();
    }
};

// std::runtime_error has no default constructor, which TThrowingFilter needs. The type is
// unrelated to EPDFAbortException, so handling meant for format errors should not catch it.
struct TOtherError : std::runtime_error {
    TOtherError() : std::runtime_error("other") {}
};

TEST(StreamFilterTest, FormatErrorsYieldEmptyDataOtherErrorsPropagate)
{
    TPDFPtr<TPDFCustomStreamFilter> formatError = MakePDF<TThrowingFilter<EPDFAbortException>>();
    // The text partial, already written to the result, is discarded: a format error gives nothing
    // rather than half the data.
    EXPECT_EQ(formatError->Decode("data"), "");
    EXPECT_EQ(formatError->DecodeImageData("data", 1, 1, 1).Data, "");

    TPDFPtr<TPDFCustomStreamFilter> otherError = MakePDF<TThrowingFilter<TOtherError>>();
    EXPECT_THROW(otherError->Decode("data"), TOtherError);
}

TEST(StreamFilterTest, PlainFiltersDecodeImageDataWithUnknownFormat)
{
    auto image = PDFCreateStreamFilter("AHx", nullptr)->DecodeImageData("414243>", 3, 1, 1);
    EXPECT_EQ(image.Data, "ABC");
    // A plain filter knows nothing of pixels, so it leaves the format open even though the size
    // was passed in.
    EXPECT_EQ(image.Format, pfUnknown);
}

TEST(ASCIIHexDecodeFilterTest, DecodesPairsUpToTheEnd)
{
    struct Case {
        std::string Input;
        std::string Expected;
    };
    // An unpaired digit is completed with 0 when the data or the end marker stop it, so 6 becomes
    // 60, but a bad byte drops it. The second row needs the s suffix because its text contains a
    // NUL.
    const std::vector<Case> cases = {
        {"4A 6 >", "\x4A\x60"},
        {"4a4B\t\r\n\f\0 4c>"s, "JKL"},
        {">414243", ""},
        {"41 42 4", "AB\x40"},       // no end marker: the half byte still counts
        {"41 4x42>", "A"},           // a bad byte ends decoding and drops the half byte
        {"41 42 G 43>", "AB"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Input);
        EXPECT_EQ(Decode("ASCIIHexDecode", c.Input), c.Expected);
    }
}

TEST(ASCII85DecodeFilterTest, DecodesGroups)
{
    struct Case {
        std::string Input;
        std::string Expected;
    };
    // A final group of n characters gives n - 1 bytes, except that a lone one still gives one. For
    // 5, worth 20, the missing characters count as u, worth 84: 21 × 85^4 - 1 = 1096213124, whose
    // top byte is 0x41, the letter A. Five u characters make 85^5 - 1 = 4437053124, more than 32
    // bits hold, so the result is FF FF FF FF and not a wrapped value.
    const std::vector<Case> cases = {
        {"z~>", "\0\0\0\0"s},
        {"9jqo^Bla~>", "Man is"},
        {"BOu!rDZ~>", "hello"},            // final group of 2 characters: 1 byte
        {"@:B~>", "ab"},                   // final group of 3 characters: 2 bytes
        {"5~>", "A"},                      // a lone final character: 1 byte
        {"!!!!\"z~>", "\0\0\0\x01\0\0\0\0"s},
        {"BO z u!rDZ~>", "hello"},         // z inside a group is ignored
        {"B O\nu{!r|D}Z~ >", "hello"},     // white space and characters outside ! to u are skipped
        {"BOu!rDZ", "hello"},              // no end marker
        {"9jqo^~>Bla", "Man "},
        {"uuuuu~>", "\xFF\xFF\xFF\xFF"},   // the value is limited to 32 bits
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Input);
        EXPECT_EQ(Decode("ASCII85Decode", c.Input), c.Expected);
    }
}

TEST(RunLengthDecodeFilterTest, DecodesRuns)
{
    struct Case {
        std::string Input;
        std::string Expected;
    };
    // A length byte n below 128 copies n + 1 bytes, one above 128 repeats the next byte 257 - n
    // times, and 128 ends the data. So 81 gives 128 hyphens and FF gives two q. Some literals are
    // split because a, b and c after \x02 would be read as further hexadecimal digits.
    const std::vector<Case> cases = {
        {"\x02" "abc\xFEx\x80", "abcxxx"},
        {"\x00" "a\x81-\x80" "\x01zz"s, "a" + std::string(128, '-')},
        {"\x02" "abc\xFFq", "abcqq"},        // no end byte
        {"\x05" "ab", "ab"},                 // a literal run cut short keeps its bytes
        {"\x01" "ab\xFE", "ab"},             // a repeat run without its byte
        {"\x80" "\x02" "abc", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Prints control bytes and NULs in escaped form, which the raw input would not show.
        SCOPED_TRACE(testing::PrintToString(c.Input));
        EXPECT_EQ(Decode("RunLengthDecode", c.Input), c.Expected);
    }
}

TEST(RunLengthDecodeFilterTest, StopsAtTheOutputCap)
{
    // The cap is 16777216 bytes, while the runs below would give 140000 × 128 = 17920000. The
    // object has to stay in scope until Decode has run.
    const TFilterOutputCap cap(16 << 20);
    // Each pair repeats 'x' 128 times: 280 KB of input would give 17.9 MB.
    std::string runs;
    for (int i = 0; i < 140000; ++i)
        runs += "\x81x";
    const std::string decoded = Decode("RL", runs);
    // Checked first and fatally, because the search below would also succeed on an empty string.
    // Output is cut at the cap and what was decoded so far is kept.
    ASSERT_EQ(decoded.size(), PDFGetMaxFilterOutput());
    EXPECT_EQ(decoded.find_first_not_of('x'), std::string::npos);
}

// Stands in for the JPEG decoder: delivers a fixed bitmap and records its input.
class TFakeJPEGFilter : public TPDFDCTDecodeFilter {
public:
    // Set before the call and handed over as the decoder's result; FReceived is read after it.
    TPDFDecodedBitmap FBitmap;
    std::string FReceived;

protected:
    // The wanted size is ignored, so a test for a reduced image has to put the smaller size and
    // the scale into FBitmap itself.
    bool DecodeJPEG(std::string_view jpeg, TPDFImageDecodeHints /*target*/, TPDFDecodedBitmap& bitmap) override
    {
        FReceived = jpeg;
        bitmap = FBitmap;
        return true;
    }
};

TEST(DCTDecodeFilterTest, ArrangesDecodedPixels)
{
    // Pixels to Scale describe what the decoder delivers, with Stride in bytes per row. Width,
    // Components and Height are what the image declares, and the two may disagree.
    struct Case {
        const char* Name;
        std::string Pixels;
        size_t Stride, Rows, Columns;
        int32_t DecodedComponents;
        uint32_t Scale;
        int32_t Width, Components, Height;
        std::string Expected;
        TPDFPixelFormat Format;
    };
    // Rows are copied from multiples of the stride: with stride 5 the pixels start at bytes 0 and
    // 5 and the ## padding is left out. The result has the declared size, so 2 × 2 pixels of 3
    // components make 12 bytes, and what the decoder did not deliver stays zero. If the component
    // counts differ, the data keep the decoder's count and Format names it; if they agree, Format
    // stays pfUnknown.
    const std::vector<Case> cases = {
        {"pixels as the colour space wants them", "RGBrgb"s, 6, 1, 2, 3, 1, 2, 3, 1, "RGBrgb", pfUnknown},
        {"rows follow the stride", "RGB##rgb##"s, 5, 2, 1, 3, 1, 1, 3, 2, "RGBrgb", pfUnknown},
        {"missing rows and pixels stay zero", "RGBrg"s, 5, 1, 1, 3, 1, 2, 3, 2, "RGB\0\0\0\0\0\0\0\0\0"s, pfUnknown},
        {"a stride narrower than the row is not overrun", "RGBrgb"s, 3, 2, 1, 3, 1, 2, 3, 2, "RGB\0\0\0rgb\0\0\0"s,
         pfUnknown},
        {"grey data under a colour space of three", "\x01\x02"s, 2, 1, 2, 1, 1, 2, 3, 1, "\x01\x02"s, pfGray8bit},
        {"colour data under a grey colour space", "RGB"s, 3, 1, 1, 3, 1, 1, 1, 1, "RGB", pfArgb24bpp},
        {"an empty image", "RGB"s, 3, 1, 1, 3, 1, 0, 3, 1, "", pfUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto filter = MakePDF<TFakeJPEGFilter>();
        filter->FBitmap = {c.Pixels, c.Stride, c.Rows, c.Columns, c.DecodedComponents, c.Scale, {}};
        // The white space before FF D8 must be gone by the time the decoder sees the data, which
        // FReceived confirms below.
        auto image = filter->DecodeImageData(" \r\n\xFF\xD8", c.Width, c.Components, c.Height);
        EXPECT_EQ(image.Data, c.Expected);
        EXPECT_EQ(image.Format, c.Format);
        // Zero means that the declared size applies; a width is reported only for a reduced image.
        EXPECT_EQ(image.Width, 0);
        EXPECT_EQ(filter->FReceived, "\xFF\xD8");
    }

    // A reduced image keeps its own size.
    auto reduced = MakePDF<TFakeJPEGFilter>();
    // Scale 4 turns the declared 8 × 8 pixels into 2 × 2, and the result must not be padded back
    // to 64 bytes.
    reduced->FBitmap = {"\x01\x02\x03\x04"s, 2, 2, 2, 1, 4, {}};
    auto image = reduced->DecodeImageData("\xFF\xD8", 8, 1, 8, {2, 2});
    EXPECT_EQ(image.Data, "\x01\x02\x03\x04"s);
    EXPECT_EQ(image.Width, 2);
    EXPECT_EQ(image.Height, 2);

    // Hostile image dimensions cannot drive the allocation.
    auto filter = MakePDF<TFakeJPEGFilter>();
    filter->FBitmap = {"RGB", 3, 1, 1, 3, 1, {}};
    // The declared size would be about 1.8 × 10^19 bytes, more than a signed 64-bit number holds,
    // so the result is empty.
    EXPECT_EQ(filter->DecodeImageData("\xFF\xD8", 2147483647, 4, 2147483647).Data, "");
}

TEST(DCTDecodeFilterTest, FramesLargerThanTheImageAreDecodedReduced)
{
    if (!test::HasCjpeg())
        GTEST_SKIP() << "cjpeg is not installed";
    // A binary PGM image as input: 16 × 16 pixels, highest value 255, then 256 grey bytes.
    std::string jpeg = test::RunCjpeg("P5 16 16 255\n" + std::string(256, '\x80'), {"-grayscale"});
    // The frame header (SOF0) is made to declare 16384 × 16384 pixels: a few hundred bytes that
    // would claim 256 MB decoded whole.
    const size_t frame = jpeg.find("\xFF\xC0"s);
    ASSERT_NE(frame, std::string::npos);
    // The size follows the marker (2 bytes), the segment length (2) and the sample precision (1),
    // hence the offset 5. Height and width take two bytes each, and 0x4000 is 16384.
    jpeg.replace(frame + 5, 4, "\x40\x00\x40\x00"s);
    auto filter = PDFCreateStreamFilter("DCTDecode", nullptr);
    const TPDFDocumentDecodedImageData image = filter->DecodeImageData(jpeg, 16, 1, 16);
    // 16384 / 8 = 2048: the frame is decoded at an eighth of its size, though the image is only 16
    // × 16.
    EXPECT_EQ(image.Width, 2048);
    EXPECT_EQ(image.Height, 2048);
}

TEST(DCTDecodeFilterTest, ColorTransformMustBeZeroOrOne)
{
    // Without parameters the value stays PDFInvalidValue, which keeps "not given" apart from an
    // explicit 0 or 1.
    EXPECT_EQ(PDFCast<TPDFDCTDecodeFilter>(PDFCreateStreamFilter("DCT", nullptr))->GetColorTransform(), PDFInvalidValue);
    for (int32_t value : {0, 1}) {
        auto parameters = Parameters({{"ColorTransform", value}});
        auto filter = PDFCast<TPDFDCTDecodeFilter>(PDFCreateStreamFilter("DCTDecode", parameters.Get()));
        EXPECT_EQ(filter->GetColorTransform(), value);
    }
    for (int32_t value : {2, -1}) {
        auto parameters = Parameters({{"ColorTransform", value}});
        EXPECT_THROW(PDFCreateStreamFilter("DCTDecode", parameters.Get()), EPDFAbortException);
    }
    // Data that are no JPEG decode to nothing.
    EXPECT_EQ(PDFCreateStreamFilter("DCT", nullptr)->DecodeImageData("\xFF\xD8", 1, 3, 1).Data, "");
}

TEST(CCITTFaxDecodeFilterTest, ReadsParameters)
{
    struct Case {
        const char* Name;
        TPDFPtr<TPDFBase> Parameters;
        TPDFCCITTFaxEncodingScheme Scheme;
        int32_t TwoDimensionalLineCount, Columns, Rows;
        bool BlackIs1, EncodedByteAlign, EndOfBlock;
    };
    // The sign of K picks the scheme. A positive K stores K - 1 two-dimensional lines, so 4 gives
    // 3. Parameters that are not a dictionary count as absent and leave the defaults, among them
    // 1728 columns and EndOfBlock set.
    const std::vector<Case> cases = {
        {"no parameters", nullptr, fesOneDimensional, 0, 1728, 0, false, false, true},
        {"not a dictionary", MakePDF<TPDFInteger>(-1), fesOneDimensional, 0, 1728, 0, false, false, true},
        {"K < 0", Parameters({{"K", -1}, {"Columns", 2480}, {"Rows", 3508}}), fesTwoDimensional, 0, 2480, 3508, false,
         false, true},
        {"K = 0", Parameters({{"K", 0}, {"BlackIs1", 1}, {"EncodedByteAlign", 1}, {"EndOfBlock", 0}}),
         fesOneDimensional, 0, 1728, 0, true, true, false},
        {"K > 0", Parameters({{"K", 4}}), fesMixed, 3, 1728, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto filter = PDFCast<TPDFCCITTFaxDecodeFilter>(PDFCreateStreamFilter("CCF", c.Parameters.Get()));
        // Fatal, because the checks below read through the pointer.
        ASSERT_TRUE(filter);
        EXPECT_EQ(filter->FEncodingScheme, c.Scheme);
        EXPECT_EQ(filter->FTwoDimensionalLineCount, c.TwoDimensionalLineCount);
        EXPECT_EQ(filter->FColumns, c.Columns);
        EXPECT_EQ(filter->FRows, c.Rows);
        EXPECT_EQ(filter->FBlackIs1, c.BlackIs1);
        EXPECT_EQ(filter->FEncodedByteAlign, c.EncodedByteAlign);
        EXPECT_EQ(filter->FEndOfBlock, c.EndOfBlock);
    }
    auto kept = Parameters({{"EndOfLine", 1}, {"DamagedRowsBeforeError", 7}});
    auto filter = PDFCast<TPDFCCITTFaxDecodeFilter>(PDFCreateStreamFilter("CCITTFaxDecode", kept.Get()));
    EXPECT_TRUE(filter->FEndOfLine);
    EXPECT_EQ(filter->FDamagedRowsBeforeError, 7);
}

TEST(JBIG2DecodeFilterTest, ReadsGlobalSegments)
{
    // The global segments are themselves a filtered stream, so the filter has to hold the four
    // decoded bytes and not the hexadecimal text.
    auto globalsDictionary = MakePDF<TPDFDictionary>();
    globalsDictionary->Add("Filter", MakePDF<TPDFName>("ASCIIHexDecode"));
    auto globals = MakePDF<TPDFStream>(globalsDictionary.Get(), "00 01 02 03>");
    globals->PopulateFilters();

    auto parameters = MakePDF<TPDFDictionary>();
    parameters->Add("JBIG2Globals", globals);
    auto filter = PDFCast<TPDFJBIG2DecodeFilter>(PDFCreateStreamFilter("JBIG2Decode", parameters.Get()));
    EXPECT_EQ(filter->GetGlobalSegments(), "\x00\x01\x02\x03"s);

    auto none = PDFCast<TPDFJBIG2DecodeFilter>(PDFCreateStreamFilter("JBIG2Decode", nullptr));
    EXPECT_EQ(none->GetGlobalSegments(), "");

    // Replaces the stream under the same key. An integer cannot supply segments, so creating the
    // filter throws.
    parameters->Add("JBIG2Globals", MakePDF<TPDFInteger>(12));
    EXPECT_THROW(PDFCreateStreamFilter("JBIG2Decode", parameters.Get()), EPDFAbortException);
}

class TFakeJPXFilter : public TPDFJPXDecodeFilter {
public:
    // -1 shows that the decoder has not been called.
    int FReduceLevels = -1;
    std::string FAlpha;

protected:
    bool DecodeJPX(std::string_view data, int reduceLevels, TPDFDecodedBitmap& bitmap) override
    {
        FReduceLevels = reduceLevels;
        // The length of the data chooses the component count: gray has 4 bytes and becomes four
        // grey pixels, rgbrgb has 6 and becomes two colour pixels. The bitmap is one row, so its
        // stride is the whole length.
        const int32_t components = data.size() % 3 == 0 ? 3 : 1;
        bitmap = {std::string(data), data.size(), 1, data.size() / components, components, 1, FAlpha};
        return true;
    }
};

TEST(ImageStreamFilterTest, FaxAndJBIG2DataReachTheirDecoders)
{
    // One Group 4 row of eight white pixels: a single vertical-0 code.
    auto parameters = Parameters({{"K", -1}, {"Columns", 8}, {"Rows", 1}});
    // The top bit of 0x80 is the code, the rest is padding. White is a 1 bit unless BlackIs1 is
    // set, so eight white pixels are the single byte FF.
    EXPECT_EQ(PDFCreateStreamFilter("CCITTFaxDecode", parameters.Get())->Decode("\x80"s), "\xFF"s);
    // Data that decode to no row at all, and JBIG2 data without a page, give nothing.
    EXPECT_EQ(PDFCreateStreamFilter("CCITTFaxDecode", parameters.Get())->Decode("\x00\x00\x00\x00"s), "");
    EXPECT_EQ(PDFCreateStreamFilter("JBIG2Decode", nullptr)->Decode("image data"), "");
}

TEST(ImageStreamFilterTest, JpegTwoThousandDataAreDecodedOnlyAsImages)
{
    auto filter = PDFCreateStreamFilter("JPXDecode", nullptr);
    // Unlike DCTDecode, this filter does not hand its compressed data on: Decode gives nothing
    // even before the data are judged.
    EXPECT_EQ(filter->Decode("image data"), "");
    EXPECT_EQ(filter->DecodeImageData("image data", 4, 1, 4).Data, "");
    // Without a colour space the decoder's component count decides the pixel format.
    auto jpx = MakePDF<TFakeJPXFilter>();
    // A component count of 0 stands for a missing colour space.
    EXPECT_EQ(jpx->DecodeImageData("gray", 4, 0, 1).Format, pfGray8bit);
    auto color = jpx->DecodeImageData("rgbrgb", 2, 0, 1);
    EXPECT_EQ(color.Format, pfArgb24bpp);
    EXPECT_EQ(color.Data, "rgbrgb");
    // An alpha channel travels with the pixels, fitted to the declared size.
    auto withAlpha = MakePDF<TFakeJPXFilter>();
    withAlpha->FAlpha = "\x00\xFF"s;
    auto decoded = withAlpha->DecodeImageData("ab", 2, 1, 1);
    EXPECT_EQ(decoded.Alpha, "\x00\xFF"s);
    EXPECT_EQ(withAlpha->DecodeImageData("abc", 3, 1, 1).Alpha, "") << "an alpha of the wrong size is dropped";
    // An image drawn at a quarter of its size drops two resolution levels.
    jpx->DecodeImageData("gray", 400, 0, 400, {100, 100});
    // 400 / 100 = 4, and each level dropped halves the size, so two levels go.
    EXPECT_EQ(jpx->FReduceLevels, 2);
}

} // namespace
} // namespace quillan
