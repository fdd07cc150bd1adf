/*
 * Checks the JBIG2 decoder on tiny streams assembled byte by byte from segment helpers, and on
 * conformance streams that qpdf pulls out of PDF files. The hand-made cases go through
 * TJBIG2Image::Decode, which returns packed rows with white as 1, or an empty string when no page
 * could be made. The corpus tests also use TJBIG2Document::DecodePage, which throws
 * ECodecException where Decode returns nothing and reports damage met after the page exists
 * through GetDamaged. Both corpus tests share a fixture that skips them when the corpus or a tool
 * is absent.
 */
#include "pdf/codecs/JBIG2Document.h"

#include <gtest/gtest.h>

#include "pdf/codecs/CodecException.h"
#include "CodecTestSupport.h"

namespace quillan {
namespace {

using codectest::Bits;

// The high byte comes first, so 8 becomes 00 00 00 08. Building the string from a list of four
// chars keeps the zero bytes.
std::string Be32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// Puts a segment header in front of the data; without referred segments the header takes 11 bytes.
// The length field counts the data alone, not the header.
std::string Segment(uint32_t number, uint8_t type, const std::vector<uint8_t>& referred, const std::string& data)
{
    std::string out = Be32(number);
    out += char(type);
    // The count of referred segments sits in the top three bits, and this short form holds at most
    // 4 of them. One byte for each referred number is right only while the segment's own number is
    // at most 256.
    out += char(referred.size() << 5);
    for (uint8_t r : referred)
        out += char(r);
    out += char(1);
    out += Be32(uint32_t(data.size()));
    return out + data;
}

// The data take 19 bytes: four 32-bit fields, the last two being the resolutions left at 0, then
// the flags and two bytes of striping information. Flag 0x04 makes the page start black.
std::string PageInfo(uint32_t width, uint32_t height, uint8_t flags = 0)
{
    return Be32(width) + Be32(height) + Be32(0) + Be32(0) + char(flags) + std::string(2, '\0');
}

// The position is unsigned here, so a region that starts left of the page is given in two's
// complement, as uint32_t(-4) for four columns.
std::string RegionInfo(uint32_t width, uint32_t height, uint32_t x, uint32_t y, uint8_t op)
{
    return Be32(width) + Be32(height) + Be32(x) + Be32(y) + char(op);
}

// MMR generic regions of one line of 8 pixels: horizontal mode with white 0 and black 8,
// or a single vertical-0 code (white, as the line above the first is white).
const std::string BlackLine = Bits("001 00110101 000101");
const std::string WhiteLine = Bits("1");

std::string MMRRegion(uint32_t number, uint32_t x, uint8_t op, const std::string& line)
{
    // Type 38 is an immediate generic region. The 0x01 after the region information selects MMR
    // coding, so no adaptive pixel positions come before the coded line.
    return Segment(number, 38, {}, RegionInfo(8, 1, x, 0, op) + char(0x01) + line);
}

TEST(JBIG2DocumentTest, HandMadeStreams)
{
    struct TCase {
        const char* FName;
        // Both strings may hold zero bytes. A literal containing one needs an explicit length, as
        // it would otherwise end at the first zero.
        std::string FData;
        std::string FExpected;
    };
    // The region at -4 shows its last four columns in page columns 0 to 3, so the row is 0000
    // 1111, or 0x0F. On the striped page the end-of-stripe segment names row 2 as the last, which
    // makes the unknown height 3 and leaves rows 1 and 2 white. The region of unknown length ends
    // with two zero bytes and a row count of 1, which stands in for the height 0xFFFFFFFF.
    const TCase cases[] = {
        {"page information alone", Segment(0, 48, {}, PageInfo(8, 1)), "\xFF"},
        {"black generic region", Segment(0, 48, {}, PageInfo(8, 1)) + MMRRegion(1, 0, 0, BlackLine),
         std::string(1, '\x00')},
        {"two regions one after the other", Segment(0, 48, {}, PageInfo(16, 1)) + MMRRegion(1, 0, 0, BlackLine) +
                                                MMRRegion(2, 8, 0, BlackLine),
         std::string(2, '\x00')},
        {"end of file ends the reading", Segment(0, 48, {}, PageInfo(8, 1)) + Segment(1, 51, {}, "") +
                                             MMRRegion(2, 0, 0, BlackLine),
         "\xFF"},
        {"default pixel and replace", Segment(0, 48, {}, PageInfo(16, 1, 0x04)) + MMRRegion(1, 8, 4, WhiteLine),
         std::string("\x00\xFF", 2)},
        {"region partly left of the page", Segment(0, 48, {}, PageInfo(8, 1)) + MMRRegion(1, uint32_t(-4), 0, BlackLine),
         "\x0F"},
        {"text region without symbols",
         Segment(0, 48, {}, PageInfo(8, 1)) +
             Segment(1, 6, {}, RegionInfo(8, 1, 0, 0, 0) + std::string(2, '\0') + Be32(3) + "\x12\x34\x56"),
         "\xFF"},
        {"striped page of unknown height",
         Segment(0, 48, {}, PageInfo(8, 0xFFFFFFFF)) + MMRRegion(1, 0, 0, BlackLine) + Segment(2, 50, {}, Be32(2)),
         std::string("\x00\xFF\xFF", 3)},
        {"generic region of unknown length",
         Segment(0, 48, {}, PageInfo(8, 1)) +
             Be32(1) + std::string("\x26\x00\x01", 3) + Be32(0xFFFFFFFF) + RegionInfo(8, 0xFFFFFFFF, 0, 0, 0) + "\x01" + BlackLine +
             std::string("\x00\x00", 2) + Be32(1) + Segment(2, 49, {}, ""),
         std::string(1, '\x00')},
    };
    for (const TCase& test : cases)
        EXPECT_EQ(TJBIG2Image::Decode(test.FData, ""), test.FExpected) << test.FName;
}

TEST(JBIG2DocumentTest, PageSegmentMayReuseAGlobalSegmentNumber)
{
    // A global table segment numbered 1 and a page region numbered 1 as well.
    const std::string table = std::string(1, '\x02') + Be32(0) + Be32(2) + Bits("1 0000 1 0000 1 1");
    const std::string globals = Segment(1, 53, {}, table);
    // The region's number is already taken by the global table. The black byte expected below
    // shows that it is drawn all the same; a page left blank would give 0xFF.
    const std::string page = Segment(0, 48, {}, PageInfo(8, 1)) + MMRRegion(1, 0, 0, BlackLine);
    EXPECT_EQ(TJBIG2Image::Decode(page, globals), std::string(1, '\x00'));
}

TEST(JBIG2DocumentTest, BadStreams)
{
    struct TCase {
        const char* FName;
        std::string FData;
        std::string FExpected;
    };
    // What comes out depends on whether the page was made before the damage. Cut to 20 bytes, the
    // page information keeps its 11-byte header but only 9 of its 19 data bytes, so the result is
    // empty. From the oversized region on, the page exists and the broken segment leaves it as it
    // was: 0x00 after the black line, 0xFF where nothing had been drawn.
    const TCase cases[] = {
        {"no page information", MMRRegion(1, 0, 0, BlackLine), ""},
        {"page too large", Segment(0, 48, {}, PageInfo(100000, 100000)), ""},
        {"page information cut off", Segment(0, 48, {}, PageInfo(8, 1)).substr(0, 20), ""},
        // Damage after the page exists keeps what was drawn before it.
        {"region too large", Segment(0, 48, {}, PageInfo(8, 1)) + MMRRegion(1, 0, 0, BlackLine) +
                                 Segment(2, 38, {}, RegionInfo(0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 0) + '\0' + "\x01\x02"),
         std::string(1, '\x00')},
        {"symbol dictionary with absurd counts",
         Segment(0, 48, {}, PageInfo(8, 1)) +
             Segment(1, 0, {}, std::string(2, '\0') + std::string("\x03\xFF\xFD\xFF\xE2\xFE\xFE\x02", 8) +
                                   Be32(0xFFFFFFFF) + Be32(0xFFFFFFFF) + "\x00\x01"),
         "\xFF"},
        {"height classes that never end",
         Segment(0, 48, {}, PageInfo(8, 1)) +
             Segment(1, 0, {}, std::string(2, '\0') + std::string("\x03\xFF\xFD\xFF\xE2\xFE\xFE\x02", 8) + Be32(1) +
                                   Be32(1000000) + std::string(16, '\0')),
         "\xFF"},
        {"halftone region without patterns",
         Segment(0, 48, {}, PageInfo(8, 1)) + Segment(1, 22, {}, RegionInfo(8, 1, 0, 0, 0) + std::string(21, '\0')),
         "\xFF"},
    };
    for (const TCase& test : cases)
        EXPECT_EQ(TJBIG2Image::Decode(test.FData, ""), test.FExpected) << test.FName;

    // Decode turns a missing page into an empty string, so the exception itself can only be seen
    // through DecodePage.
    TJBIG2Document document;
    EXPECT_THROW(document.DecodePage("", ""), ECodecException);
}

// The JBIG2 conformance files of the shared corpus code one and the same picture with
// different parts of the standard (generic regions with custom adaptive pixels and typical
// prediction, refinement, text and symbol regions with arithmetic and Huffman coding,
// halftones, stripes, global segments).
struct TCorpusFile {
    const char* FName;
    int FObject;
    // Object number of the stream with the global segments, or 0 when the file has none.
    int FGlobals;
};

const TCorpusFile CorpusFiles[] = {
    {"bitmap-composite-and-xnor-text.pdf", 5, 0},
    {"bitmap-composite-or-xor-replace-halftone.pdf", 5, 0},
    {"bitmap-composite-or-xor-replace-refine.pdf", 5, 0},
    {"bitmap-customat-tpgdon.pdf", 5, 0},
    {"bitmap-halftone-10bpp.pdf", 5, 0},
    {"bitmap-p32-eof.pdf", 6, 3},
    {"bitmap-refine-lossless.pdf", 5, 0},
    {"bitmap-refine-refine.pdf", 5, 0},
    {"bitmap-stripe-last-implicit.pdf", 5, 0},
    {"bitmap-stripe.pdf", 5, 0},
    {"bitmap-symbol-symhuffrefine-textrefine.pdf", 5, 0},
    {"bitmap-symbol-symhuffrefineseveral.pdf", 5, 0},
    {"bitmap-symbol-symhuffuncompressed-texthuff.pdf", 5, 0},
    {"bitmap-symbol-textbottomlefttranspose.pdf", 5, 0},
    {"bitmap-symbol-textrefine.pdf", 5, 0},
    {"bitmap-symbol-texttranspose.pdf", 5, 0},
    {"bitmap-trailing-7fff-stripped-harder-refine.pdf", 5, 0},
};

const std::filesystem::path CorpusFolder = codectest::CorpusFolder() / "pdfjs";

// Has qpdf write the stream of one object as stored, with its filters not undone, and reads it
// back. Each call overwrites the same stream.bin, so the bytes must be read before the next call.
// A nonzero exit status gives no value, and qpdf returns one for mere warnings too.
std::optional<std::string> RawStream(const codectest::TTempFolder& folder, const char* file, int object)
{
    const auto output = folder.GetPath() / "stream.bin";
    const std::string command = "qpdf --show-object=" + std::to_string(object) + " --raw-stream-data " +
                                codectest::Quote(CorpusFolder / file) + " > " + codectest::Quote(output) +
                                " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    return codectest::ReadFileBytes(output);
}

class JBIG2CorpusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(CorpusFolder))
            GTEST_SKIP() << "the shared corpus is absent";
        if (!codectest::HaveTool("qpdf") || !codectest::HaveTool("jbig2dec"))
            GTEST_SKIP() << "qpdf or jbig2dec is not installed";
        ASSERT_FALSE(FFolder.GetPath().empty());
    }

    // The picture as jbig2dec decodes the conformance file it handles plainly.
    std::optional<codectest::TBilevelPicture> ReferencePicture()
    {
        const auto stream = RawStream(FFolder, "bitmap-customat-tpgdon.pdf", 5);
        if (!stream)
            return std::nullopt;
        const auto input = FFolder.GetPath() / "reference.jb2";
        const auto output = FFolder.GetPath() / "reference.pbm";
        codectest::WriteFileBytes(input, *stream);
        // Streams inside PDF files lack the JBIG2 file header, and -e tells jbig2dec to expect
        // that.
        const std::string command = "jbig2dec -e -t pbm -o " + codectest::Quote(output) + " " +
                                    codectest::Quote(input) + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return std::nullopt;
        return codectest::ReadPBM(codectest::ReadFileBytes(output));
    }

    // GoogleTest makes a new fixture object for each test, so the two tests do not share a folder.
    codectest::TTempFolder FFolder;
};

