/*
 * Turns the image-compressed streams of a PDF (JPEG, CCITT fax, JBIG2, JPEG 2000) into usable data
 * by handing them to separate codecs. Initialize reads the filter parameters into fields that
 * later decoding passes on, so it has to run first when a stream has parameters. Fax and JBIG2
 * data come out of DoDecode as bytes, while JPEG and JPEG 2000 pixels come from DecodeImageData,
 * which fills a TPDFDecodedBitmap and has PDFArrangeDecodedPixels shape it for the image. A failed
 * decode there gives an empty result, whereas a parameter that Initialize rejects or undecodable
 * fax data abort.
 */
#include "PDFImageStreamFilters.h"

#include "PDFBase.h"
#include "PDFColor.h"
#include "pdf/common/PDFExceptions.h"
#include "PDFUtils.h"
#include "pdf/codecs/CCITTFaxDecoder.h"
#include "pdf/codecs/CodecException.h"
#include "pdf/codecs/JBIG2Image.h"
#include "pdf/codecs/JPXDecoder.h"
#include "pdf/common/PDFWarnings.h"
#include "platform/PDFJpegDecoder.h"

#include <algorithm>

namespace quillan {

namespace {

// The decoder's pixels as image samples. At full size they are fitted to the declared size,
// so that the samples line up with the image's rows whatever the data hold; a reduced image
// keeps its own size. Pixels of as many components as the colour space wants are left to it;
// others become grey or red-green-blue pixels.
TPDFDocumentDecodedImageData PDFArrangeDecodedPixels(const TPDFDecodedBitmap& bitmap, int32_t width,
                                                     int32_t componentCount, int32_t height)
{
    // The division by the component count further down needs it positive, and a nonzero width and
    // height keep an empty Alpha from matching the size test at the end.
    if (bitmap.Components <= 0 || bitmap.Width == 0 || bitmap.Height == 0)
        return {};
    TPDFDocumentDecodedImageData result;
    uint64_t columns = bitmap.Width;
    uint64_t rows = bitmap.Height;
    // Width and Height are set in the result only for a reduced image; at full size they keep
    // their defaults, since the declared size applies.
    if (bitmap.ScaleDenominator <= 1) {
        if (width <= 0 || height <= 0)
            return {};
        columns = static_cast<uint32_t>(width);
        rows = static_cast<uint32_t>(height);
    } else {
        result.Width = static_cast<int32_t>(columns);
        result.Height = static_cast<int32_t>(rows);
    }
    const int32_t source = bitmap.Components;
    int32_t target = source;
    // Format is set only on a mismatch. Four components for a three-component space give target 3
    // and converted pixels; two components for a three-component space have no conversion and give
    // no pixels.
    if (source != componentCount) {
        if (source == 1) {
            result.Format = pfGray8bit;
        } else if (source == 3 || source == 4) {
            result.Format = pfArgb24bpp;
            target = 3;
        } else {
            return {};
        }
    }
    const uint64_t rowSize = columns * static_cast<uint64_t>(target);
    // Tested before the buffer is allocated, because the dimensions come from the file and may ask
    // for far more than the filter limit.
    if (rowSize * rows > PDFGetMaxFilterOutput())
        return {};
    result.Data.assign(rowSize * rows, '\0');
    auto* out = reinterpret_cast<uint8_t*>(result.Data.data());
    const auto* pixels = reinterpret_cast<const uint8_t*>(bitmap.Pixels.data());
    // Only what the bitmap really holds is copied. Declared 10 × 10 with a decoded 8 × 6 of three
    // components (stride 24, 144 bytes) copies 8 columns and 6 rows; the other samples keep the
    // zeros from the assign above. A zero stride yields no rows instead of a division by zero.
    const uint64_t usableColumns = std::min<uint64_t>(columns, bitmap.Stride / static_cast<uint64_t>(source));
    const uint64_t usableRows = std::min<uint64_t>({rows, bitmap.Height, bitmap.Stride ? bitmap.Pixels.size() / bitmap.Stride : 0});
    for (uint64_t y = 0; y < usableRows; ++y) {
        const uint8_t* in = pixels + y * bitmap.Stride;
        uint8_t* row = out + y * rowSize;
        if (source == target) {
            std::copy_n(in, usableColumns * static_cast<uint64_t>(source), row);
            continue;
        }
        // Four inks shown without a four-component colour space: a plain ink conversion.
        for (uint64_t x = 0; x < usableColumns; ++x) {
            const uint8_t* ink = in + x * 4;
            const TPDFRGBBytes rgb = TPDFARGBColor::ConvertToBytes(ink[0], ink[1], ink[2], ink[3]);
            row[x * 3] = rgb.Red;
            row[x * 3 + 1] = rgb.Green;
            row[x * 3 + 2] = rgb.Blue;
        }
    }
    // Opacity is taken only when there is exactly one byte per decoded pixel. It starts as 0xFF,
    // so pixels outside the decoded area are opaque.
    if (bitmap.Alpha.size() == bitmap.Width * bitmap.Height) {
        // The opacity fitted to the same rows and columns as the pixels.
        result.Alpha.assign(columns * rows, '\xFF');
        for (uint64_t y = 0; y < std::min<uint64_t>(rows, bitmap.Height); ++y)
            std::copy_n(bitmap.Alpha.data() + y * bitmap.Width, std::min<uint64_t>(columns, bitmap.Width),
                        result.Alpha.data() + y * columns);
    }
    return result;
}

} // namespace

// ---- DCT

void TPDFDCTDecodeFilter::Initialize(TPDFBase* parameters)
{
    // Reset first, so that initializing again without the parameter does not keep an earlier
    // value. Presence is tested before the value is read, because a missing entry is allowed while
    // a wrong one aborts.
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

bool TPDFDCTDecodeFilter::DecodeJPEG(std::string_view jpeg, TPDFImageDecodeHints target, TPDFDecodedBitmap& bitmap)
{
    TPDFJpegDecodeOptions options;
    // The JPEG decoder takes -1 for an absent parameter, so the filter's own marker is translated
    // here.
    options.ColorTransform = FColorTransform == PDFInvalidValue ? -1 : FColorTransform;
    options.TargetWidth = target.Width;
    options.TargetHeight = target.Height;
    // Inks are normalized here unless the caller's hints say that its Decode array does the
    // inverting; doing both would invert them twice.
    options.NormalizeCMYK = !target.DecodeInverts;
    TPDFJpegImage image;
    if (!TPDFJpegDecoder::Decode(jpeg, options, image))
        return false;
    // Incomplete data still count as success: the caller gets the pixels decoded so far, and the
    // warning is the only sign of the damage.
    if (image.Incomplete)
        PDFWarn("JPEG data", "The JPEG data end early or are damaged; the image is drawn as far as it goes.");
    bitmap.Pixels = std::move(image.Pixels);
    bitmap.Stride = image.Stride;
    bitmap.Width = image.Width;
    bitmap.Height = image.Height;
    bitmap.Components = image.Components;
    bitmap.ScaleDenominator = image.ScaleDenominator;
    return true;
}

TPDFDocumentDecodedImageData TPDFDCTDecodeFilter::DecodeImageData(std::string_view data, int32_t width,
                                                                  int32_t componentCount, int32_t height,
                                                                  TPDFImageDecodeHints target)
{
    std::string_view jpeg = data;
    // Skips white space between the start of the stream and the JPEG data, so the decoder sees the
    // first marker at the front.
    while (!jpeg.empty() && TPDFUtils::IsWhiteSpace(static_cast<uint8_t>(jpeg.front())))
        jpeg.remove_prefix(1);

    // Pixels beyond the size the image declares are never shown: a frame larger than that is
    // decoded reduced, so that a few bytes declaring a huge frame cannot claim its memory.
    if (width > 0 && height > 0) {
        // A zero hint means no wish, so the declared size takes its place; otherwise the smaller
        // one wins. A hint of 400 for a declared width of 300 becomes 300, a hint of 100 stays
        // 100.
        target.Width = target.Width ? std::min<uint32_t>(target.Width, uint32_t(width)) : uint32_t(width);
        target.Height = target.Height ? std::min<uint32_t>(target.Height, uint32_t(height)) : uint32_t(height);
    }
    TPDFDecodedBitmap bitmap;
    try {
        if (!DecodeJPEG(jpeg, target, bitmap))
            return {};
    } catch (const EPDFAbortException&) {
        return {};
    }
    return PDFArrangeDecodedPixels(bitmap, width, componentCount, height);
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
        // Stored one lower than K and raised again in DoDecode: K = 4 is kept as 3 two-dimensional
        // lines and reaches the decoder as 4.
        FTwoDimensionalLineCount = k - 1;
    }
    // Each field is its own default, so a missing entry leaves the value the field already has,
    // such as 1728 columns. K differs: without it the scheme becomes one-dimensional.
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
        // Damage the decoder can live with only warns, and the rows in result are kept. An
        // exception from the codec is reported first and then turned into the abort that callers
        // of the filter expect.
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
    // Cleared before any early return, so segments from an earlier initialization are not combined
    // with data that name no globals.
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

bool TPDFJPXDecodeFilter::DecodeJPX(std::string_view data, int reduceLevels, TPDFDecodedBitmap& bitmap)
{
    TJPXImage image;
    try {
        image = TJPXDecoder::Decode(data, reduceLevels);
    } catch (const EPDFException& error) {
        // A decoder failure becomes a warning and false, so a broken image costs only its own
        // pixels.
        PDFWarn("JPEG 2000 data", error);
        return false;
    }
    if (image.Width <= 0 || image.Height <= 0 || image.ComponentCount <= 0)
        return false;
    bitmap.Width = static_cast<size_t>(image.Width);
    bitmap.Height = static_cast<size_t>(image.Height);
    bitmap.Components = image.ComponentCount;
    bitmap.Stride = bitmap.Width * static_cast<size_t>(image.ComponentCount);
    bitmap.Pixels.assign(image.Pixels.begin(), image.Pixels.end());
    bitmap.Alpha.assign(image.Alpha.begin(), image.Alpha.end());
    // Uses the levels the decoder reports as dropped, not the number requested. Two levels give 4,
    // which makes PDFArrangeDecodedPixels keep the reduced size; none gives 1, and the pixels are
    // fitted to the declared size.
    bitmap.ScaleDenominator = 1u << image.ReducedLevels;
    bitmap.CodedBitsPerComponent = image.BitsPerComponent;
    return true;
}

TPDFDocumentDecodedImageData TPDFJPXDecodeFilter::DecodeImageData(std::string_view data, int32_t width,
                                                                  int32_t componentCount, int32_t height,
                                                                  TPDFImageDecodeHints target)
{
    const uint32_t factor = PDFChooseImageReduction(width, height, target);
    int reduceLevels = 0;
    // Finds the largest power of two within the factor, since each dropped level halves both
    // sides: factor 1 gives 0 levels, 4 gives 2, and 5 also gives 2, so the image is never reduced
    // more than asked.
    while ((2u << reduceLevels) <= factor)
        ++reduceLevels;
    TPDFDecodedBitmap bitmap;
    try {
        if (!DecodeJPX(data, reduceLevels, bitmap))
            return {};
    } catch (const EPDFAbortException&) {
        return {};
    }
    TPDFDocumentDecodedImageData result = PDFArrangeDecodedPixels(bitmap, width, componentCount, height);
    // PDFArrangeDecodedPixels does not carry the coded depth over, so it is added here.
    result.CodedBitsPerComponent = bitmap.CodedBitsPerComponent;
    return result;
}

} // namespace quillan
