#include "pdf/codecs/CCITTFaxDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pdf/codecs/CCITTFaxCodes.h"
#include "pdf/codecs/CodecException.h"

namespace quillan {

namespace {

// A format error inside the decoder; Decode turns it into its result.
class TFaxFormatError : public ECodecException {
public:
    explicit TFaxFormatError(const char* message) : ECodecException(message) {}
};

// Sets (value true) or clears the bits from..to-1 of a row, the first pixel being the most
// significant bit of the first byte.
void FillBits(uint8_t* row, int32_t from, int32_t to, bool value)
{
    if (from >= to)
        return;
    int32_t firstByte = from >> 3;
    const int32_t lastByte = (to - 1) >> 3;
    const uint8_t firstMask = uint8_t(0xFF >> (from & 7));
    const uint8_t lastMask = uint8_t(0xFF << (7 - ((to - 1) & 7)));
    if (firstByte == lastByte) {
        const uint8_t mask = firstMask & lastMask;
        row[firstByte] = value ? uint8_t(row[firstByte] | mask) : uint8_t(row[firstByte] & ~mask);
        return;
    }
    row[firstByte] = value ? uint8_t(row[firstByte] | firstMask) : uint8_t(row[firstByte] & ~firstMask);
    ++firstByte;
    if (lastByte > firstByte)
        std::memset(row + firstByte, value ? 0xFF : 0x00, size_t(lastByte - firstByte));
    row[lastByte] = value ? uint8_t(row[lastByte] | lastMask) : uint8_t(row[lastByte] & ~lastMask);
}

} // namespace

TPDFCCITTFaxDecoder::TPDFCCITTFaxDecoder(const TPDFCCITTFaxParameters& parameters) : FParameters(parameters)
{
    if (FParameters.Columns <= 0 || FParameters.Columns > MaxColumns)
        throw ECodecException("CCITT fax data: the line width is out of range");
    if (FParameters.Rows < 0)
        throw ECodecException("CCITT fax data: negative row count");
    if (uint64_t(FParameters.Columns) * uint64_t(FParameters.Rows) > CodecMaxPixels)
        throw ECodecException("CCITT fax data: the image is too large");
    FLineSize = (size_t(FParameters.Columns) + 7) / 8;
    FWhiteTable = &TPDFCCITTFaxCodeTable::White();
    FBlackTable = &TPDFCCITTFaxCodeTable::Black();
    // Without a row count the data decide, up to the pixel limit.
    FMaxRows = FParameters.Rows > 0 ? FParameters.Rows : int64_t(CodecMaxPixels / (FLineSize * 8));
}

void TPDFCCITTFaxDecoder::FillCache(size_t byte)
{
    FCacheBase = byte;
    FCache = 0;
    if (byte + 8 <= FLength) {
        for (size_t i = 0; i < 8; ++i)
            FCache = (FCache << 8) | FData[byte + i];
    } else {
        for (size_t i = 0; i < 8; ++i)
            FCache = (FCache << 8) | (byte + i < FLength ? FData[byte + i] : 0xFFu);
    }
}

uint32_t TPDFCCITTFaxDecoder::ReadBit()
{
    if (AtEnd())
        return 1;
    const uint32_t bit = (FData[FBitPosition >> 3] >> (7 - (FBitPosition & 7))) & 1;
    ++FBitPosition;
    return bit;
}

int TPDFCCITTFaxDecoder::CountZeroBits(int limit) const
{
    size_t position = FBitPosition;
    int count = 0;
    while (count < limit && position < FBitLength &&
           ((FData[position >> 3] >> (7 - (position & 7))) & 1) == 0) {
        ++count;
        ++position;
    }
    return count;
}

int TPDFCCITTFaxDecoder::FindRunningLengthPart(const TPDFCCITTFaxCodeTable& table)
{
    FLastCodeWasEOL = false;
    if (AtEnd())
        return -1;
    const size_t remaining = RemainingBits();
    const uint32_t bits = PeekBits(TPDFCCITTFaxCodeTable::LookupBits);
    const TPDFCCITTFaxCodeEntry& entry = table.Lookup(bits);
    if (entry.FLength != 0) {
        if (entry.FLength > remaining) {
            FBitPosition = FBitLength;
            return -1;
        }
        SkipBits(entry.FLength);
        FLastCodeWasEOL = entry.FRunLength == -1;
        return entry.FRunLength;
    }
    // No code: the tree walk fails at the bit after the longest valid prefix.
    const int valid = table.ValidPrefixLength(bits);
    if (valid >= TPDFCCITTFaxCodeTable::LookupBits || size_t(valid) + 1 > remaining) {
        FBitPosition = std::min(FBitLength, FBitPosition + TPDFCCITTFaxCodeTable::LookupBits);
        return -1;
    }
    const uint32_t failingBit = (bits >> (TPDFCCITTFaxCodeTable::LookupBits - 1 - valid)) & 1;
    SkipBits(size_t(valid) + 1);
    if (failingBit != 0)
        return -1;
    const bool allZero = (bits >> (TPDFCCITTFaxCodeTable::LookupBits - valid)) == 0;
    // An invalid code, or fill bits before an end-of-line code: skip what belongs to it.
    int consumed = valid + 1;
    while (consumed < 11) {
        if (AtEnd())
            return -1;
        ++consumed;
        if (ReadBit() != 0)
            return -1;
    }
    while (!AtEnd()) {
        if (ReadBit() != 0) {
            FLastCodeWasEOL = allZero;
            return -1;
        }
    }
    return -1;
}

int TPDFCCITTFaxDecoder::FindRunningLength(bool black)
{
    const TPDFCCITTFaxCodeTable& table = black ? *FBlackTable : *FWhiteTable;
    int code = FindRunningLengthPart(table);
    if (code < 64)
        return code;
    int64_t sum = code;
    while (code == 2560) {
        code = FindRunningLengthPart(table);
        sum += code;
        // Longer than any line: the caller rejects or clips it.
        if (sum > int64_t(MaxColumns) * 2)
            return MaxColumns * 2;
    }
    if (code >= 64) {
        code = FindRunningLengthPart(table);
        sum += code;
    }
    return int(std::min<int64_t>(sum, int64_t(MaxColumns) * 2));
}

TPDFCCITTFaxDecoder::TPDFCCITTFaxCodingMode TPDFCCITTFaxDecoder::ReadMode()
{
    if (AtEnd())
        return fcmExhausted;
    // The mode codes (at most seven bits) decoded by a table of the next seven bits.
    struct TModeEntry {
        TPDFCCITTFaxCodingMode FMode;
        uint8_t FLength;
    };
    static const auto modes = [] {
        std::array<TModeEntry, 128> table{};
        auto fill = [&table](uint32_t code, int length, TPDFCCITTFaxCodingMode mode) {
            const uint32_t first = code << (7 - length);
            for (uint32_t i = 0; i < (1u << (7 - length)); ++i)
                table[first + i] = {mode, uint8_t(length)};
        };
        for (auto& entry : table)
            entry = {fcmEndOfData, 0};
        fill(1, 1, fcmVertical0);
        fill(3, 3, fcmVerticalRight1);
        fill(2, 3, fcmVerticalLeft1);
        fill(1, 3, fcmHorizontal);
        fill(1, 4, fcmPass);
        fill(3, 6, fcmVerticalRight2);
        fill(2, 6, fcmVerticalLeft2);
        fill(3, 7, fcmVerticalRight3);
        fill(2, 7, fcmVerticalLeft3);
        return table;
    }();
    const TModeEntry& entry = modes[PeekBits(7)];
    if (entry.FLength != 0) {
        SkipBits(entry.FLength);
        return entry.FMode;
    }
    // Six or more 0 bits: an end-of-line, end-of-block or extension code. Its zeros and the
    // 1 bit that ends them are consumed.
    while (ReadBit() == 0) {
    }
    return fcmEndOfData;
}

bool TPDFCCITTFaxDecoder::ReadEOL()
{
    int zeros = 0;
    while (!AtEnd() && ReadBit() == 0)
        ++zeros;
    return zeros >= 11;
}

bool TPDFCCITTFaxDecoder::SkipToEOL()
{
    int zeros = 0;
    while (!AtEnd()) {
        if (ReadBit() == 0) {
            ++zeros;
        } else {
            if (zeros >= 11)
                return true;
            zeros = 0;
        }
    }
    return false;
}

void TPDFCCITTFaxDecoder::PushChange(int32_t position)
{
    if (position >= FParameters.Columns)
        return;
    // Two changes at one place cancel: the run between them is empty.
    if (FCodingCount > 0 && FCodingLine[FCodingCount - 1] == position)
        --FCodingCount;
    else
        FCodingLine[FCodingCount++] = position;
}

TPDFCCITTFaxDecoder::TLineResult TPDFCCITTFaxDecoder::DecodeGroup3Line()
{
    const int32_t columns = FParameters.Columns;
    FCodingCount = 0;
    int32_t a0 = 0;
    bool black = false;
    while (a0 < columns) {
        int run = FindRunningLength(black);
        if (run < 0) {
            if (a0 > 0 && Tolerant()) {
                // The line ended early: it is damaged; the next line begins after the
                // end-of-line code.
                if (!FLastCodeWasEOL && !SkipToEOL())
                    return TLineResult::lrEnd;
                return TLineResult::lrDamaged;
            }
            run = FindRunningLength(black);
            if (run < 0) {
                // Return to control: six end-of-line codes in a row end the data.
                for (int i = 0; i < 4; ++i) {
                    if (FindRunningLength(black) > 0)
                        throw TFaxFormatError("CCITT fax data: damaged end of data");
                }
                return TLineResult::lrEnd;
            }
        }
        // A run past the end of the line is cut at the line's end.
        const int32_t a1 = int32_t(std::min<int64_t>(int64_t(a0) + run, columns));
        PushChange(a1);
        a0 = a1;
        black = !black;
    }
    return TLineResult::lrLine;
}

TPDFCCITTFaxDecoder::TLineResult TPDFCCITTFaxDecoder::DecodeTwoDimensionalLine()
{
    const int32_t columns = FParameters.Columns;
    const int32_t* reference = FReferenceLine.data();
    FCodingCount = 0;
    // -1: before the first pixel, which counts as white.
    int32_t a0 = -1;
    bool black = false;
    size_t index = 0;
    while (a0 < columns) {
        // b1: the first change on the reference line right of a0 to the colour opposite
        // to a0's (even entries are changes to black); b2 the change after it.
        while (index > 0 && reference[index - 1] > a0)
            --index;
        while (reference[index] <= a0)
            ++index;
        if ((index & 1) != size_t(black))
            ++index;
        const int32_t b1 = reference[index];
        const int32_t b2 = reference[index + 1];
        const int32_t start = a0 < 0 ? 0 : a0;

        TPDFCCITTFaxCodingMode mode = ReadMode();
        if (mode == fcmExhausted) {
            // Data that end at a line boundary end the image; inside a line, the rest of
            // the line follows the reference line.
            if (a0 < 0)
                return TLineResult::lrEnd;
            mode = fcmVertical0;
        }
        int32_t offset = 0;
        switch (mode) {
        case fcmPass:
            a0 = b2;
            continue;
        case fcmHorizontal: {
            const int run1 = FindRunningLength(black);
            const int run2 = FindRunningLength(!black);
            if (run1 < 0 || run2 < 0)
                throw TFaxFormatError("CCITT fax data: invalid run in horizontal mode");
            const int64_t a1 = int64_t(start) + run1;
            const int64_t a2 = a1 + run2;
            if (a2 > columns)
                throw TFaxFormatError("CCITT fax data: run beyond the end of the line");
            PushChange(int32_t(a1));
            PushChange(int32_t(a2));
            a0 = int32_t(a2);
            continue;
        }
        case fcmEndOfData:
            if (a0 <= 0)
                return TLineResult::lrEnd;
            throw TFaxFormatError("CCITT fax data: end-of-line code inside a line");
        case fcmVertical0:
            break;
        case fcmVerticalRight1:
            offset = 1;
            break;
        case fcmVerticalRight2:
            offset = 2;
            break;
        case fcmVerticalRight3:
            offset = 3;
            break;
        case fcmVerticalLeft1:
            offset = -1;
            break;
        case fcmVerticalLeft2:
            offset = -2;
            break;
        case fcmVerticalLeft3:
            offset = -3;
            break;
        case fcmExhausted:
            break;
        }
        const int32_t a1 = b1 + offset;
        if (a1 > columns || (a1 <= start && !(a1 == 0 && start == 0)))
            throw TFaxFormatError("CCITT fax data: vertical mode outside the line");
        PushChange(a1);
        a0 = a1;
        black = !black;
    }
    return TLineResult::lrLine;
}

void TPDFCCITTFaxDecoder::NextLine()
{
    std::swap(FReferenceLine, FCodingLine);
    FReferenceCount = FCodingCount;
    const int32_t columns = FParameters.Columns;
    FReferenceLine[FReferenceCount] = columns;
    FReferenceLine[FReferenceCount + 1] = columns;
    FReferenceLine[FReferenceCount + 2] = columns;
    FReferenceLine[FReferenceCount + 3] = columns;
}

void TPDFCCITTFaxDecoder::AccumulateResult()
{
    const bool blackIs1 = FParameters.BlackIs1;
    const size_t offset = FResult.size();
    FResult.resize(offset + FLineSize, char(blackIs1 ? 0x00 : 0xFF));
    uint8_t* row = reinterpret_cast<uint8_t*>(FResult.data() + offset);
    for (size_t i = 0; i < FCodingCount; i += 2) {
        const int32_t to = i + 1 < FCodingCount ? FCodingLine[i + 1] : FParameters.Columns;
        FillBits(row, FCodingLine[i], to, blackIs1);
    }
    ++FDecodedRows;
}

bool TPDFCCITTFaxDecoder::ReplaceDamagedLine()
{
    FDamaged = true;
    if (IsCompleted())
        return true;
    if (FDamagedRows >= FParameters.DamagedRowsBeforeError)
        return false;
    ++FDamagedRows;
    // The row above stands in, unless it was a stand-in itself: then white.
    if (FPreviousDamaged) {
        FCodingCount = 0;
    } else {
        FCodingCount = FReferenceCount;
        std::copy_n(FReferenceLine.begin(), FReferenceCount, FCodingLine.begin());
    }
    AccumulateResult();
    NextLine();
    FPreviousDamaged = true;
    return true;
}

void TPDFCCITTFaxDecoder::AlignAfterLine()
{
    if (!FParameters.EncodedByteAlign)
        return;
    // With end-of-line codes, aligning fill may stand before the code instead (so that
    // the code ends on a byte boundary); such fill is read with the code.
    if (FParameters.K >= 0 && CountZeroBits(11) >= 11)
        return;
    AlignToByte();
}

void TPDFCCITTFaxDecoder::FinishLine()
{
    AccumulateResult();
    AlignAfterLine();
    NextLine();
    FPreviousDamaged = false;
}

void TPDFCCITTFaxDecoder::DecodeGroup3()
{
    while (!IsCompleted()) {
        const TLineResult result = DecodeGroup3Line();
        if (result == TLineResult::lrEnd)
            return;
        if (result == TLineResult::lrDamaged) {
            if (!ReplaceDamagedLine())
                throw TFaxFormatError("CCITT fax data: too many damaged rows");
            continue;
        }
        FinishLine();
    }
}

void TPDFCCITTFaxDecoder::DecodeGroup3TwoDimensional()
{
    if (!ReadEOL())
        throw TFaxFormatError("CCITT fax data: missing end-of-line code");
    if (ReadBit() == 0)
        throw TFaxFormatError("CCITT fax data: the first line is two-dimensional");
    bool oneDimensional = true;
    while (!IsCompleted()) {
        try {
            if (oneDimensional) {
                const TLineResult result = DecodeGroup3Line();
                if (result == TLineResult::lrEnd)
                    return;
                if (result == TLineResult::lrLine) {
                    FinishLine();
                    if (!ReadEOL()) {
                        if (AtEnd())
                            return;
                        // The line itself was whole; only the code after it is damaged.
                        if (!Tolerant())
                            throw TFaxFormatError("CCITT fax data: missing end-of-line code");
                        FDamaged = true;
                        if (!SkipToEOL())
                            return;
                    }
                } else if (!ReplaceDamagedLine()) {
                    throw TFaxFormatError("CCITT fax data: too many damaged rows");
                }
            } else {
                // Two-dimensional lines until an end-of-line code (normally one line).
                while (!IsCompleted() && DecodeTwoDimensionalLine() == TLineResult::lrLine)
                    FinishLine();
            }
        } catch (const TFaxFormatError&) {
            if (!Tolerant() || !ReplaceDamagedLine())
                throw;
            if (!SkipToEOL())
                return;
        }
        if (IsCompleted() || AtEnd())
            return;
        // The tag bit after each end-of-line code tells how the next line is coded. The
        // number of two-dimensional lines between one-dimensional ones is only a maximum
        // for the encoder, so it is not checked.
        oneDimensional = ReadBit() != 0;
    }
}

void TPDFCCITTFaxDecoder::DecodeGroup4()
{
    while (!IsCompleted()) {
        if (DecodeTwoDimensionalLine() == TLineResult::lrEnd)
            return;
        FinishLine();
    }
    // An end-of-block code right after the last line belongs to this data.
    if (RemainingBits() >= 24 && PeekBits(24) == 0x001001)
        SkipBits(24);
}

std::string TPDFCCITTFaxDecoder::Decode(std::string_view data)
{
    FResult.clear();
    FDecodedRows = 0;
    FDamagedRows = 0;
    FPreviousDamaged = false;
    FDamaged = false;
    FErrorMessage.clear();
    if (data.empty())
        return {};
    FData = reinterpret_cast<const uint8_t*>(data.data());
    FLength = data.size();
    FBitPosition = 0;
    FBitLength = FLength * 8;
    FCacheBase = SIZE_MAX / 2;
    // Room for every change of a line plus the sentinels behind them.
    const size_t lineEntries = size_t(FParameters.Columns) + 6;
    FReferenceLine.assign(lineEntries, FParameters.Columns);
    FCodingLine.assign(lineEntries, FParameters.Columns);
    FReferenceCount = 0;
    FCodingCount = 0;
    if (FParameters.Rows > 0)
        FResult.reserve(FLineSize * size_t(FParameters.Rows));
    try {
        if (FParameters.K < 0)
            DecodeGroup4();
        else if (FParameters.K == 0)
            DecodeGroup3();
        else
            DecodeGroup3TwoDimensional();
    } catch (const TFaxFormatError& error) {
        FDamaged = true;
        FErrorMessage = error.what();
        if (FDecodedRows == 0)
            throw ECodecException(FErrorMessage);
    }
    if (FDamaged && FErrorMessage.empty())
        FErrorMessage = "CCITT fax data: damaged rows were replaced";
    return std::move(FResult);
}

} // namespace quillan