TEST_F(JBIG2CorpusTest, ConformanceFilesDecodeToTheReferencePicture)
{
    const auto reference = ReferencePicture();
    ASSERT_TRUE(reference.has_value());
    for (const TCorpusFile& file : CorpusFiles) {
        const auto page = RawStream(FFolder, file.FName, file.FObject);
        ASSERT_TRUE(page.has_value()) << file.FName;
        std::string globals;
        if (file.FGlobals != 0) {
            const auto stream = RawStream(FFolder, file.FName, file.FGlobals);
            ASSERT_TRUE(stream.has_value()) << file.FName;
            globals = *stream;
        }
        TJBIG2Document document;
        const TJBIG2Image image = document.DecodePage(*page, globals);
        // DecodePage can return a page although a later segment failed, so the flag is checked as
        // well as the picture.
        EXPECT_FALSE(document.GetDamaged()) << file.FName << ": " << document.GetErrorMessage();
        ASSERT_EQ(image.GetWidth(), reference->FWidth) << file.FName;
        ASSERT_EQ(image.GetHeight(), reference->FHeight) << file.FName;
        // The image data have black as 1, unlike the string from Decode, and are compared without
        // inverting them.
        EXPECT_EQ(reference->Masked(std::string(image.GetData().begin(), image.GetData().end())),
                  reference->Masked(std::string(reference->FRows.begin(), reference->FRows.end())))
            << file.FName;
    }
}

