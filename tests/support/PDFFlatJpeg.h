/*
 * Builds a complete JPEG byte string in memory, segment by segment, from a table of sample values.
 * Write emits the quantiser, frame and Huffman tables ahead of the scan, because a decoder needs
 * them to read it, then codes the blocks through PutDC into a TBits and ends the stream. The bit
 * buffer and the DC predictions live for one call, so a writer object can be used again. The code
 * lengths listed in Write and the codes in PutDC describe the same table and have to change
 * together.
 */
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace quillan::test {

// A baseline JPEG written by hand whose 8 × 8 blocks are all flat, so every sample value
// survives exactly: each block is coded as its DC coefficient alone (quantiser 1) and an
// end-of-block. Lets the tests make four-component and Adobe-marked data no common tool
// writes. blocks[i][c] is the value of component c in block i (blocks left to right, one row
// of blocks).
class TFlatJpegWriter {
public:
    // Needs at least one block, and as many values in each block as in the first, which sets the
    // component count. A negative adobeTransform leaves the Adobe segment out; otherwise the
    // number becomes that segment's last byte.
    std::string Write(const std::vector<std::vector<uint8_t>>& blocks, int adobeTransform) const
    {
        const int components = static_cast<int>(blocks.front().size());
        std::string out = "\xFF\xD8";
        if (adobeTransform >= 0) {
            // The explicit length 11 keeps the zero bytes, at which a plain C string would end.
            out += Segment(0xEE, std::string("Adobe\x00\x64\x00\x00\x00\x00", 11) +
                                     static_cast<char>(adobeTransform));
        }
        out += Segment(0xDB, std::string(1, '\0') + std::string(64, '\x01'));
        std::string frame{8, 0, 8};
        // The frame is 8 lines high and 8 samples wide per block, so three blocks give a width of
        // 24.
        frame += Word(static_cast<uint16_t>(8 * blocks.size()));
        frame += static_cast<char>(components);
        // Sampling 0x11 gives each component one block per coded unit, which is why the scan below
        // can simply alternate the components block by block.
        for (int c = 0; c < components; ++c)
            frame += {static_cast<char>(c + 1), 0x11, 0};
        out += Segment(0xC0, frame);
        // DC table 0: the usual luminance DC code lengths; AC table 0: one code, end-of-block.
        std::string tables{0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
        for (char symbol = 0; symbol < 12; ++symbol)
            tables += symbol;
        tables += std::string{0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00};
        out += Segment(0xC4, tables);
        std::string scan{static_cast<char>(components)};
        for (int c = 0; c < components; ++c)
            scan += {static_cast<char>(c + 1), 0x00};
        scan += {0, 63, 0};
        out += Segment(0xDA, scan);

        std::vector<int> previous(static_cast<size_t>(components), 0);
        TBits bits;
        for (const auto& block : blocks) {
            for (int c = 0; c < components; ++c) {
                // The DC coefficient of a flat 8 × 8 block is eight times its level-shifted
                // sample: 200 gives 8 * 72 = 576, and a decoder gets back 576 / 8 + 128 = 200
                // without rounding.
                const int dc = 8 * (block[static_cast<size_t>(c)] - 128);
                // JPEG codes DC as the difference from the same component's previous block, hence
                // one prediction per component, starting at 0.
                PutDC(bits, dc - previous[static_cast<size_t>(c)]);
                previous[static_cast<size_t>(c)] = dc;
                bits.Put(0, 1); // end of block
            }
        }
        out += bits.Finish();
        out += "\xFF\xD9";
        return out;
    }

private:
    struct TBits {
        std::string Bytes;
        uint32_t Buffer = 0;
        int Count = 0;
        void Put(uint32_t value, int length)
        {
            for (int i = length - 1; i >= 0; --i) {
                Buffer = (Buffer << 1) | ((value >> i) & 1);
                if (++Count == 8)
                    Flush();
            }
        }
        void Flush()
        {
            Bytes += static_cast<char>(Buffer);
            // A 0xFF inside the scan data would read as the start of a marker, so a zero byte is
            // stuffed after it.
            if (Buffer == 0xFF)
                Bytes += '\0';
            Buffer = 0;
            Count = 0;
        }
        std::string Finish()
        {
            // Pads the last byte with one bits; Flush resets Count and so ends the loop. Nothing
            // is added when the data already ends on a byte boundary.
            while (Count != 0)
                Put(1, 1);
            return Bytes;
        }
    };

    static void PutDC(TBits& bits, int difference)
    {
        // Codes of the luminance DC table by category.
        static constexpr std::array<std::pair<uint32_t, int>, 12> Codes{{{0b00, 2},
                                                                         {0b010, 3},
                                                                         {0b011, 3},
                                                                         {0b100, 3},
                                                                         {0b101, 3},
                                                                         {0b110, 3},
                                                                         {0b1110, 4},
                                                                         {0b11110, 5},
                                                                         {0b111110, 6},
                                                                         {0b1111110, 7},
                                                                         {0b11111110, 8},
                                                                         {0b111111110, 9}}};
        const int magnitude = std::abs(difference);
        int category = 0;
        // The category is the bit length of the magnitude: 0 for 0, 3 for 5, 10 for 576. Samples
        // of 0 to 255 differ by at most 2040 after scaling, so category 11 is the highest reached
        // and the table's twelve entries suffice.
        while ((magnitude >> category) != 0)
            ++category;
        bits.Put(Codes[static_cast<size_t>(category)].first, Codes[static_cast<size_t>(category)].second);
        if (category > 0) {
            // Negative differences are stored offset by 2^category - 1, so their top bit is 0: -5
            // becomes -5 + 7 = 2, written 010, while 5 is written 101.
            const int value = difference > 0 ? difference : difference + (1 << category) - 1;
            bits.Put(static_cast<uint32_t>(value), category);
        }
    }

    static std::string Word(uint16_t value)
    {
        return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
    }
    static std::string Segment(uint8_t marker, const std::string& body)
    {
        // The length field counts its own two bytes but not the marker: the 65-byte quantiser body
        // is announced as 67.
        return std::string{'\xFF', static_cast<char>(marker)} + Word(static_cast<uint16_t>(body.size() + 2)) + body;
    }
};

} // namespace quillan::test
