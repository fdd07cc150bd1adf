/*
 * Checks the arithmetic decoder against a known sequence, and then on input that runs out after
 * one byte. Each test builds a state over the coded bytes and keeps one context from bit to bit,
 * so later decisions depend on earlier ones.
 */
#include "pdf/codecs/ArithmeticDecoder.h"

#include <gtest/gtest.h>

#include <string>

namespace quillan {
namespace {

// The test sequence of ITU-T T.88 Annex H.2: 256 bits coded with a single context.
TEST(ArithmeticDecoderTest, DecodesTheStandardTestSequence)
{
    const unsigned char coded[] = {0x84, 0xC7, 0x3B, 0xFC, 0xE1, 0xA1, 0x43, 0x04, 0x02, 0x20, 0x00, 0x00, 0x41, 0x0D, 0xBB,
                                   0x86, 0xF4, 0x31, 0x7F, 0xFF, 0x88, 0xFF, 0x37, 0x47, 0x1A, 0xDB, 0x6A, 0xDF, 0xFF, 0xAC};
    const unsigned char expected[] = {0x00, 0x02, 0x00, 0x51, 0x00, 0x00, 0x00, 0xC0, 0x03, 0x52, 0x87,
                                      0x2A, 0xAA, 0xAA, 0xAA, 0xAA, 0x82, 0xC0, 0x20, 0x00, 0xFC, 0xD7,
                                      0x9E, 0xF6, 0xBF, 0x7F, 0xED, 0x90, 0x4F, 0x46, 0xA3, 0xBF};
    TArithmeticState state(std::string_view(reinterpret_cast<const char*>(coded), sizeof(coded)));
    TArithmeticContext context;
    for (size_t i = 0; i < sizeof(expected); ++i) {
        int byte = 0;
        // Bits arrive most significant first: 0x02 in expected[1] is six zeros, a one and a zero.
        for (int bit = 0; bit < 8; ++bit)
            byte = (byte << 1) | state.Decode(context);
        EXPECT_EQ(byte, expected[i]) << "byte " << i;
    }
}

TEST(ArithmeticDecoderTest, DataPastTheEndNeverFail)
{
    TArithmeticState state(std::string_view("\x12", 1));
    TArithmeticContext context;
    for (int i = 0; i < 100000; ++i)
        state.Decode(context);
    // However many decisions are asked for, the position may go at most one past the single byte.
    EXPECT_LE(state.GetPosition(), 2u);
    TJBIG2ArithmeticIntContext integers;
    int32_t value = 0;
    for (int i = 0; i < 1000; ++i)
        integers.Decode(state, value);
}

} // namespace
} // namespace quillan
