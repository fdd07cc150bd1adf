#pragma once

#include "FontFileCmapRecords.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillan {

// Format 4: segments of 16-bit codes, the subtable that platforms look up for Microsoft
// encodings. The builders make the Microsoft (platform 3) subtable from other formats.
class TFontFileCMapSegmentMappingRecord : public TFontFileCMapShortFormatRecord {
public:
    uint16_t GetFormat() const override { return 4; }
    uint32_t GetSize() const override;
    void Read(TPDFBytesStream& reader, int64_t tableEnd) override;
    void Write(TPDFBytesStream& stream) const override;
    uint16_t MapCode(uint32_t code) const override;
    // Byte codes from segments starting below 256; a Microsoft symbol subtable's segments
    // in the 0xF000 area count as byte codes.
    void UpdateEncoding(TFontFileByteEncoding& encoding) const override;

    // Puts the segments in the form platforms search: sorted by end code without overlaps
    // (the segment with the lower end code keeps shared codes), no empty segments, closed
    // by the 0xFFFF segment. Glyph-array references follow their segments. True when
    // something had to change.
    bool Validate();
    // One value per segment before the closing one: start code << 16 | end code.
    std::vector<uint32_t> GetGlyphRanges() const;
    // glyph name -> code for the codes this subtable maps to a named glyph (a code of the
    // lowest start wins). False when a mapped glyph has no entry in glyphNames.
    bool CreateGlyphMapping(const std::vector<std::string>& glyphNames,
                            std::map<std::string, uint16_t, std::less<>>& mapping) const;

    static std::unique_ptr<TFontFileCMapSegmentMappingRecord> CreateDefault(uint16_t encodingID);
    static std::unique_ptr<TFontFileCMapSegmentMappingRecord>
    CreateFromTrimmedMapping(uint16_t encodingID, const TFontFileCMapTrimmedMappingRecord& source);
    static std::unique_ptr<TFontFileCMapSegmentMappingRecord>
    CreateFromByteEncoding(uint16_t encodingID, const TFontFileCMapByteEncodingRecord& source);
    static std::unique_ptr<TFontFileCMapSegmentMappingRecord>
    CreateFromSegmentMapping(uint16_t encodingID, const TFontFileCMapSegmentMappingRecord& source);
    // The groups' codes of the Basic Multilingual Plane.
    static std::unique_ptr<TFontFileCMapSegmentMappingRecord>
    CreateFromSegmentedCoverage(uint16_t encodingID, const TFontFileCMapSegmentedCoverageRecord& source);
    // One single-code segment per (code, glyph) pair, sorted by code (the first pair of a code
    // wins); without pairs a [0, 0] segment; closed by the 0xFFFF segment.
    static std::unique_ptr<TFontFileCMapSegmentMappingRecord>
    CreateFromCodes(uint16_t encodingID, std::vector<std::pair<uint16_t, uint16_t>> codes);

    uint16_t FSegCount = 0;
    std::vector<uint16_t> FEndCode;
    std::vector<uint16_t> FStartCode;
    std::vector<int16_t> FIdDelta;
    std::vector<uint16_t> FIdRangeOffset;
    std::vector<uint16_t> FGlyphIdArray;
    // Set by Read when the segments are in increasing order without overlaps; a lookup then
    // searches them by halves (text extraction asks for every 16-bit code). Built segments
    // clear it.
    bool FSortedSegments = false;

private:
    uint16_t MapSegment(size_t segment, uint32_t code) const;
    void AddSegment(uint16_t start, uint16_t end, int16_t delta, uint16_t rangeOffset);
    void AddClosingSegment() { AddSegment(0xFFFF, 0xFFFF, 1, 0); }
};

} // namespace quillan
