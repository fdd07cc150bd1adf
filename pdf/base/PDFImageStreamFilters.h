#pragma once

#include "PDFStreamFilter.h"
#include "PDFUtils.h"

#include <cstdint>
#include <string>

namespace quillan {

// Pixels as an image decoder delivers them: Height rows of Stride bytes, top to bottom, each
// pixel Components bytes (grey; red, green, blue; or cyan, magenta, yellow, black with 0 for
// no ink).
struct TPDFDecodedBitmap {
    std::string Pixels;
    size_t Stride = 0;
    size_t Height = 0;
    size_t Width = 0;
    int32_t Components = 0;
    // The decoder reduced the image by this factor while decoding (1 for the full size).
    uint32_t ScaleDenominator = 1;
    // Width × Height opacity bytes when the data carry an alpha channel; else empty.
    std::string Alpha;
    // As in TPDFDocumentDecodedImageData.
    int32_t CodedBitsPerComponent = 0;
};

// JPEG data. Decode leaves them as they are (the image reader decodes them);
// DecodeImageData turns them into pixels.
class TPDFDCTDecodeFilter : public TPDFCustomStreamFilter {
public:
    static constexpr std::string_view ClassName = "DCTDecode";
    static constexpr std::string_view ClassShortName = "DCT";

    // ColorTransform may only be 0 or 1; any other value is a format error.
    void Initialize(TPDFBase* parameters) override;
    std::string_view GetName() const override { return ClassName; }
    std::string_view GetShortName() const override { return ClassShortName; }

    // The image as rows of pixels, reduced while decoding when the target allows it. At full
    // size the pixels are fitted to width × height (missing rows and pixels stay zero); a
    // reduced image reports its own size. When the JPEG holds as many components as the
    // image's colour space, the format is left to the colour space; otherwise grey and
    // colour data are delivered as pfGray8bit and pfArgb24bpp (red, green, blue). Data that
    // cannot be decoded give no pixels.
    TPDFDocumentDecodedImageData DecodeImageData(std::string_view data, int32_t width, int32_t componentCount,
                                                 int32_t height, TPDFImageDecodeHints target = {}) override;

    bool DecodesToPixels() const override { return true; }

    // The ColorTransform parameter, or PDFInvalidValue when absent (the decoder decides).
    int32_t GetColorTransform() const { return FColorTransform; }

protected:
    void DoDecode(std::string_view data, std::string& result) override;
    // Decodes the JPEG stream; false when nothing could be decoded.
    virtual bool DecodeJPEG(std::string_view jpeg, TPDFImageDecodeHints target, TPDFDecodedBitmap& bitmap);

    int32_t FColorTransform = PDFInvalidValue;
};

enum TPDFCCITTFaxEncodingScheme : uint8_t {
    fesTwoDimensional = 0,
    fesOneDimensional = 1,
    fesMixed = 2,
};

// CCITT Group 3 and Group 4 fax data. Holds the parameters the fax decoder reads.
class TPDFCCITTFaxDecodeFilter : public TPDFCustomStreamFilter {
public:
    static constexpr std::string_view ClassName = "CCITTFaxDecode";
    static constexpr std::string_view ClassShortName = "CCF";

    void Initialize(TPDFBase* parameters) override;
    std::string_view GetName() const override { return ClassName; }
    std::string_view GetShortName() const override { return ClassShortName; }

    TPDFCCITTFaxEncodingScheme FEncodingScheme = fesOneDimensional;
    // For the mixed scheme: how many two-dimensional lines may follow a one-dimensional one.
    int32_t FTwoDimensionalLineCount = 0;
    bool FEndOfLine = false;
    bool FEncodedByteAlign = false;
    int32_t FColumns = 1728;
    // 0: as many lines as the data hold.
    int32_t FRows = 0;
    bool FEndOfBlock = true;
    bool FBlackIs1 = false;
    int32_t FDamagedRowsBeforeError = 0;

protected:
    // Rows of ceil(Columns / 8) bytes, first pixel in the high bit; rows before damaged data
    // are kept.
    void DoDecode(std::string_view data, std::string& result) override;
};

// JBIG2 data, with the global segments shared by several images.
class TPDFJBIG2DecodeFilter : public TPDFCustomStreamFilter {
public:
    static constexpr std::string_view ClassName = "JBIG2Decode";
    static constexpr std::string_view ClassShortName = "JBIG2Decode";

    // Reads the decoded data of the JBIG2Globals stream; a value that is not a stream is a
    // format error.
    void Initialize(TPDFBase* parameters) override;
    std::string_view GetName() const override { return ClassName; }
    std::string_view GetShortName() const override { return ClassShortName; }

    const std::string& GetGlobalSegments() const { return FGlobalSegments; }

protected:
    // The page as rows of ceil(width / 8) bytes with 1 bits white, as image samples read.
    void DoDecode(std::string_view data, std::string& result) override;

    std::string FGlobalSegments;
};

// JPEG 2000 data: only DecodeImageData can make sense of them.
class TPDFJPXDecodeFilter : public TPDFCustomStreamFilter {
public:
    static constexpr std::string_view ClassName = "JPXDecode";
    static constexpr std::string_view ClassShortName = "JPX";

    std::string_view GetName() const override { return ClassName; }
    std::string_view GetShortName() const override { return ClassShortName; }

    // 8-bit grey for one component, 24-bit colour (red, green, blue) for three; reduced
    // while decoding when the target allows it. Data that cannot be decoded give no pixels.
    TPDFDocumentDecodedImageData DecodeImageData(std::string_view data, int32_t width, int32_t componentCount,
                                                 int32_t height, TPDFImageDecodeHints target = {}) override;
    bool DecodesToPixels() const override { return true; }

protected:
    // Always a format error: the data are not a byte stream anyone could read.
    void DoDecode(std::string_view data, std::string& result) override;
    // Decodes the JPEG 2000 data into interleaved 8-bit pixels, dropping reduceLevels of the
    // finest resolution levels; false when nothing could be
    // decoded.
    virtual bool DecodeJPX(std::string_view data, int reduceLevels, TPDFDecodedBitmap& bitmap);
};

} // namespace quillan
