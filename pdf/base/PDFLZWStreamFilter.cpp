#include "PDFLZWStreamFilter.h"

#include "PDFBase.h"

#include <algorithm>

namespace quillan {

TLZWDecoder::TLZWDecoder(bool earlyChange) : FEarlyChange(earlyChange), FTable(TableLimit)
{
    for (unsigned code = 0; code < 256; ++code)
        FTable[code] = {0, 1, static_cast<uint8_t>(code), static_cast<uint8_t>(code)};
    ResetTable();
}

void TLZWDecoder::ResetTable()
{
    FWidth = FirstWidth;
    FNextFree = FirstFreeIndex;
}

bool TLZWDecoder::AppendEntry(unsigned code, std::string& result)
{
    const size_t length = FTable[code].Length;
    const size_t start = result.size();
    const size_t room = PDFMaxFilterOutput - start;
    const size_t kept = std::min(length, room);
    result.resize(start + kept);
    // Entries are chains of prefixes; walk the chain from the last byte backwards, writing
    // only the bytes that fit under the cap.
    auto* out = reinterpret_cast<uint8_t*>(result.data()) + start;
    for (size_t position = length; position-- > 0;) {
        const TEntry& entry = FTable[code];
        if (position < kept)
            out[position] = entry.Last;
        code = entry.Prefix;
    }
    return kept == length && result.size() < PDFMaxFilterOutput;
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
        const unsigned code = (bitBuffer >> (bitCount - FWidth)) & ((1u << FWidth) - 1);
        bitCount -= FWidth;

        if (code == ClearTableCode) {
            ResetTable();
            previous = -1;
            continue;
        }
        if (code == EndOfDataCode)
            break;

        uint8_t firstByte;
        bool complete;
        if (code < 256 || code < FNextFree) {
            firstByte = FTable[code].First;
            complete = AppendEntry(code, result);
        } else {
            // A code not yet in the table stands for the previous sequence followed by its
            // own first byte.
            if (previous < 0)
                break;
            firstByte = FTable[previous].First;
            complete = AppendEntry(static_cast<unsigned>(previous), result);
            if (complete) {
                result.push_back(static_cast<char>(firstByte));
                complete = result.size() < PDFMaxFilterOutput;
            }
        }
        if (!complete)
            break;

        if (previous >= 0 && FNextFree < TableLimit) {
            if (!FEarlyChange && FNextFree == (1u << FWidth) - 1 && FWidth < WidthLimit)
                ++FWidth;
            const TEntry& prefix = FTable[previous];
            FTable[FNextFree++] = {static_cast<uint16_t>(previous), static_cast<uint16_t>(prefix.Length + 1), firstByte,
                                   prefix.First};
            if (FEarlyChange && FNextFree == (1u << FWidth) - 1 && FWidth < WidthLimit)
                ++FWidth;
        }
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
