#pragma once

#include "pdf/base/PDFStreamFilter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillan {

// Reduces an image's samples by averaging factor × factor boxes while its rows arrive, so
// that a large image drawn small is never held at full size. Rows are packed samples of 1,
// 2, 4, 8 or 16 bits, widened to bytes as the colour spaces widen them; the last row and
// column of boxes may be partial. The result has ceil(width / factor) × ceil(height / factor)
// pixels of components bytes.
class TPDFSampleReducer final : public IPDFByteSink {
public:
    // The longest row reduced as it comes, in bytes (as stored or widened, for any component
    // count and depth): the row buffers are made before any data arrive, so a declared width
    // alone must not size them beyond this. Wider images are decoded whole, as far as their
    // data go.
    static constexpr int64_t MaxRowSize = int64_t{16} << 20;

    TPDFSampleReducer(int64_t width, int64_t height, int components, int bitsPerComponent, uint32_t factor);
    // Colour indices of 1, 2, 4 or 8 bits, looked up in the palette (entryComponents bytes an
    // entry, 2^bitsPerComponent entries) before they are averaged: the result has
    // entryComponents bytes a pixel.
    TPDFSampleReducer(int64_t width, int64_t height, int bitsPerComponent, uint32_t factor, std::string palette,
                      int entryComponents);

    // Takes the next bytes of the rows; false once every row has come.
    bool Write(const uint8_t* bytes, size_t count) override;
    // Nothing has come.
    bool IsEmpty() const { return FRows == 0 && FFill == 0; }
    // The whole rows that have come.
    int64_t GetRowCount() const { return FRows; }
    // Rows (and the rest of a row) that never came count as zero bytes.
    void FillMissingRows();
    // The reduced samples, once every row has come.
    std::string TakeResult() { return std::move(FResult); }
    int64_t GetReducedWidth() const { return FReducedWidth; }
    int64_t GetReducedHeight() const { return FReducedHeight; }

private:
    TPDFSampleReducer(int64_t width, int64_t height, int storedComponents, int bitsPerComponent, uint32_t factor,
                      std::string palette, int components);
    void AddRow(const uint8_t* row);
    void AddBytes(const uint8_t* samples);
    void AddBits(const uint8_t* row);
    void AddIndices(const uint8_t* row);
    void EmitBoxRow();

    const int64_t FWidth;
    const int64_t FHeight;
    // Components a pixel has in the rows as stored and once widened (or looked up).
    const int FStoredComponents;
    const int FComponents;
    const int FBitsPerComponent;
    const uint32_t FFactor;
    const int64_t FReducedWidth;
    const int64_t FReducedHeight;
    const size_t FRowSize;
    std::vector<uint8_t> FRow;
    size_t FFill = 0;
    int64_t FRows = 0;
    std::vector<uint32_t> FSums;
    std::vector<uint8_t> FWidened;
    // Every value a sample of fewer than 8 bits can take, widened.
    uint8_t FScaled[16] = {};
    std::string FPalette;
    std::string FResult;
};

} // namespace quillan
