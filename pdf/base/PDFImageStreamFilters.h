#pragma once

#include "PDFStreamFilter.h"
#include "PDFUtils.h"

#include <cstdint>
#include <string>

namespace quillan {

// Pixels as an image decoder delivers them: Stride bytes per row, rows top to bottom, the
// bytes of a pixel in the decoder's own order.
struct TPDFDecodedBitmap {
    std::string Pixels;
    size_t Stride = 0;
    size_t Height = 0;
};

// JPEG data. Decode leaves them as they are (the image reader decodes them);
// DecodeImageData turns them into pixels through the image decoder of the platform.
class TPDFDCTDecodeFilter : public TPDFCustomStreamFilter {
public:
    static constexpr std::string_view ClassName = "DCTDecode";
    static constexpr std::string_view ClassShortName = "DCT";

    // ColorTransform may only be 0 or 1; any other value is a format error.
    void Initialize(TPDFBase* parameters) override;
    std::string_view GetName() const override { return ClassName; }
    std::string_view GetShortName() const override { return ClassShortName; }

    // The image as width × height pixels of componentCount bytes: four-component pixels
    // (CMYK, which JPEG writers store inverted) have every byte inverted, other pixels have
    // their components reversed (the decoder's blue-green-red becomes red-green-blue). Rows
    // or pixels the decoded image lacks stay zero. Without a JPEG decoder the data are
    // handed on undecoded.
    TPDFDocumentDecodedImageData DecodeImageData(std::string_view data, int32_t width, int32_t componentCount,
                                                 int32_t height) override;

    // The ColorTransform parameter, or PDFInvalidValue when absent (the decoder decides).
    int32_t GetColorTransform() const { return FColorTransform; }

protected:
    void DoDecode(std::string_view data, std::string& result) override;
    // The platform's JPEG decoder: fills the bitmap and returns true, or returns false when
    // none is available.
    virtual bool DecodeJPEG(std::string_view jpeg, TPDFDecodedBitmap& bitmap);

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

    // 8-bit grey for one component, 24-bit colour otherwise; without a JPEG 2000 decoder,
    // empty data.
    TPDFDocumentDecodedImageData DecodeImageData(std::string_view data, int32_t width, int32_t componentCount,
                                                 int32_t height) override;

protected:
    // Always a format error: the data are not a byte stream anyone could read.
    void DoDecode(std::string_view data, std::string& result) override;
    // The JPEG 2000 decoder: fills pixels (and may change the component count) and returns
    // true, or returns false when none is available.
    virtual bool DecodeJPX(std::string_view data, int32_t& componentCount, std::string& pixels);
};

} // namespace quillan
