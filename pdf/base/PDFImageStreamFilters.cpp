#include "PDFImageStreamFilters.h"

#include "PDFBase.h"
#include "pdf/common/PDFExceptions.h"
#include "PDFUtils.h"
#include "pdf/codecs/CCITTFaxDecoder.h"
#include "pdf/codecs/CodecException.h"
#include "pdf/codecs/JBIG2Image.h"
#include "pdf/common/PDFWarnings.h"

#include <algorithm>

namespace quillan {

// ---- DCT

void TPDFDCTDecodeFilter::Initialize(TPDFBase* parameters)
{
    FColorTransform = PDFInvalidValue;
    TPDFDictionary* dictionary = PDFFilterParametersDictionary(parameters);
    if (!dictionary || !dictionary->GetObject("ColorTransform"))
        return;
    const int32_t value = dictionary->GetInteger("ColorTransform", PDFInvalidValue);
    if (value != 0 && value != 1)
        TPDFUtils::Abort();
    FColorTransform = value;
}

void TPDFDCTDecodeFilter::DoDecode(std::string_view data, std::string& result)
{
    result.assign(data);
}

bool TPDFDCTDecodeFilter::DecodeJPEG(std::string_view /*jpeg*/, TPDFDecodedBitmap& /*bitmap*/)
{
    return false;
}

TPDFDocumentDecodedImageData TPDFDCTDecodeFilter::DecodeImageData(std::string_view data, int32_t width,
                                                                  int32_t componentCount, int32_t height)
{
    std::string_view jpeg = data;
    while (!jpeg.empty() && TPDFUtils::IsWhiteSpace(static_cast<uint8_t>(jpeg.front())))
        jpeg.remove_prefix(1);

    TPDFDecodedBitmap bitmap;
    try {
        if (!DecodeJPEG(jpeg, bitmap))
            return TPDFCustomStreamFilter::DecodeImageData(data, width, componentCount, height);
    } catch (const EPDFAbortException&) {
        return {};
    }

    if (width <= 0 || height <= 0 || componentCount <= 0)
        return {};
    const uint64_t components = static_cast<uint64_t>(componentCount);
    const uint64_t rowSize = uint64_t{static_cast<uint32_t>(width)} * components;
    if (rowSize * static_cast<uint64_t>(height) > PDFMaxFilterOutput)
        return {};

    TPDFDocumentDecodedImageData result{std::string(rowSize * static_cast<uint64_t>(height), '\0'), pfUnknown};
    auto* out = reinterpret_cast<uint8_t*>(result.Data.data());
    const auto* pixels = reinterpret_cast<const uint8_t*>(bitmap.Pixels.data());
    const size_t rows = std::min<size_t>(static_cast<size_t>(height), bitmap.Height);
    for (size_t y = 0; y < rows; ++y) {
        const uint64_t source = uint64_t{y} * bitmap.Stride;
        if (source >= bitmap.Pixels.size())
            break;
        // Only the bytes inside this row of the decoded image are read.
        const uint64_t usable = std::min<uint64_t>({rowSize, bitmap.Stride, bitmap.Pixels.size() - source});
        const uint64_t pixelCount = usable / components;
        const uint8_t* in = pixels + source;
        uint8_t* row = out + y * rowSize;
        for (uint64_t x = 0; x < pixelCount; ++x) {
            const uint8_t* pixel = in + x * components;
            uint8_t* target = row + x * components;
            if (components == 4) {
                for (int k = 0; k < 4; ++k)
                    target[k] = static_cast<uint8_t>(255 - pixel[k]);
            } else {
                std::reverse_copy(pixel, pixel + components, target);
            }
        }
    }
    return result;
}

// ---- CCITT fax

void TPDFCCITTFaxDecodeFilter::Initialize(TPDFBase* parameters)
{
    TPDFDictionary* dictionary = PDFFilterParametersDictionary(parameters);
    if (!dictionary)
        return;
    const int32_t k = dictionary->GetInteger("K", 0);
    if (k < 0) {
        FEncodingScheme = fesTwoDimensional;
    } else if (k == 0) {
        FEncodingScheme = fesOneDimensional;
    } else {
        FEncodingScheme = fesMixed;
        FTwoDimensionalLineCount = k - 1;
    }
    FEndOfLine = dictionary->GetBoolean("EndOfLine", FEndOfLine);
    FEncodedByteAlign = dictionary->GetBoolean("EncodedByteAlign", FEncodedByteAlign);
    FColumns = dictionary->GetInteger("Columns", FColumns);
    FRows = dictionary->GetInteger("Rows", FRows);
    FEndOfBlock = dictionary->GetBoolean("EndOfBlock", FEndOfBlock);
    FBlackIs1 = dictionary->GetBoolean("BlackIs1", FBlackIs1);
    FDamagedRowsBeforeError = dictionary->GetInteger("DamagedRowsBeforeError", FDamagedRowsBeforeError);
}

void TPDFCCITTFaxDecodeFilter::DoDecode(std::string_view data, std::string& result)
{
    TPDFCCITTFaxParameters parameters;
    parameters.K = FEncodingScheme == fesTwoDimensional ? -1
                   : FEncodingScheme == fesOneDimensional ? 0
                                                          : FTwoDimensionalLineCount + 1;
    parameters.Columns = FColumns;
    parameters.Rows = FRows;
    parameters.EndOfLine = FEndOfLine;
    parameters.EncodedByteAlign = FEncodedByteAlign;
    parameters.EndOfBlock = FEndOfBlock;
    parameters.BlackIs1 = FBlackIs1;
    parameters.DamagedRowsBeforeError = FDamagedRowsBeforeError;
    try {
        TPDFCCITTFaxDecoder decoder(parameters);
        result = decoder.Decode(data);
        if (decoder.GetDamaged())
            PDFWarn("CCITT fax data", decoder.GetErrorMessage());
    } catch (const ECodecException& error) {
        PDFWarn("CCITT fax data", error);
        TPDFUtils::Abort();
    }
}

// ---- JBIG2

void TPDFJBIG2DecodeFilter::Initialize(TPDFBase* parameters)
{
    FGlobalSegments.clear();
    TPDFDictionary* dictionary = PDFFilterParametersDictionary(parameters);
    if (!dictionary)
        return;
    TPDFBase* globals = dictionary->GetObject("JBIG2Globals");
    // A null value (or a reference to nothing) is the same as no value.
    if (!globals || globals->GetObjectType() == otNull)
        return;
    TPDFStream* stream = nullptr;
    if (globals->GetObjectType() == otStream)
        stream = static_cast<TPDFStream*>(globals);
    else if (globals->GetObjectType() == otDictionary)
        stream = static_cast<TPDFDictionary*>(globals)->FStreamRef;
    if (!stream)
        TPDFUtils::Abort();
    FGlobalSegments = stream->GetUncompressedData();
}

void TPDFJBIG2DecodeFilter::DoDecode(std::string_view data, std::string& result)
{
    result = TJBIG2Image::Decode(data, FGlobalSegments);
}

// ---- JPEG 2000

void TPDFJPXDecodeFilter::DoDecode(std::string_view /*data*/, std::string& /*result*/)
{
    TPDFUtils::Abort();
}

bool TPDFJPXDecodeFilter::DecodeJPX(std::string_view /*data*/, int32_t& /*componentCount*/, std::string& /*pixels*/)
{
    return false;
}

TPDFDocumentDecodedImageData TPDFJPXDecodeFilter::DecodeImageData(std::string_view data, int32_t width,
                                                                  int32_t componentCount, int32_t height)
{
    TPDFDocumentDecodedImageData result;
    try {
        if (!DecodeJPX(data, componentCount, result.Data))
            return TPDFCustomStreamFilter::DecodeImageData(data, width, componentCount, height);
    } catch (const EPDFAbortException&) {
        return {};
    }
    result.Format = componentCount == 1 ? pfGray8bit : pfArgb24bpp;
    return result;
}

} // namespace quillan