TEST_F(JBIG2CorpusTest, TruncatedAndCorruptStreamsNeverCrash)
{
    // The fixed seed makes the damage repeatable. The state runs on from file to file, so adding
    // or moving a corpus entry changes the damage done to those after it.
    uint32_t state = 2024;
    for (const TCorpusFile& file : CorpusFiles) {
        const auto page = RawStream(FFolder, file.FName, file.FObject);
        ASSERT_TRUE(page.has_value()) << file.FName;
        // Five bytes end inside the first segment header, and the last cut takes off only the
        // final three bytes. A page that survives must have its full size of 50 bytes by 400 rows,
        // however little of it was drawn.
        for (size_t cut : {size_t(5), page->size() / 4, page->size() / 2, page->size() - 3}) {
            const std::string result = TJBIG2Image::Decode(page->substr(0, cut), "");
            EXPECT_TRUE(result.empty() || result.size() == 50u * 400u) << file.FName << " cut at " << cut;
        }
        for (int round = 0; round < 12; ++round) {
            std::string damaged = *page;
            // Rounds flip one, two or three bits in turn.
            for (int flip = 0; flip < 1 + round % 3; ++flip) {
                state = state * 1664525u + 1013904223u;
                // Bits 8 and up of the state choose the byte and bits 4 to 6 the bit within it.
                // The lowest bits are left out because they repeat soonest in this kind of
                // generator.
                damaged[(state >> 8) % damaged.size()] ^= char(1 << ((state >> 4) % 8));
            }
            const std::string result = TJBIG2Image::Decode(damaged, "");
            // The page information may be damaged too, so any size can come out; the
            // data must match the size the page announces.
            TJBIG2Document document;
            try {
                const TJBIG2Image image = document.DecodePage(damaged, "");
                EXPECT_EQ(result.size(), image.GetData().size()) << file.FName;
            } catch (const ECodecException&) {
                EXPECT_TRUE(result.empty()) << file.FName;
            }
        }
    }
}

} // namespace
} // namespace quillan
