/*
 * Checks that packet headers are found when they are stored apart from the packet bodies. SetUp
 * compresses a picture with SOP and EPH markers around the headers, and SplitAtPacketMarkers uses
 * these to take the stream apart. The two tests join the pieces again with the headers in a PPT
 * segment of the tile-part or a PPM segment of the main header, and the decoded pixels must still
 * equal the picture.
 */
#include "pdf/codecs/JPXDecoder.h"

#include "JPXStreamBuilder.h"
#include "JPXTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillan {
namespace {

using namespace test;

// A single-tile codestream taken apart: main header, packet headers (from after each SOP
// marker segment up to and including EPH) and packet bodies (SOP marker segment included).
struct TSplitStream {
    std::string MainHeader; // from SIZ up to the SOT
    std::string Headers;
    std::string Bodies;
};

bool SplitAtPacketMarkers(const std::string& stream, TSplitStream& split)
{
    // Plain searches for markers work on packet data because the coder does not let 0xFF be
    // followed by a byte above 0x8F there.
    const size_t sot = stream.find("\xFF\x90", 2);
    if (sot == std::string::npos)
        return false;
    split.MainHeader = stream.substr(2, sot - 2);
    const size_t sod = stream.find("\xFF\x93", sot);
    const size_t eoc = stream.rfind("\xFF\xD9");
    if (sod == std::string::npos || eoc == std::string::npos)
        return false;
    const std::string data = stream.substr(sod + 2, eoc - sod - 2);
    size_t at = 0;
    while (at < data.size()) {
        if (data.compare(at, 2, "\xFF\x91") != 0)
            return false;
        // The SOP segment is 6 bytes: marker, length and packet number. Skipping it keeps the
        // number from being taken for a marker.
        const size_t eph = data.find("\xFF\x92", at + 6);
        if (eph == std::string::npos)
            return false;
        size_t next = data.find("\xFF\x91", eph + 2);
        if (next == std::string::npos)
            next = data.size();
        // A packet with a 5-byte header and 20 bytes of data takes 33 bytes: 26 go to Bodies and
        // 7, EPH included, to Headers.
        split.Bodies += data.substr(at, 6) + data.substr(eph + 2, next - eph - 2);
        split.Headers += data.substr(at + 6, eph + 2 - at - 6);
        at = next;
    }
    return true;
}

std::string TilePart(const std::string& tileHeader, const std::string& bodies)
{
    // The length runs from the SOT marker to the end of the data: 12 bytes of SOT segment, the
    // tile header, 2 bytes of SOD and the bodies. With no header and 100 bytes of bodies it is
    // 114.
    const uint32_t length = uint32_t(12 + tileHeader.size() + 2 + bodies.size());
    return SOT(0, length) + tileHeader + std::string("\xFF\x93", 2) + bodies;
}

class JPXPackedHeaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping or failing an assertion in SetUp also keeps the test body from running.
        if (!HaveOpenJPEGTools())
            GTEST_SKIP() << "opj_compress/opj_decompress (libopenjp2-tools) not installed";
        FPicture = DrawPicture(40, 30, 3);
        TJPXToolFolder folder;
        // Without -t there is a single tile, as the splitting requires, and the final ratio 1
        // makes the stream lossless.
        FStream = folder.Compress("in.ppm", EncodePNM(FPicture), "out.j2k", "-SOP -EPH -r 8,1 -n 3 -b 8,8");
        ASSERT_FALSE(FStream.empty());
        ASSERT_TRUE(SplitAtPacketMarkers(FStream, FSplit));
        // A segment's length field has 16 bits, and the index byte and the PPM byte count need
        // room too.
        ASSERT_LT(FSplit.Headers.size(), 60000u); // fits one marker segment
    }

    void ExpectOriginalPixels(const std::string& stream)
    {
        const TJPXImage image = TJPXDecoder::Decode(stream);
        ASSERT_EQ(image.Pixels.size(), FPicture.Samples.size());
        size_t mismatches = 0;
        for (size_t i = 0; i < FPicture.Samples.size(); ++i)
            mismatches += image.Pixels[i] != FPicture.Samples[i];
        EXPECT_EQ(mismatches, 0u);
    }

    TJPXPicture FPicture;
    std::string FStream;
    TSplitStream FSplit;
};

TEST_F(JPXPackedHeaderTest, HeadersInTheTilePartHeader)
{
    // The first byte is the segment's index, 0 as there is one segment.
    const std::string ppt = Marker(0x61, std::string(1, '\0') + FSplit.Headers);
    ExpectOriginalPixels(std::string("\xFF\x4F", 2) + FSplit.MainHeader + TilePart(ppt, FSplit.Bodies) +
                         std::string("\xFF\xD9", 2));
}

TEST_F(JPXPackedHeaderTest, HeadersInTheMainHeader)
{
    // PPM can serve several tile-parts, so a 4-byte count precedes the headers that belong to this
    // one.
    const std::string ppm = Marker(0x60, std::string(1, '\0') + Cardinal(uint32_t(FSplit.Headers.size())) + FSplit.Headers);
    ExpectOriginalPixels(std::string("\xFF\x4F", 2) + FSplit.MainHeader + ppm + TilePart("", FSplit.Bodies) +
                         std::string("\xFF\xD9", 2));
}

} // namespace
} // namespace quillan
