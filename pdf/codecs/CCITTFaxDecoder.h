#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

class TPDFCCITTFaxCodeTable;

// The parameters of fax data, as the CCITTFaxDecode filter's parameters dictionary gives
// them (the defaults are the dictionary's defaults).
struct TPDFCCITTFaxParameters {
    // < 0: Group 4 (two-dimensional); 0: Group 3 one-dimensional; > 0: Group 3 mixed, each
    // one-dimensional line followed by up to K - 1 two-dimensional lines.
    int32_t K = 0;
    int32_t Columns = 1728;
    // 0: as many lines as the data hold.
    int32_t Rows = 0;
    // End-of-line codes are recognised whether or not this says they are present; it only
    // enables the repair of damaged rows (with DamagedRowsBeforeError).
    bool EndOfLine = false;
    bool EncodedByteAlign = false;
    // The end-of-block code is always recognised; without it the data or Rows end the image.
    bool EndOfBlock = true;
    bool BlackIs1 = false;
    // With EndOfLine and K >= 0: how many damaged rows are replaced (by the row above, or
    // by white after another damaged row) before a damaged row ends the decoding.
    int32_t DamagedRowsBeforeError = 0;
};

// Group 3 and Group 4 fax decoder (ITU-T T.4 and T.6). Produces rows of
// ceil(Columns / 8) bytes, the first pixel in the most significant bit, 0 bits black
// unless BlackIs1 (then 1 bits black).
class TPDFCCITTFaxDecoder {
public:
    // Columns must lie in 1..MaxColumns and Rows must not be negative; Columns x Rows must
    // not exceed the codecs' pixel limit. Otherwise ECodecException.
    explicit TPDFCCITTFaxDecoder(const TPDFCCITTFaxParameters& parameters);

    static constexpr int32_t MaxColumns = 1 << 17;

    // Decodes the data. Empty data give empty data. Rows decode until the data, the
    // end-of-block (or return-to-control) code, or Rows lines end them. Malformed data end
    // the decoding: the rows before the damage are returned and GetDamaged() tells; when no
    // row could be decoded at all, ECodecException is raised.
    std::string Decode(std::string_view data);

    int32_t GetDecodedRows() const { return FDecodedRows; }
    // How many bytes of the data the decoding read (an end-of-block code right after the
    // last of Rows lines included).
    size_t GetConsumedBytes() const { return std::min(FLength, (FBitPosition + 7) / 8); }
    bool GetDamaged() const { return FDamaged; }
    const std::string& GetErrorMessage() const { return FErrorMessage; }

private:
    enum TPDFCCITTFaxCodingMode : uint8_t {
        fcmPass,
        fcmHorizontal,
        fcmVertical0,
        fcmVerticalRight1,
        fcmVerticalRight2,
        fcmVerticalRight3,
        fcmVerticalLeft1,
        fcmVerticalLeft2,
        fcmVerticalLeft3,
        fcmEndOfData,
        // Not a code: the data ended before the mode.
        fcmExhausted,
    };

    // Bit input; bits read past the end of the data are 1 bits. count is at most 25.
    uint32_t PeekBits(int count)
    {
        const size_t byte = FBitPosition >> 3;
        // The cached eight bytes serve while at least 32 bits of them lie ahead.
        if (byte < FCacheBase || byte > FCacheBase + 4)
            FillCache(byte);
        const unsigned shift = unsigned(FBitPosition - FCacheBase * 8);
        return uint32_t((FCache << shift) >> (64 - count));
    }
    void FillCache(size_t byte);
    void SkipBits(size_t count) { FBitPosition += count; }
    bool AtEnd() const { return FBitPosition >= FBitLength; }
    size_t RemainingBits() const { return AtEnd() ? 0 : FBitLength - FBitPosition; }
    uint32_t ReadBit();
    void AlignToByte() { FBitPosition = (FBitPosition + 7) & ~size_t(7); }
    // The number of 0 bits from the current position (at most limit).
    int CountZeroBits(int limit) const;

    int FindRunningLengthPart(const TPDFCCITTFaxCodeTable& table);
    int FindRunningLength(bool black);
    TPDFCCITTFaxCodingMode ReadMode();
    // Reads fill bits and an end-of-line code; false when fewer than eleven 0 bits come
    // before the next 1 bit.
    bool ReadEOL();
    // Moves past the next end-of-line code; false when the data end first.
    bool SkipToEOL();

    // Line decoders: the coding line's changing elements go to FCodingLine.
    enum class TLineResult { lrLine, lrDamaged, lrEnd };
    TLineResult DecodeGroup3Line();
    TLineResult DecodeTwoDimensionalLine();

    void DecodeGroup3();
    void DecodeGroup3TwoDimensional();
    void DecodeGroup4();

    void PushChange(int32_t position);
    void AlignAfterLine();
    // Appends the decoded line and makes it the reference line.
    void FinishLine();
    void NextLine();
    void AccumulateResult();
    // Appends a line that replaces a damaged one; false when too many were damaged.
    bool ReplaceDamagedLine();
    bool IsCompleted() const { return FDecodedRows >= FMaxRows; }
    bool Tolerant() const
    {
        return FParameters.EndOfLine && FParameters.K >= 0 && FParameters.DamagedRowsBeforeError > 0;
    }

    TPDFCCITTFaxParameters FParameters;
    size_t FLineSize = 0;
    int64_t FMaxRows = 0;

    const uint8_t* FData = nullptr;
    size_t FLength = 0;
    size_t FBitPosition = 0;
    size_t FBitLength = 0;
    bool FLastCodeWasEOL = false;
    uint64_t FCache = 0;
    size_t FCacheBase = SIZE_MAX / 2;
    const TPDFCCITTFaxCodeTable* FWhiteTable = nullptr;
    const TPDFCCITTFaxCodeTable* FBlackTable = nullptr;

    // Changing elements of the reference and the coding line: the positions where the
    // colour changes, the first change being to black, ended by sentinels at Columns.
    std::vector<int32_t> FReferenceLine;
    std::vector<int32_t> FCodingLine;
    size_t FReferenceCount = 0;
    size_t FCodingCount = 0;

    std::string FResult;
    int32_t FDecodedRows = 0;
    int32_t FDamagedRows = 0;
    bool FPreviousDamaged = false;
    bool FDamaged = false;
    std::string FErrorMessage;
};

} // namespace quillan
