/*
 * Checks Flate and LZW decoding, and the predictors applied after them, on intact, damaged,
 * oversized and hand-made input. The cases build their compressed bytes in memory, with zlib, a
 * small LZW encoder or packed codes, then decode them by filter name and compare the result with
 * the known plain data. Tables of cases drive much of it, with SCOPED_TRACE naming the case that
 * failed. The bomb tests lower the output cap first and then expect output of exactly that size,
 * and the sink tests drive DecodeTo directly to see output handed over in pieces.
 */
#include "pdf/base/PDFBase.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/base/PDFLZWStreamFilter.h"
#include "pdf/base/PDFStreamFilter.h"
#include "support/PDFFilterTesting.h"
#include "support/PDFTestFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quillan {
namespace {

using namespace std::string_literals;

using test::Decode;
using test::Parameters;
using test::TFilterOutputCap;

// Text-like data with enough variety to fill an LZW table past several code widths.
std::string SampleText(size_t size)
{
    // The list has to hold sixteen entries, because the index below is taken modulo 16.
    static const char* const words[] = {"stream", "endobj", "obj", "Filter", "FlateDecode", "Length",
                                        "/Type", "/Page", "BT", "ET", "Tf", "Tj", "0.5", "12", "re", "f"};
    std::string text;
    // The fixed seed and the wrapping 32-bit arithmetic give the same text on each run, so a
    // failure can be repeated. Words are picked from the upper bits because the low bits of such a
    // generator repeat after short periods.
    uint32_t seed = 12345;
    while (text.size() < size) {
        seed = seed * 1103515245 + 12345;
        text += words[(seed >> 16) % 16];
        text += (seed >> 8) % 5 == 0 ? '\n' : ' ';
    }
    // The loop overshoots by up to a word and its separator, so the text is trimmed to the exact
    // size that the length checks rely on.
    text.resize(size);
    return text;
}

// ---- Flate

TEST(FlateStreamFilterTest, KeepsTheIntactPrefixOfDamagedStreams)
{
    const std::string original = SampleText(200000);
    const std::string compressed = test::Deflate(original);
    std::string corrupted = compressed;
    // Inverting 64 bytes from the middle leaves the zlib header and the first half readable, so a
    // sizeable prefix can still be inflated before the damage.
    for (size_t i = compressed.size() / 2; i < compressed.size() / 2 + 64; ++i)
        corrupted[i] = static_cast<char>(~corrupted[i]);

    struct Case {
        const char* Name;
        std::string Input;
        // Besides being the lower bound on the output, this is the length compared with the
        // original when WholeOutputIsIntact is false.
        size_t MinimumLength;
        size_t MaximumLength;
        // Bytes inflated between damage and its detection need not match the original.
        bool WholeOutputIsIntact = true;
    };
    const std::vector<Case> cases = {
        {"whole", compressed, original.size(), original.size()},
        {"truncated", compressed.substr(0, compressed.size() / 2), original.size() / 4, original.size() - 1},
        {"corrupted", corrupted, original.size() / 4, original.size(), false},
        {"trailing bytes after the stream", compressed + "\r\nendstream", original.size(), original.size()},
        {"not zlib data", "this is not deflate data", 0, 0},
        {"empty", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string decoded = Decode("FlateDecode", c.Input);
        EXPECT_GE(decoded.size(), c.MinimumLength);
        EXPECT_LE(decoded.size(), c.MaximumLength);
        // The corrupted case compares just the first 50000 of 200000 bytes, since wrong bytes may
        // follow them. The other cases must match over whatever length came out, and for the two
        // that yield nothing this compares empty strings.
        const size_t checked = c.WholeOutputIsIntact ? decoded.size() : c.MinimumLength;
        EXPECT_EQ(decoded.substr(0, checked), original.substr(0, checked));
    }
}

TEST(FlateStreamFilterTest, StopsABombAtTheOutputCap)
{
    const TFilterOutputCap cap(16 << 20);
    // 20 MiB of zeros deflate to a few kilobytes.
    z_stream stream{};
    ASSERT_EQ(deflateInit(&stream, Z_BEST_SPEED), Z_OK);
    const std::string zeros(1 << 20, '\0');
    std::string bomb;
    char buffer[1 << 16];
    for (int block = 0; block < 20; ++block) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(zeros.size());
        // Z_FINISH belongs to the last block alone: given earlier it would end the stream before
        // the remaining zeros were fed in.
        const int flush = block == 19 ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled buffer may mean that deflate still holds output, so it is called
        // again until it leaves room. Only then may next_in move on to the next block.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            bomb.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);

    const std::string decoded = Decode("FlateDecode", bomb);
    // The 20 MiB of input must come out as exactly 16 MiB: a shorter result would mean that data
    // within the cap were dropped.
    ASSERT_EQ(decoded.size(), PDFGetMaxFilterOutput());
    EXPECT_EQ(decoded.find_first_not_of('\0'), std::string::npos);
}

// ---- LZW

// A plain LZW encoder: codes of 9 to 12 bits, most significant bit first, the width
// following the decoder's table as told by earlyChange, no clear codes.
std::string LZWEncode(std::string_view data, bool earlyChange)
{
    std::string out;
    uint32_t bits = 0;
    int bitCount = 0;
    unsigned width = 9;
    unsigned decoderTable = 258; // the decoder's next free index after the codes written
    size_t codesWritten = 0;
    auto put = [&](unsigned code) {
        // Bits already written stay above bitCount and are dropped by the cast to char or shifted
        // out. At most 7 pending bits plus a 12-bit code are live, which fits in 32.
        bits = (bits << width) | code;
        bitCount += static_cast<int>(width);
        while (bitCount >= 8) {
            out.push_back(static_cast<char>(bits >> (bitCount - 8)));
            bitCount -= 8;
        }
        // The decoder adds an entry for every code but the first.
        if (codesWritten++ > 0 && decoderTable < 4096)
            ++decoderTable;
        // After n codes decoderTable is 257 + n. With early change it reaches 511 after 254 codes,
        // so the 255th is the first of ten bits; without it the table must reach 512, one code
        // later. Width stays at 12 once the table is full.
        while (width < 12 && decoderTable + (earlyChange ? 1 : 0) >= (1u << width))
            ++width;
    };

    // Maps a known sequence's code plus one more byte to the code of the longer sequence. This
    // table runs one entry ahead of the decoder's, which is why the width follows decoderTable and
    // not next.
    std::map<std::pair<int, uint8_t>, unsigned> table;
    unsigned next = 258;
    int current = -1;
    for (char c : data) {
        const auto byte = static_cast<uint8_t>(c);
        if (current < 0) {
            current = byte;
            continue;
        }
        auto found = table.find({current, byte});
        if (found != table.end()) {
            current = static_cast<int>(found->second);
            continue;
        }
        // The longest known sequence ends here: its code goes out, the extended sequence gets a
        // number, and matching restarts at the unmatched byte. For "aaaa" this writes 97, adds 258
        // for "aa", writes 258, adds 259, and the final 97 is written after the loop.
        put(static_cast<unsigned>(current));
        if (next < 4096)
            table[{current, byte}] = next++;
        current = byte;
    }
    // Empty data leaves current at -1, so the end code 257 is then the only code written.
    if (current >= 0)
        put(static_cast<unsigned>(current));
    put(257);
    // The last partial byte is filled with zero bits on the right, as codes are packed from the
    // high bit down.
    if (bitCount > 0)
        out.push_back(static_cast<char>(bits << (8 - bitCount)));
    return out;
}

TEST(LZWStreamFilterTest, EarlyChangeDecidesWhenCodesWiden)
{
    // Enough data to fill the whole table: widths 9, 10, 11 and 12 all occur.
    const std::string original = SampleText(60000);
    const std::string late = LZWEncode(original, false);
    const std::string early = LZWEncode(original, true);
    ASSERT_NE(late, early);

    struct Case {
        const char* Name;
        // A reference, so a case must name a string that outlives the vector, as late and early
        // do.
        const std::string& Input;
        TPDFPtr<TPDFDictionary> Parameters;
        bool Matches;
    };
    const std::vector<Case> cases = {
        {"EarlyChange 0", late, Parameters({{"EarlyChange", 0}}), true},
        {"EarlyChange 0 read one code early", late, nullptr, false},
        {"default", early, nullptr, true},
        {"EarlyChange 1", early, Parameters({{"EarlyChange", 1}}), true},
        {"any non-zero value is true", early, Parameters({{"EarlyChange", 5}}), true},
        {"early data read one code late", early, Parameters({{"EarlyChange", 0}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string decoded = Decode("LZWDecode", c.Input, c.Parameters.Get());
        if (c.Matches) {
            EXPECT_EQ(decoded, original);
        } else {
            EXPECT_NE(decoded, original);
            // Up to the first widening both readings agree.
            EXPECT_EQ(decoded.substr(0, 200), original.substr(0, 200));
        }
    }
}

// Codes written at fixed widths, for hand-made streams.
std::string PackCodes(const std::vector<std::pair<unsigned, unsigned>>& codes)
{
    std::string out;
    uint64_t bits = 0;
    unsigned count = 0;
    for (auto [code, width] : codes) {
        // The caller chooses each width, so no table is tracked. For example 'a' and 257 at nine
        // bits give 001100001 100000001, written as the bytes 30 C0 40 with the tail padded by
        // zeros.
        bits = (bits << width) | code;
        count += width;
        while (count >= 8) {
            out.push_back(static_cast<char>(bits >> (count - 8)));
            count -= 8;
        }
    }
    if (count > 0)
        out.push_back(static_cast<char>(bits << (8 - count)));
    return out;
}

TEST(LZWStreamFilterTest, DecodesSpecialCodes)
{
    struct Case {
        const char* Name;
        std::string Input;
        std::string Expected;
    };
    // A code the table lacks stands for the previous sequence plus its own first byte: after 'a',
    // 258 gives "aa" and 259 "aaa", six letters in all. After 'x' and 'y', 400 likewise gives
    // "yy". Clearing frees 258 to be defined anew, as "cc" in the second case.
    const std::vector<Case> cases = {
        {"a code not yet in the table", PackCodes({{'a', 9}, {258, 9}, {259, 9}, {257, 9}}), "aaaaaa"},
        {"clear table", PackCodes({{'a', 9}, {'b', 9}, {256, 9}, {'c', 9}, {258, 9}, {257, 9}}), "abccc"},
        {"a first code beyond the table ends decoding", PackCodes({{300, 9}, {'a', 9}}), ""},
        {"a code far beyond the table repeats the previous sequence", PackCodes({{'x', 9}, {'y', 9}, {400, 9}}),
         "xyyy"},
        {"data ending without the end code", PackCodes({{'a', 9}, {'b', 9}}), "ab"},
        {"bytes after the end code are ignored", PackCodes({{'a', 9}, {257, 9}, {'b', 9}}), "a"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Decode("LZWDecode", c.Input), c.Expected);
    }
}

TEST(LZWStreamFilterTest, StopsABombAtTheOutputCap)
{
    const TFilterOutputCap cap(16 << 20);
    // Each code from 258 on repeats the previous sequence plus one byte, filling the table
    // with ever longer runs of 'a'; the longest entry is then repeated.
    std::vector<std::pair<unsigned, unsigned>> codes = {{'a', 9}};
    unsigned width = 9;
    for (unsigned code = 258; code < 4096; ++code) {
        codes.push_back({code, width});
        // Widens as the default early change demands: 510 is the last nine-bit code and 511 is
        // written with ten.
        if (code + 2 >= (1u << width) && width < 12)
            ++width;
    }
    // Code 4095 stands for 3839 bytes. Filling the table yields 7370880 bytes and the 5000 repeats
    // 19195000 more, well past the cap of 16777216.
    codes.insert(codes.end(), 5000, {4095, 12});
    const std::string decoded = Decode("LZW", PackCodes(codes));
    ASSERT_EQ(decoded.size(), PDFGetMaxFilterOutput());
    EXPECT_EQ(decoded.find_first_not_of('a'), std::string::npos);
}

// ---- Predictors

TEST(PredictableStreamFilterTest, UndoesPredictors)
{
    struct Case {
        const char* Name;
        // Typed as the base class because one case passes an array where a dictionary is expected.
        TPDFPtr<TPDFBase> Parameters;
        std::string Predicted;
        std::string Expected;
    };
    // Sums wrap within a component: in the first case 05 above plus FF gives 04, and with 4-bit
    // components 3 plus F gives 2. Rows are rounded up to whole bytes, so nine 1-bit columns take
    // two bytes, plus the filter byte for predictors from 10 up.
    const std::vector<Case> cases = {
        {"Predictor 12, Up", Parameters({{"Predictor", 12}, {"Columns", 5}}),
         "\x02\x01\x02\x03\x04\x05\x02\x01\x01\x01\x01\xFF"s, "\x01\x02\x03\x04\x05\x02\x03\x04\x05\x04"s},
        {"Predictor 15, Sub, Average and Paeth", Parameters({{"Predictor", 15}, {"Columns", 3}}),
         "\x01\x0A\x05\xFA" "\x03\x01\x02\x03" "\x04\x01\x01\x01" "\x04\xFB\x00\x00"s,
         "\x0A\x0F\x09" "\x06\x0C\x0D" "\x07\x0D\x0E" "\x02\x07\x07"s},
        {"Predictor 10, Sub over two-byte pixels", Parameters({{"Predictor", 10}, {"Columns", 2}, {"Colors", 2}}),
         "\x01\x01\x02\x03\x04"s, "\x01\x02\x04\x06"s},
        {"Predictor 14, 16-bit pixels", Parameters({{"Predictor", 14}, {"Columns", 2}, {"BitsPerComponent", 16}}),
         "\x01\x01\x02\x03\x04"s, "\x01\x02\x04\x06"s},
        {"Predictor 11 decodes by the row's filter byte", Parameters({{"Predictor", 11}, {"Columns", 3}}),
         "\x01\x01\x01\x01"s, "\x01\x02\x03"s},
        {"Predictor 13 decodes by the row's filter byte", Parameters({{"Predictor", 13}, {"Columns", 3}}),
         "\x00\x01\x01\x01\x02\x01\x01\x01"s, "\x01\x01\x01\x02\x02\x02"s},
        {"other predictors drop the filter byte", Parameters({{"Predictor", 3}, {"Columns", 3}}),
         "\x01\x01\x01\x01"s, "\x01\x01\x01"s},
        {"unknown row filters copy the row", Parameters({{"Predictor", 15}, {"Columns", 2}}),
         "\x07\x05\x06"s, "\x05\x06"s},
        {"a short last row leaves zeros", Parameters({{"Predictor", 12}, {"Columns", 3}}),
         "\x02\x01\x02\x03\x02\x05"s, "\x01\x02\x03\x06\x00\x00"s},
        {"sub-byte components: a row is whole bytes", Parameters({{"Predictor", 10}, {"Columns", 9}, {"BitsPerComponent", 1}}),
         "\x01\x80\x01\x02\x00\x00"s, "\x80\x81\x80\x81"s},
        {"TIFF, 8 bits", Parameters({{"Predictor", 2}, {"Columns", 2}, {"Colors", 3}}),
         "\x0A\x14\x1E\x01\x02\x03\x05\x05\x05\xFA\x0A\x00"s, "\x0A\x14\x1E\x0B\x16\x21\x05\x05\x05\xFF\x0F\x05"s},
        {"TIFF, 16 bits carry into the high byte", Parameters({{"Predictor", 2}, {"Columns", 2}, {"BitsPerComponent", 16}}),
         "\x00\xFF\x00\x01"s, "\x00\xFF\x01\x00"s},
        {"TIFF, 4 bits wrap within the component", Parameters({{"Predictor", 2}, {"Columns", 4}, {"BitsPerComponent", 4}}),
         "\x11\x1F"s, "\x12\x32"s},
        {"TIFF, 1 bit rows start on bytes", Parameters({{"Predictor", 2}, {"Columns", 10}, {"BitsPerComponent", 1}}),
         "\x80\x7F\x40\x00"s, "\xFF\xBF\x7F\xC0"s},
        {"no prediction", Parameters({{"Predictor", 1}, {"Columns", 3}}), "\x02\x01\x02"s, "\x02\x01\x02"s},
        {"parameters that are not a dictionary", MakePDF<TPDFArray>(), "\x02\x01\x02"s, "\x02\x01\x02"s},
        {"unsupported bits per component", Parameters({{"Predictor", 12}, {"BitsPerComponent", 3}}), "\x02\x01\x02"s, ""},
        {"unsupported bits without prediction", Parameters({{"BitsPerComponent", 3}}), "\x02\x01\x02"s,
         "\x02\x01\x02"s},
        {"no columns", Parameters({{"Predictor", 2}, {"Columns", 0}}), "\x02\x01\x02"s, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Decode("FlateDecode", test::Deflate(c.Predicted), c.Parameters.Get()), c.Expected);
        // Handed over piece by piece, the output is the same.
        std::string pieces;
        TPDFStringByteSink sink(pieces);
        // DecodeTo takes a different route from Decode, so a row split between two pieces of
        // inflated data would show up here as a mismatch.
        PDFCreateStreamFilter("FlateDecode", c.Parameters.Get())->DecodeTo(test::Deflate(c.Predicted), sink);
        EXPECT_EQ(pieces, c.Expected);
    }
    // The same predictors follow LZW.
    EXPECT_EQ(Decode("LZWDecode", PackCodes({{2, 9}, {1, 9}, {2, 9}, {2, 9}, {1, 9}, {1, 9}, {257, 9}}),
                     Parameters({{"Predictor", 12}, {"Columns", 2}}).Get()),
              "\x01\x02\x02\x03"s);
}

TEST(PredictableStreamFilterTest, ASinkThatWantsNoMoreStopsTheDecoder)
{
    // 4 MB of predicted rows; the reader stops after its first piece.
    std::string rows;
    // A row is a filter byte, 1023 equal bytes and a final 1, so 1025 bytes matching 1024 columns.
    for (int row = 0; row < 4096; ++row)
        rows += "\x02"s + std::string(1023, static_cast<char>(row % 7)) + std::string(1, '\x01');
    struct TFirstPiece final : IPDFByteSink {
        size_t Pieces = 0;
        size_t Bytes = 0;
        bool Write(const uint8_t*, size_t count) override
        {
            ++Pieces;
            Bytes += count;
            // Returning false is how a sink declines further data; the count of one piece below
            // proves that no Write follows it.
            return false;
        }
    };
    // Predictor 1 passes inflated data on unchanged while 12 rebuilds rows, and both have to obey
    // the sink.
    for (int32_t predictor : {1, 12}) {
        SCOPED_TRACE(predictor);
        TFirstPiece sink;
        PDFCreateStreamFilter("FlateDecode", Parameters({{"Predictor", predictor}, {"Columns", 1024}}).Get())
            ->DecodeTo(test::Deflate(rows), sink);
        EXPECT_EQ(sink.Pieces, 1u);
        EXPECT_LE(sink.Bytes, 64u * 1024);
    }
}

TEST(PredictableStreamFilterTest, RefusesAHostileRowSize)
{
    // Rows of 2^31 bytes and more: refused when the filter is made, before any data decodes
    // (a stream with such parameters decodes to nothing).
    const std::vector<TPDFPtr<TPDFBase>> hostile = {
        Parameters({{"Predictor", 12}, {"Columns", -2147483647 - 1}}),
        Parameters({{"Predictor", 2}, {"Columns", -1}, {"Colors", -1}, {"BitsPerComponent", 16}}),
    };
    // In the second set two negative factors multiply to a harmless-looking 1, so a check on the
    // signed product alone would accept them. The throw is expected from creation itself, as no
    // data are handed over.
    for (const TPDFPtr<TPDFBase>& parameters : hostile)
        EXPECT_THROW(PDFCreateStreamFilter("Fl", parameters.Get()), EPDFAbortException);
}

} // namespace
} // namespace quillan
