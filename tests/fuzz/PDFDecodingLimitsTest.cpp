// Crafted inputs at and past each decoding limit, fed through the fuzz targets' entry points:
// each must stop at its limit without allocating what its numbers ask for.

#include "fuzz/PDFFuzzEntryPoints.h"
#include "pdf/base/PDFStreamFilter.h"
#include "pdf/codecs/JPXDecoder.h"
#include "support/PDFAllocationPeak.h"
#include "support/PDFTestFile.h"

#include "support/PDFFilterTesting.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace quillan {
namespace {

using test::TPDFAllocationPeak;
using test::TPDFTestFile;

constexpr size_t MiB = size_t{1} << 20;

std::string Word(uint32_t value)
{
    return {char(value >> 8), char(value)};
}

std::string Long(uint32_t value)
{
    return Word(value >> 16) + Word(value & 0xFFFF);
}

// Deflated chunk repeated to megabytes bytes: a few hundred kilobytes at most.
std::string Bomb(size_t megabytes, char fill = '\0')
{
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    const std::string chunk(MiB, fill);
    std::string packed;
    char buffer[1 << 16];
    for (size_t block = 0; block < megabytes; ++block) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
        stream.avail_in = static_cast<uInt>(chunk.size());
        const int flush = block + 1 == megabytes ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            packed.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return packed;
}

// One page of 200 × 200 points whose contents are the given stream (object 5 unless the
// page names others) with resources.
std::string PageDocument(const std::string& contents, const std::string& resources,
                         const std::vector<std::pair<std::string, std::string>>& streams)
{
    TPDFTestFile file("%PDF-1.7\n");
    file.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources +
                          " /Contents " + contents + " >>");
    int32_t number = 4;
    for (const auto& [dictionary, data] : streams)
        file.AddStream(number++, dictionary, data);
    file.AddXrefTable("/Root 1 0 R");
    return file.Data();
}

// A page drawing a Flate image of the size and colour space over the whole page.
std::string ImageDocument(uint32_t width, uint32_t height, const std::string& colorSpace, const std::string& data)
{
    return PageDocument("5 0 R", "<< /XObject << /Im 4 0 R >> >>",
                        {{"<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                              std::to_string(height) + " /ColorSpace " + colorSpace +
                              " /BitsPerComponent 8 /Filter /FlateDecode >>",
                          data},
                         {"<< >>", "q 200 0 0 200 0 0 cm /Im Do Q"}});
}

// JBIG2 input of the jbig2 target: no global segments, then a page information segment of
// the size and an immediate generic region of its own size over a few bytes of data.
std::string JBIG2Page(uint32_t width, uint32_t height, uint32_t regionWidth, uint32_t regionHeight)
{
    auto segment = [](uint32_t number, uint8_t type, const std::string& data) {
        return Long(number) + char(type) + '\0' + '\1' + Long(uint32_t(data.size())) + data;
    };
    return std::string(2, '\0') +
           segment(0, 48, Long(width) + Long(height) + Long(0) + Long(0) + '\0' + Word(0)) +
           segment(1, 38, Long(regionWidth) + Long(regionHeight) + Long(0) + Long(0) + '\0' + '\1' +
                              std::string("\x02\x00\x00\x00\x00\x00\xff\xac", 8));
}

// A JPEG 2000 codestream of one tile with the size and components, 8-bit, five resolution
// levels, and one empty packet.
std::string JPXCodestream(uint32_t width, uint32_t height, uint32_t components)
{
    auto marker = [](uint8_t code, const std::string& body) {
        return std::string("\xFF", 1) + char(code) + Word(uint32_t(body.size() + 2)) + body;
    };
    std::string siz = Word(0) + Long(width) + Long(height) + Long(0) + Long(0) + Long(width) + Long(height) +
                      Long(0) + Long(0) + Word(components);
    for (uint32_t c = 0; c < components; ++c)
        siz += std::string("\x07\x01\x01", 3);
    std::string qcd{char(2 << 5), char(8 << 3)};
    for (int level = 0; level < 5; ++level)
        qcd += std::string{char(9 << 3), char(9 << 3), char(10 << 3)};
    return std::string("\xFF\x4F", 2) + marker(0x51, siz) +
           marker(0x52, std::string("\0\0", 2) + Word(1) + std::string("\x00\x05\x04\x04\x00\x01", 6)) +
           marker(0x5C, qcd) + std::string("\xFF\x90", 2) + Word(10) + Word(0) + Long(15) + std::string("\0\1", 2) +
           std::string("\xFF\x93\x00\xFF\xD9", 5);
}

// A baseline JPEG whose frame declares the size over the data of a single block.
std::string JPEGFrame(uint16_t width, uint16_t height, int components)
{
    auto marker = [](uint8_t code, const std::string& body) {
        return std::string("\xFF", 1) + char(code) + Word(uint32_t(body.size() + 2)) + body;
    };
    std::string frame = std::string("\x08", 1) + Word(height) + Word(width) + char(components);
    std::string scan(1, char(components));
    for (int c = 0; c < components; ++c) {
        frame += std::string{char(c + 1), 0x11, 0};
        scan += std::string{char(c + 1), 0};
    }
    const std::string table = std::string("\x01", 1) + std::string(15, '\0') + std::string(1, '\0');
    return std::string("\xFF\xD8", 2) + marker(0xDB, std::string(1, '\0') + std::string(64, '\1')) +
           marker(0xC0, frame) + marker(0xC4, std::string(1, '\x00') + table) +
           marker(0xC4, std::string(1, '\x10') + table) + marker(0xDA, scan + std::string("\x00\x3F\x00", 3)) +
           std::string("\x3F\xFF\xD9", 3);
}

