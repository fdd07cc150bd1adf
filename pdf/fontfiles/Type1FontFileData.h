#pragma once

#include "Type1FontProgram.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quillan {

// The Type 1 program of a FontFile stream, split into clear text, encrypted part and trailer
// (the zeros and "cleartomark"). The clear text is rebuilt from the parsed program on first
// request, so that the platform sees the registration name and a plain font dictionary.
class TPDFType1FontFileData {
public:
    // The decoded stream data and its Length1, Length2 and Length3 (nullopt when missing).
    // A missing or negative length, or data shorter than their sum, is a format error
    // (EPDFAbortException). PFB-wrapped data is unwrapped and its segment lengths used.
    static std::unique_ptr<TPDFType1FontFileData> Parse(const TPDFFontProgramOwner& font, std::string data,
                                                        std::optional<int64_t> length1, std::optional<int64_t> length2,
                                                        std::optional<int64_t> length3);

    // PFB segments 1, 2 and 3 made back to back; false when the data is not PFB-wrapped.
    static bool UnwrapPFB(std::string& data, int64_t& plainTextLength, int64_t& cipherTextLength,
                          int64_t& nullSegmentLength);

    // The rebuilt program: rebuilt clear text, then the encrypted part and trailer as read.
    // Errors of the program's PostScript reach the caller.
    const std::string& GetActualData();
    int64_t GetActualPlainTextLength();
    // None when the data defines no usable program.
    const TType1FontGlyphMapping* GetGlyphMapping();
    // The encrypted part and the trailer as read.
    std::string_view GetCipherText() const;
    std::string_view GetNullSegment() const;
    // Frees the glyph mapping.
    void Clear();

    TPDFFontProgramOwner FFont;
    // Clear text, encrypted part and trailer back to back.
    std::string FData;
    int64_t FPlainTextLength = 0;
    int64_t FCipherTextLength = 0;
    int64_t FNullSegmentLength = 0;
    std::string FActualData;
    int64_t FActualPlainTextLength = 0;
    std::unique_ptr<TType1FontGlyphMapping> FGlyphMapping;

private:
    void Split();
    void EnsureActualData();

    std::mutex FLock;
    bool FHasActualData = false;
};

} // namespace quillan
