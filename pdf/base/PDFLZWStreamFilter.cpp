/*
 * Expands LZW data for PDF streams. TPDFLZWStreamFilter reads the EarlyChange parameter and runs a
 * fresh TLZWDecoder for each non-empty input. The decoder reads codes from a bit buffer, writes
 * the byte sequence each one stands for, and adds an entry made of the previous sequence and the
 * current first byte. The table and the code width must grow in step with the encoder, or every
 * later code is misread.
 */
#include "PDFLZWStreamFilter.h"

#include "PDFBase.h"

namespace quillan {

TLZWDecoder::TLZWDecoder(bool earlyChange) : FEarlyChange(earlyChange), FTable(TableLimit)
{
    FSequences.reserve(64 * 1024);
    for (unsigned code = 0; code < 256; ++code) {
        FSequences.push_back(static_cast<char>(code));
        FTable[code] = {code, 1};
    }
    ResetTable();
}

void TLZWDecoder::ResetTable()
{
    FWidth = FirstWidth;
    FNextFree = FirstFreeIndex;
    // Keeps the 256 single bytes and drops the rest. Old entries remain in FTable, but FNextFree
    // keeps them from being used.
    FSequences.resize(256);
}

void TLZWDecoder::AddEntry(unsigned previous, uint8_t lastByte)
{
    const TEntry prefix = FTable[previous];
    const auto offset = static_cast<uint32_t>(FSequences.size());
    FSequences.append(FSequences, prefix.Offset, prefix.Length);
    FSequences.push_back(static_cast<char>(lastByte));
    FTable[FNextFree++] = {offset, prefix.Length + 1};
}

void TLZWDecoder::Decode(std::string_view data, std::string& result)
{
    result.clear();
    ResetTable();
    const auto* in = reinterpret_cast<const uint8_t*>(data.data());
    const size_t size = data.size();
    size_t position = 0;
    uint32_t bitBuffer = 0;
    unsigned bitCount = 0;
    int previous = -1;

    for (;;) {
        while (bitCount < FWidth && position < size) {
            bitBuffer = (bitBuffer << 8) | in[position++];
            bitCount += 8;
        }
        if (bitCount < FWidth)
            break;
        // At most 19 unread bits are held, so 32 bits suffice; older bits shifted up are masked
        // off.
        const unsigned code = (bitBuffer >> (bitCount - FWidth)) & ((1u << FWidth) - 1);
        bitCount -= FWidth;

        if (code == ClearTableCode) {
            ResetTable();
            previous = -1;
            continue;
        }
        if (code == EndOfDataCode)
            break;

        std::string_view sequence;
        bool repeatFirst = false;
        if (code < 256 || code < FNextFree) {
            sequence = std::string_view(FSequences).substr(FTable[code].Offset, FTable[code].Length);
        } else {
            // A code not yet in the table stands for the previous sequence followed by its
            // own first byte.
            if (previous < 0)
                break;
            sequence = std::string_view(FSequences).substr(FTable[previous].Offset, FTable[previous].Length);
            repeatFirst = true;
        }
        const auto firstByte = static_cast<uint8_t>(sequence.front());

        // Output is cut at the limit, so result never exceeds it and this subtraction cannot wrap.
        const size_t room = PDFGetMaxFilterOutput() - result.size();
        if (sequence.size() + repeatFirst > room) {
            result.append(sequence.substr(0, room));
            break;
        }
        result.append(sequence);
        if (repeatFirst)
            result.push_back(static_cast<char>(firstByte));

        if (previous >= 0 && FNextFree < TableLimit) {
            // Without early change the width grows as entry 511 is added, with it already after
            // entry 510; both then read 10-bit codes.
            if (!FEarlyChange && FNextFree == (1u << FWidth) - 1 && FWidth < WidthLimit)
                ++FWidth;
            // May reallocate FSequences and leave sequence dangling, which is why the output and
            // firstByte are taken before.
            AddEntry(static_cast<unsigned>(previous), firstByte);
            if (FEarlyChange && FNextFree == (1u << FWidth) - 1 && FWidth < WidthLimit)
                ++FWidth;
        }
        // A code beyond the next free one is replaced by the entry just added, so previous always
        // names an existing entry.
        previous = static_cast<int>(code < FNextFree ? code : FNextFree - 1);
    }
}

void TPDFLZWStreamFilter::DoInitialize(TPDFDictionary* dictionary)
{
    TPDFPredictableStreamFilter::DoInitialize(dictionary);
    FEarlyChange = dictionary->GetBoolean("EarlyChange", FEarlyChange);
}

void TPDFLZWStreamFilter::PerformDecode(std::string_view data, std::string& result)
{
    if (data.empty()) {
        result.clear();
        return;
    }
    TLZWDecoder(FEarlyChange).Decode(data, result);
}

} // namespace quillan