struct TLimitCase {
    const char* Name;
    const char* Target;
    std::string (*Input)();
    // The most memory the input may take at once.
    size_t MaxPeak;
    // The decoders' output cap for the case, lowered from the product's so that a bomb is cut
    // without a quarter of a gigabyte decoded; 0 keeps the product's.
    size_t OutputCap = 0;
};

constexpr size_t BombCap = 16 * MiB;

const TLimitCase LimitCases[] = {
    // 20 MiB of zeros: the filter keeps the first BombCap bytes (its output grows by doubling,
    // so the old buffer and the new one meet once), with a little for the entry point's own.
    {"FlateBombStopsAtTheOutputCap", "flate", [] { return Bomb(20); }, 2 * BombCap + 4 * MiB, BombCap},
    // One 8 MiB bomb named sixteen times by a page's contents: the page holds its streams
    // together to the same cap (the decoded parts and the joined whole meet once).
    {"PageContentsNamingABombManyTimes", "document",
     [] {
         std::string contents = "[";
         for (int i = 0; i < 16; ++i)
             contents += "4 0 R ";
         return PageDocument(contents + "]", "<< >>", {{"<< /Filter /FlateDecode >>", Bomb(8, ' ')}});
     },
     BombCap * 5 / 2, BombCap},
    // Sizes whose product overflows 32 bits, and one just past the pixel limit, over a
    // kilobyte of data.
    {"ImageOfAbsurdSize", "document",
     [] { return ImageDocument(100000, 100000, "/DeviceGray", Bomb(1)); }, 32 * MiB},
    {"ImagePastThePixelLimit", "document",
     [] { return ImageDocument(12000, 12000, "/DeviceGray", Bomb(1)); }, 32 * MiB},
    // Within the limit, but the data hold a fraction of the samples: nothing is reserved
    // for the 100 MB the declared size asks for.
    {"ImageWithFarTooLittleData", "document",
     [] { return ImageDocument(10000, 10000, "/DeviceGray", Bomb(1)); }, 32 * MiB},
    // One row of 100 million CMYK pixels drawn small: reducing rows as they come must not
    // make its 400 MB row buffer for the declared width.
    {"ImageOfOneAbsurdlyWideRow", "document",
     [] { return ImageDocument(100000000, 1, "/DeviceCMYK", Bomb(1)); }, 32 * MiB},
    {"JBIG2PageOfAbsurdSize", "jbig2", [] { return JBIG2Page(0x7FFFFFFF, 0x7FFFFFFF, 8, 8); }, 32 * MiB},
    {"JBIG2PageOfUnknownHeightAndAbsurdRegion", "jbig2",
     [] { return JBIG2Page(60000, 0xFFFFFFFF, 60000, 60000); }, 32 * MiB},
    {"JPEG2000PastTheSampleLimit", "jpx", [] { return JPXCodestream(65536, 65536, 1); }, 32 * MiB},
    {"JPEGPastThePixelLimit", "dct", [] { return JPEGFrame(65000, 65000, 1); }, 32 * MiB},
    // Five parameter bytes: predictor 10 + 2, 39 colours of 16 bits, 65535 columns.
    {"PredictorRowPastTheRowLimit", "predictor",
     [] { return std::string("\x02\x27\x04\xFF\xFF", 5) + std::string(100, '\0'); }, 8 * MiB},
};

class PDFDecodingLimitsTest : public testing::TestWithParam<TLimitCase> {};

TEST_P(PDFDecodingLimitsTest, StopsAtTheLimitWithoutABigAllocation)
{
    const TLimitCase& limit = GetParam();
    const TPDFFuzzEntryPoint* entry = PDFFindFuzzEntryPoint(limit.Target);
    ASSERT_NE(entry, nullptr);
    const std::string input = limit.Input();
    const test::TFilterOutputCap cap(limit.OutputCap ? limit.OutputCap : PDFGetMaxFilterOutput());
    size_t peak = 0;
    {
        TPDFAllocationPeak measured;
        entry->Run(input);
        peak = measured.Get();
    }
    if (!TPDFAllocationPeak::Available())
        GTEST_SKIP() << "allocations are measured in sanitizer builds only";
    EXPECT_LE(peak, limit.MaxPeak) << "peak " << peak / MiB << " MiB";
}

INSTANTIATE_TEST_SUITE_P(Limits, PDFDecodingLimitsTest, testing::ValuesIn(LimitCases),
                         [](const testing::TestParamInfo<TLimitCase>& info) { return info.param.Name; });

TEST(JPXDecodingLimits, ImagesPastTheSampleLimitAreDecodedAtALowerLevel)
{
    // A few bytes can declare an image whose decoding would hold gigabytes: it comes out at the
    // first resolution level within the limit, and the levels it was reduced by are said.
    const std::string codestream = JPXCodestream(1024, 1000, 1);
    for (const auto& [limit, side, levels] : std::vector<std::tuple<uint64_t, int, int>>{
             {uint64_t(1) << 20, 1024, 0}, {uint64_t(1) << 16, 256, 2}, {4000, 32, 5}}) {
        SCOPED_TRACE(limit);
        const TJPXImage image = TJPXDecoder::Decode(codestream, 0, limit);
        EXPECT_EQ(image.Width, side);
        EXPECT_EQ(image.ReducedLevels, levels);
    }
    // Five levels down it is still 32 x 32: a limit below that is refused.
    EXPECT_THROW(TJPXDecoder::Decode(codestream, 0, 1000), EJPXException);
}

} // namespace
} // namespace quillan
