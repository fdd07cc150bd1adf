/*
 * Reads images with their masks and turns them into canvas bitmaps. The properties give depth,
 * colour space, decode ranges and mask images; GetDecodedImageData then runs the filters and
 * shrinks the samples towards the size wanted, and CreateImageData converts colours, merges the
 * transparency and builds the premultiplied bitmap. Packed data can be averaged row by row through
 * a reducer, while other data is decoded whole first. Masks are images of the same class, decoded
 * the same way and turned into one opacity byte per pixel by GetOpacity. The object builder at the
 * end shares one image per object number through the document's image storage.
 */
#include "PDFDocumentImage.h"
#include "platform/PDFCanvasException.h"

#include "pdf/content/colorspaces/PDFColorSpaceTransformation.h"
#include "PDFDocumentImageDataStorage.h"
#include "PDFImageInterpolator.h"
#include "PDFSampleReducer.h"
#include "pdf/content/colorspaces/PDFSpecialColorSpaces.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/document/PDFDeferredObject.h"

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

bool IsNumber(const TPDFBase* object)
{
    return object && (object->GetObjectType() == otInteger || object->GetObjectType() == otDouble);
}

// The long key wins when both are present. An empty short key means there is no abbreviation to
// try.
TPDFBase* GetEntry(const TPDFDictionary& dictionary, std::string_view longKey, std::string_view shortKey)
{
    TPDFBase* value = dictionary.GetObject(longKey);
    return value || shortKey.empty() ? value : dictionary.GetObject(shortKey);
}

// A value of another type counts as missing and gives the fallback.
int32_t GetIntegerEntry(const TPDFDictionary& dictionary, std::string_view longKey, std::string_view shortKey,
                        int32_t fallback)
{
    TPDFBase* value = GetEntry(dictionary, longKey, shortKey);
    return IsNumber(value) ? value->GetIntegerValue() : fallback;
}

bool GetBooleanEntry(const TPDFDictionary& dictionary, std::string_view longKey, std::string_view shortKey)
{
    TPDFBase* value = GetEntry(dictionary, longKey, shortKey);
    return value && value->GetObjectType() == otBoolean && value->GetBooleanValue();
}

// Anything but an array gives an empty list, and elements that are not numbers are left out, so
// callers test the size of the result.
std::vector<double> GetNumbers(TPDFBase* object)
{
    std::vector<double> numbers;
    if (!object || object->GetObjectType() != otArray)
        return numbers;
    auto* array = static_cast<TPDFArray*>(object);
    for (int i = 0; i < array->Count(); ++i)
        if (TPDFBase* element = array->Elements(i); IsNumber(element))
            numbers.push_back(element->GetDoubleValue());
    return numbers;
}

// Whether the data's last filter is JPEG 2000, which gives whole bytes of its own depth.
bool IsJPXEncoded(const TPDFDictionary& dictionary)
{
    TPDFBase* filter = dictionary.GetObject("Filter");
    if (filter && filter->GetObjectType() == otArray) {
        auto* array = static_cast<TPDFArray*>(filter);
        // An array element can be a reference, so it is resolved before its type is tested. An
        // empty array counts as no filter.
        filter = array->Count() > 0 ? dictionary.ResolveValue(array->Elements(array->Count() - 1)) : nullptr;
    }
    return filter && filter->GetObjectType() == otName && static_cast<TPDFName*>(filter)->FValue == "JPXDecode";
}

// JPEG 2000 samples of fewer bits come widened to 0..255; colour indices need them as coded.
void NarrowToCodedDepth(std::string& samples, int32_t depth)
{
    // At depth 4 the maximum is 15, so the widened byte 51 becomes index 51 * 15 / 255 = 3 again.
    const double maximum = std::ldexp(1.0, depth) - 1;
    for (char& sample : samples)
        sample = static_cast<char>(std::lround(static_cast<uint8_t>(sample) * maximum / 255.0));
}

// Runs every filter but the last; data then views their output, held by intermediate.
void DecodeLeadingFilters(std::string_view& data, const std::vector<TPDFStreamFilterPtr>& filters,
                          std::string& intermediate)
{
    // The last filter is left to the caller, which either asks it for image data or lets it write
    // into a reducer. With one filter or none, data stays as it is.
    for (size_t i = 0; i + 1 < filters.size(); ++i) {
        intermediate = filters[i]->Decode(data);
        // The assignment above replaced the buffer that data may have been viewing, so data must
        // be pointed at the new one before the next filter reads it.
        data = intermediate;
    }
}

// The base components of every index a sample of bpc bits can hold, as the Indexed space
// looks them up: indices past the table, or whose entry the table cuts, give zeros.
std::string GetPalette(const TPDFIndexedColorSpace& space, int32_t bpc)
{
    // The alternate space must exist; GetAveragedPalette makes sure of that before the palette is
    // asked for.
    const size_t n = static_cast<size_t>(space.GetAlternateColorSpace()->GetComponentCount());
    const size_t entries = size_t{1} << bpc;
    std::string palette(entries * n, '\0');
    // Only entries complete in the table are copied. With 4 bits, a highest index of 9 and 30
    // bytes of RGB, that is min(16, 10, 10) = 10 entries, and indices 10 to 15 stay zero. The max
    // keeps a negative highest index from turning into a huge unsigned count.
    const size_t whole = std::min({entries, space.FLookupTable.size() / n, size_t(std::max(space.FMaxIndex + 1, 0))});
    std::copy_n(space.FLookupTable.data(), whole * n, palette.data());
    return palette;
}

// Rows are padded to whole bytes: 10 pixels of one 1-bit component take 2 bytes.
int64_t RowSize(int64_t width, int64_t components, int64_t bitsPerComponent)
{
    return (width * components * bitsPerComponent + 7) / 8;
}

// The factor that brings the image within what a canvas bitmap can hold.
uint32_t FitToCanvas(int64_t width, int64_t height, uint32_t factor)
{
    // Sides round up because a partial block at the edge still yields a pixel: 1001 pixels at
    // factor 4 give 251.
    auto side = [&](int64_t value) { return (value + factor - 1) / factor; };
    while (factor < 1024 && (side(width) > CanvasMaxBitmapSide || side(height) > CanvasMaxBitmapSide ||
                             side(width) * side(height) > CanvasMaxBitmapPixels))
        factor *= 2;
    return factor;
}

// Red, green, blue per pixel from any of the colour layouts.
std::string ToRGB(const std::string& colors, TPDFPixelFormat format, int64_t width, int64_t height)
{
    // In this layout the data holds three bytes per pixel already, without alpha.
    if (format == pfArgb24bpp)
        return colors;
    std::string rgb(static_cast<size_t>(width * height * 3), '\0');
    const auto* in = reinterpret_cast<const uint8_t*>(colors.data());
    auto* out = reinterpret_cast<uint8_t*>(rgb.data());
    // One-bit rows start on a byte boundary, so each row is located by its padded size and not by
    // a running bit count.
    const int64_t rowSize = (width + 7) / 8;
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x) {
            uint8_t value;
            if (format == pfGray1bit)
                value = (in[y * rowSize + x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
            else
                value = in[y * width + x];
            uint8_t* pixel = out + (y * width + x) * 3;
            pixel[0] = pixel[1] = pixel[2] = value;
        }
    return rgb;
}

// Colours are multiplied by alpha, as the bitmap stores them. Adding 127 rounds to the nearest
// value: 200 at alpha 128 gives 100. Full opacity skips the arithmetic, as it would change
// nothing.
uint32_t Premultiplied(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    if (alpha == 255)
        return 0xFF000000u | uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
    auto scale = [alpha](uint8_t value) { return uint32_t((value * alpha + 127) / 255); };
    return uint32_t{alpha} << 24 | scale(red) << 16 | scale(green) << 8 | scale(blue);
}

// The canvas bitmap of colours in one of the layouts, with one alpha byte per pixel or opaque.
std::shared_ptr<TCanvasBitmap> MakeBitmap(const std::string& colors, TPDFPixelFormat format, int32_t width,
                                          int32_t height, const std::string* alpha)
{
    // The buffers are indexed without a bounds check: colors must hold the full layout for width
    // and height, and alpha, if given, one byte for each pixel.
    auto bitmap = std::make_shared<TCanvasBitmap>(width, height);
    const auto* in = reinterpret_cast<const uint8_t*>(colors.data());
    const auto* opacity = alpha ? reinterpret_cast<const uint8_t*>(alpha->data()) : nullptr;
    const int64_t packedRow = (int64_t{width} + 7) / 8;
    for (int32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bitmap->GetScanline(y));
        for (int32_t x = 0; x < width; ++x) {
            // The product is formed in 64 bits so that large images do not overflow it.
            const int64_t index = int64_t{y} * width + x;
            const uint8_t a = opacity ? opacity[index] : 255;
            uint8_t r, g, b;
            if (format == pfArgb24bpp) {
                r = in[index * 3];
                g = in[index * 3 + 1];
                b = in[index * 3 + 2];
            } else if (format == pfGray1bit) {
                r = g = b = (in[y * packedRow + x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
            } else {
                r = g = b = in[index];
            }
            row[x] = Premultiplied(r, g, b, a);
        }
    }
    return bitmap;
}

// Undoes the pre-blending with the matte colour: c = m + (c' − m) / α.
void RemoveMatte(std::string& rgb, const std::string& alpha, const std::vector<double>& matte)
{
    // Needs one alpha byte per RGB pixel, hence image and mask must have been brought to one size.
    // The matte has one value, used for all three channels, or three.
    uint8_t m[3];
    for (int k = 0; k < 3; ++k)
        m[k] = static_cast<uint8_t>(std::lround(std::clamp(matte[matte.size() == 1 ? 0 : size_t(k)], 0.0, 1.0) * 255));
    auto* pixels = reinterpret_cast<uint8_t*>(rgb.data());
    const auto* opacity = reinterpret_cast<const uint8_t*>(alpha.data());
    for (size_t i = 0; i < alpha.size(); ++i) {
        const int a = opacity[i];
        // Alpha 0 would divide by zero and has no colour to recover; at 255 the formula returns
        // the colour unchanged.
        if (a == 0 || a == 255)
            continue;
        for (int k = 0; k < 3; ++k) {
            // With a white matte (255), a stored 200 at alpha 128 becomes 255 - 55 * 255 / 128 =
            // 146. Stored colours that no blend could give may leave the byte range, so the result
            // is clamped.
            const int value = m[k] + (int(pixels[i * 3 + k]) - m[k]) * 255 / a;
            pixels[i * 3 + k] = static_cast<uint8_t>(std::clamp(value, 0, 255));
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Reading

TPDFDocumentImage::~TPDFDocumentImage()
{
    // The list is taken out under the lock but walked without it, so a storage that calls
    // RemoveListener in response finds the lock free.
    std::vector<TPDFDocumentImageDataStorage*> listeners;
    {
        std::lock_guard lock(FListenerLock);
        listeners.swap(FListeners);
    }
    for (TPDFDocumentImageDataStorage* storage : listeners)
        storage->Remove(this);
}

// Builds an image from data and filters handed over directly, without a stream; GetEncodedData
// then serves FData. Width, height and depth are taken as given, and are checked only when
// decoding.
TPDFPtr<TPDFDocumentImage> TPDFDocumentImage::Create(std::string data, TPDFDictionary* dictionary, bool hasMask,
                                                     int32_t bitsPerComponent, int32_t height, int32_t width,
                                                     std::vector<TPDFStreamFilterPtr> filters,
                                                     TPDFCustomColorSpace* colorSpace)
{
    auto image = MakePDF<TPDFDocumentImage>();
    image->FData = std::move(data);
    image->FDictionary = dictionary;
    image->FHasMask = hasMask;
    image->FBitsPerComponent = bitsPerComponent;
    image->FHeight = height;
    image->FWidth = width;
    image->FFilters = std::move(filters);
    image->FColorSpace = colorSpace;
    // Must be set before ReadDecodeRanges, which takes one range per component.
    image->FComponentCount = hasMask ? 1 : (colorSpace ? colorSpace->GetComponentCount() : 0);
    if (dictionary) {
        image->ReadDecodeRanges(dictionary, "D");
        image->FNeedInterpolate = GetBooleanEntry(*dictionary, "Interpolate", "I");
    }
    return image;
}

// Gives null when the object does not lead to a stream with a reader dictionary; the image is then
// treated as having no such mask.
TPDFPtr<TPDFDocumentImage> TPDFDocumentImage::CreateMaskImage(TPDFDocumentRepository* repository, TPDFBase* object)
{
    TPDFBasePtr resolved(object);
    if (object && object->GetObjectType() == otIndirectReference && repository && object->FNumber != PDFInvalidValue)
        resolved = repository->ResolveObject(object->FNumber);
    if (!resolved || resolved->GetObjectType() != otStream)
        return nullptr;
    auto* stream = static_cast<TPDFStream*>(resolved.Get());
    auto* dictionary = dynamic_cast<TPDFReaderDictionary*>(stream->GetDictionary());
    if (!dictionary)
        return nullptr;
    auto image = MakePDF<TPDFDocumentImage>();
    // Set before ReadProperties, which reads no masks for a mask image. A mask that names itself
    // or its owner as its mask therefore cannot recurse.
    image->FIsMaskImage = true;
    image->SetRepository(repository);
    image->FStream = stream;
    image->ReadProperties(dictionary);
    return image;
}

// The order matters: depth, colour space and component count must be final before
// ReadDecodeRanges, and the depth before ReadMasks, which limits colour keys by it.
void TPDFDocumentImage::ReadProperties(TPDFReaderDictionary* dictionary)
{
    TPDFStreamObject::ReadProperties(dictionary);
    if (!dictionary)
        return;
    FBitsPerComponent = GetIntegerEntry(*dictionary, "BitsPerComponent", "", 1);
    FHeight = GetIntegerEntry(*dictionary, "Height", "", 0);
    FWidth = GetIntegerEntry(*dictionary, "Width", "", 0);
    FHasMask = GetBooleanEntry(*dictionary, "ImageMask", "");
    FNeedInterpolate = GetBooleanEntry(*dictionary, "Interpolate", "");
    FStructParent = GetIntegerEntry(*dictionary, "StructParent", "", PDFInvalidValue);
    FSMaskInData = GetIntegerEntry(*dictionary, "SMaskInData", "", 0);
    // JPEG 2000 data carry their own depth and come decoded as bytes: BitsPerComponent, and
    // Decode unless the image is a stencil, are ignored for them.
    FIsJPXEncoded = IsJPXEncoded(*dictionary);
    if (FIsJPXEncoded)
        FBitsPerComponent = 8;
    if (TPDFBase* intent = dictionary->GetObject("Intent"); intent && intent->GetObjectType() == otName)
        FIntent = static_cast<TPDFName*>(intent)->FValue;

    TPDFBasePtr colorSpace;
    GetObject("ColorSpace", dictionary, colorSpace);
    try {
        if (colorSpace)
            FColorSpace = TPDFCustomColorSpace::Parse(FRepository, colorSpace.Get(), nullptr);
    } catch (const EPDFException& error) {
        // A colour space that cannot be read does not reject the image. It leaves zero components,
        // and CreateImageData can still draw the picture if the decoder itself reports a gray or
        // RGB format.
        PDFWarn("image colour space", error);
        FColorSpace = nullptr;
    }
    // A stencil has one component of one bit whatever the dictionary says, and this also overrides
    // the depth of 8 set for JPEG 2000.
    if (FHasMask) {
        if (FBitsPerComponent != 1)
            FBitsPerComponent = 1;
        FComponentCount = 1;
    } else {
        FComponentCount = FColorSpace ? FColorSpace->GetComponentCount() : 0;
    }
    ReadDecodeRanges(dictionary, "");
    TPDFBasePtr matte;
    // The matte belongs to a soft mask's dictionary but is applied to the picture that uses the
    // mask, which reads it through FSoftMask.
    if (GetObject("Matte", dictionary, matte))
        FMatte = GetNumbers(matte.Get());
    if (!FIsMaskImage)
        ReadMasks(dictionary);
}

void TPDFDocumentImage::ReadDecodeRanges(TPDFDictionary* dictionary, std::string_view shortKey)
{
    // With no known components one range is still read, so that a mask without a colour space can
    // have its Decode honoured.
    const int components = FComponentCount > 0 ? FComponentCount : 1;
    const std::vector<double> numbers =
        FIsJPXEncoded && !FHasMask ? std::vector<double>() : GetNumbers(GetEntry(*dictionary, "Decode", shortKey));
    FDecodeRanges.clear();
    // An array too short for all components is ignored as a whole; surplus numbers are dropped.
    // For RGB, six numbers give three ranges.
    if (numbers.size() >= static_cast<size_t>(components) * 2) {
        for (int i = 0; i < components; ++i)
            FDecodeRanges.push_back({numbers[size_t(i) * 2], numbers[size_t(i) * 2 + 1]});
    } else if (FColorSpace && !FHasMask) {
        // The defaults depend on the colour space and the depth, so neither may change afterwards.
        FDecodeRanges = FColorSpace->CreateDefaultDecodeArray(FBitsPerComponent);
    } else {
        FDecodeRanges.push_back({0, 1});
    }
}

void TPDFDocumentImage::ReadMasks(TPDFReaderDictionary* dictionary)
{
    if (TPDFBase* softMask = dictionary->GetObject("SMask"))
        FSoftMask = CreateMaskImage(FRepository, softMask);
    if (FHasMask)
        return;
    TPDFBasePtr mask;
    if (!GetObject("Mask", dictionary, mask) || !mask)
        return;
    if (mask->GetObjectType() == otArray) {
        // An array is a colour key: a pair of lowest and highest sample value per component,
        // counted in stored samples. At 8 bits the pair -1, 300 becomes 0 to 255. A last number
        // without a partner is dropped.
        const std::vector<double> numbers = GetNumbers(mask.Get());
        const double maxValue = FBitsPerComponent > 0 && FBitsPerComponent < 32 ? std::ldexp(1.0, FBitsPerComponent) - 1 : 0;
        for (size_t i = 0; i + 1 < numbers.size(); i += 2)
            FColorKeyMask.push_back({std::max(std::trunc(numbers[i]), 0.0), std::min(std::trunc(numbers[i + 1]), maxValue)});
    } else if (TPDFBase* stored = dictionary->GetObject("Mask")) {
        FMask = CreateMaskImage(FRepository, stored);
    }
}

void TPDFDocumentImage::AddListener(TPDFDocumentImageDataStorage* storage)
{
    std::lock_guard lock(FListenerLock);
    // A storage is entered once however often it registers, so one destructor call reaches it
    // once.
    if (std::find(FListeners.begin(), FListeners.end(), storage) == FListeners.end())
        FListeners.push_back(storage);
}

void TPDFDocumentImage::RemoveListener(TPDFDocumentImageDataStorage* storage)
{
    std::lock_guard lock(FListenerLock);
    FListeners.erase(std::remove(FListeners.begin(), FListeners.end(), storage), FListeners.end());
}

// ---------------------------------------------------------------------------------------
// Decoding

bool TPDFDocumentImage::GetEncodedData(std::string_view& data, std::vector<TPDFStreamFilterPtr>& filters)
{
    // The view points into FData or the stream's raw data, not into a copy, so the image must
    // outlive its use.
    if (!FStream) {
        data = FData;
        filters = FFilters;
        return true;
    }
    if (FStream->GetHasBrokenFilter())
        return false;
    data = FStream->GetRawData();
    filters = FStream->GetFilters();
    return true;
}

// The factor chosen for the target may be raised further, because even a picture wanted at full
// size must fit a canvas bitmap.
uint32_t TPDFDocumentImage::GetReduction(TPDFImageDecodeHints target) const
{
    return FitToCanvas(FWidth, FHeight, PDFChooseImageReduction(FWidth, FHeight, target, 64));
}

// Gives samples without data on any failure, which callers test with IsEmpty. The reduction
// happens in one of three places: in the row reducer, in the decoder itself, or here after
// decoding. Samples that may not be averaged come back at full size unless the decoder shrank
// them.
TPDFImageSamples TPDFDocumentImage::GetDecodedImageData(TPDFImageDecodeHints target)
{
    TPDFImageSamples samples;
    const int32_t bpc = FBitsPerComponent;
    // Sizes come from the document, so they are bounded before anything is allocated; the product
    // is taken in 64 bits.
    if (FWidth <= 0 || FHeight <= 0 || int64_t{FWidth} * FHeight > MaxPixelCount || bpc <= 0 || bpc > 16)
        return samples;
    std::string_view data;
    std::vector<TPDFStreamFilterPtr> filters;
    if (!GetEncodedData(data, filters))
        return samples;

    const int32_t components = FHasMask ? 1 : FComponentCount;
    uint32_t factor = GetReduction(target);
    // Samples of packed filters are averaged as the rows come, never held whole.
    if ((filters.empty() || !filters.back()->DecodesToPixels()) &&
        FWidth <= TPDFSampleReducer::MaxRowSize / (2 * TPDFCustomColorSpace::MaxComponentCount) &&
        (IsAveraged(bpc, std::max(components, 1), factor) || GetAveragedPalette(factor)))
        return GetReducedSamples(data, filters, components, factor);
    TPDFImageDecodeHints decoderTarget;
    // The reduced size is only a request. Whether the decoder followed it shows in decoded.Width,
    // which is 0 for data at full size.
    if (factor > 1)
        decoderTarget = {uint32_t((FWidth + factor - 1) / factor), uint32_t((FHeight + factor - 1) / factor)};
    decoderTarget.ExpectedSize = ExpectedSize(components);
    // Tells the decoder that every component is inverted, as with Decode 1 0. One range that
    // differs leaves the flag off.
    decoderTarget.DecodeInverts =
        !FDecodeRanges.empty() && std::ranges::all_of(FDecodeRanges, [](const TPDFRange& range) {
            return range.Min == 1 && range.Max == 0;
        });
    TPDFDocumentDecodedImageData decoded;
    try {
        std::string intermediate;
        DecodeLeadingFilters(data, filters, intermediate);
        if (filters.empty())
            decoded.Data = std::string(data);
        else
            decoded = filters.back()->DecodeImageData(data, FWidth, components, FHeight, decoderTarget);
    } catch (const EPDFException& error) {
        PDFWarn("image data", error);
        return samples;
    }
    if (decoded.Data.empty())
        return samples;

    samples.Format = decoded.Format;
    samples.Width = decoded.Width > 0 ? decoded.Width : FWidth;
    samples.Height = decoded.Height > 0 ? decoded.Height : FHeight;
    if (decoded.Width > 0) {
        // The decoder reduced the image itself.
        samples.BitsPerComponent = 8;
        // The decoder may have picked its own scale, so the reduction is worked out from its
        // result: 1000 pixels decoded to 250 give 4.
        samples.Reduction = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(double(FWidth) / decoded.Width)));
        // Keeps the averaging below from shrinking the samples a second time.
        factor = 1;
    } else if (decoded.Format != pfUnknown || decoded.CodedBitsPerComponent > 0) {
        // A decoder that names a pixel format or a coded depth delivers whole bytes, whatever
        // depth the dictionary gives.
        samples.BitsPerComponent = 8;
    } else {
        samples.BitsPerComponent = bpc;
    }
    const int32_t sampleComponents =
        decoded.Format == pfArgb24bpp ? 3 : (decoded.Format == pfGray8bit ? 1 : std::max(components, 1));
    const int64_t rowSize = RowSize(samples.Width, sampleComponents, samples.BitsPerComponent);
    // Later steps index the samples by row and column without checking, so a short buffer must be
    // rejected or filled up here.
    if (static_cast<int64_t>(decoded.Data.size()) < rowSize * samples.Height) {
        // A soft mask cut short hides what it does not cover, as other readers have it; a
        // picture cut short is not drawn.
        if (!FIsMaskImage || FHasMask || decoded.Format != pfUnknown)
            return samples;
        PDFWarn("soft mask", "The mask's samples end early; the rest of the image is hidden.");
        decoded.Data.resize(static_cast<size_t>(rowSize * samples.Height), '\0');
    }
    samples.Data = std::move(decoded.Data);
    samples.Alpha = std::move(decoded.Alpha);
    // An index of 4 bits with value 3 arrives widened to 51 and would look up the wrong palette
    // entry.
    if (decoded.CodedBitsPerComponent > 0 && decoded.CodedBitsPerComponent < 8 && decoded.Format == pfUnknown &&
        dynamic_cast<TPDFIndexedColorSpace*>(FColorSpace.Get()))
        NarrowToCodedDepth(samples.Data, decoded.CodedBitsPerComponent);

    const int32_t depth = samples.BitsPerComponent;
    // Reached for data decoded whole and still at full size. At factor 1 it merely widens odd
    // depths to bytes.
    if (decoded.Format == pfUnknown && decoded.Width == 0 && IsAveraged(depth, sampleComponents, factor)) {
        TPDFImageInfo info;
        info.Width = samples.Width;
        info.Height = samples.Height;
        info.BitsPerComponent = depth;
        std::string wide;
        // Averaging works on bytes: 8-bit samples are moved over as they are, other depths are
        // unpacked first.
        if (depth == 8)
            wide = std::move(samples.Data);
        else if ((wide = TPDFCustomColorSpaceTransformation::UnpackData(samples.Data, info, sampleComponents)).empty())
            return {};
        samples.Data = PDFReduceSamples(wide, samples.Width, samples.Height, sampleComponents, factor);
        // The alpha must shrink by the same factor to stay at one byte per pixel. Both reductions
        // need the old width and height, so those are updated only afterwards.
        if (!samples.Alpha.empty())
            samples.Alpha = PDFReduceSamples(samples.Alpha, samples.Width, samples.Height, 1, factor);
        samples.Width = static_cast<int32_t>((samples.Width + factor - 1) / factor);
        samples.Height = static_cast<int32_t>((samples.Height + factor - 1) / factor);
        samples.BitsPerComponent = 8;
        samples.Reduction = factor;
        samples.Unpacked = true;
    }
    return samples;
}

// For 100 RGB pixels of 8 bits and 50 rows this gives (300 + 1) * 50 = 15050 bytes. Having no
// known components counts as one.
size_t TPDFDocumentImage::ExpectedSize(int32_t components) const
{
    // One more byte a row for the tag of a PNG predictor.
    return static_cast<size_t>((RowSize(FWidth, std::max(components, 1), FBitsPerComponent) + 1) * FHeight);
}

bool TPDFDocumentImage::IsAveraged(int32_t depth, int32_t components, uint32_t factor) const
{
    // Samples that are averaged must mean intensities: indices and colour keys are exact
    // values and stay as stored.
    if (!FHasMask && (!FColorSpace || dynamic_cast<TPDFIndexedColorSpace*>(FColorSpace.Get()) || !FColorKeyMask.empty()))
        return false;
    // These depths are widened to bytes even at factor 1. Single-component 1-bit and 8-bit samples
    // are left as stored unless the image is reduced.
    const bool oddDepth = depth == 2 || depth == 4 || depth == 16 || (depth == 1 && components > 1);
    return factor > 1 || oddDepth;
}

// Averages the rows as the last filter writes them into the reducer, so the full picture is not
// held in memory. The result has 8 bits per component and is marked as unpacked.
TPDFImageSamples TPDFDocumentImage::GetReducedSamples(std::string_view data,
                                                      const std::vector<TPDFStreamFilterPtr>& filters,
                                                      int32_t components, uint32_t factor)
{
    TPDFImageSamples samples;
    const int32_t bpc = FBitsPerComponent;
    if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16)
        return samples;
    // Averaging indices would be meaningless: halfway between entries 2 and 6 lies entry 4, which
    // may be any colour. With a palette the reducer therefore works on the base colours that the
    // indices stand for.
    TPDFIndexedColorSpace* indexed = GetAveragedPalette(factor);
    TPDFCustomColorSpace* base = indexed ? indexed->GetAlternateColorSpace() : nullptr;
    TPDFSampleReducer reducer = base ? TPDFSampleReducer(FWidth, FHeight, bpc, factor, GetPalette(*indexed, bpc),
                                                         base->GetComponentCount())
                                     : TPDFSampleReducer(FWidth, FHeight, std::max(components, 1), bpc, factor);
    try {
        std::string intermediate;
        DecodeLeadingFilters(data, filters, intermediate);
        if (filters.empty())
            reducer.Write(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        else
            filters.back()->DecodeTo(data, reducer, ExpectedSize(components));
    } catch (const EPDFException& error) {
        PDFWarn("image data", error);
        return samples;
    }
    if (reducer.IsEmpty())
        return samples;
    // Too few rows means the data ended early. A picture is then given up, while a soft mask is
    // completed.
    if (reducer.GetRowCount() < FHeight) {
        // As for samples decoded whole: a soft mask cut short hides what it does not cover.
        if (!FIsMaskImage || FHasMask)
            return samples;
        PDFWarn("soft mask", "The mask's samples end early; the rest of the image is hidden.");
        reducer.FillMissingRows();
    }
    samples.Data = reducer.TakeResult();
    samples.Width = static_cast<int32_t>(reducer.GetReducedWidth());
    samples.Height = static_cast<int32_t>(reducer.GetReducedHeight());
    samples.BitsPerComponent = 8;
    samples.Reduction = factor;
    samples.Unpacked = true;
    // Reduced palette images now hold base components, so CreateImageData must convert them with
    // the base space and not look them up again. For other images this is null and their own space
    // applies.
    samples.ColorSpace = base;
    return samples;
}

// Gives the palette only when the image is actually reduced and the indices can be used directly.
// Masks, colour keys and a Decode array that changes the indices rule it out, since each needs the
// samples as stored.
TPDFIndexedColorSpace* TPDFDocumentImage::GetAveragedPalette(uint32_t factor) const
{
    const int32_t bpc = FBitsPerComponent;
    auto* indexed = dynamic_cast<TPDFIndexedColorSpace*>(FColorSpace.Get());
    if (factor <= 1 || !indexed || FIsMaskImage || FHasMask || !FColorKeyMask.empty() || !indexed->GetAlternateColorSpace() ||
        (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8) || indexed->NeedDataDecoding(FDecodeRanges, bpc))
        return nullptr;
    return indexed;
}

// Produces exactly one byte per pixel of the samples, 255 being opaque. Called on the mask image,
// or on the image itself if it is a stencil, so the decode ranges and colour space are those of
// the mask.
bool TPDFDocumentImage::GetOpacity(const TPDFImageSamples& samples, bool soft, std::string& opacity) const
{
    if (samples.IsEmpty())
        return false;
    const int32_t width = samples.Width;
    const int32_t height = samples.Height;
    const int64_t count = int64_t{width} * height;
    const TPDFRange range = FDecodeRanges.empty() ? TPDFRange{0, 1} : FDecodeRanges.front();
    auto bytes = [&] {
        if (samples.BitsPerComponent == 8)
            return samples.Data;
        TPDFImageInfo info{samples.Data, width, height, samples.BitsPerComponent, {}};
        return TPDFCustomColorSpaceTransformation::UnpackData(samples.Data, info, 1);
    };
    if (!soft) {
        // A stencil: clear bits paint, unless the Decode array swaps them.
        opacity = bytes();
        // With the default range 0 to 1, a sample of 0 becomes 255 and paints. With 1 to 0 the
        // bytes already have the right sense.
        if (range.Min <= range.Max)
            for (char& value : opacity)
                value = static_cast<char>(255 - static_cast<uint8_t>(value));
    } else if (samples.Format != pfUnknown) {
        // A format other than gray leaves the opacity empty, which fails the size check at the
        // end.
        opacity = samples.Format == pfGray8bit ? samples.Data : std::string();
    } else if (samples.BitsPerComponent == 1) {
        // One-bit soft masks: the ends of the decode range, as bytes.
        const auto low = static_cast<char>(std::lround(std::clamp(range.Min, 0.0, 1.0) * 255));
        // With Decode 1 0, low is 255 and high is 0, so set bits hide and clear bits show.
        const auto high = static_cast<char>(std::lround(std::clamp(range.Max, 0.0, 1.0) * 255));
        const int64_t rowSize = (int64_t{width} + 7) / 8;
        opacity.assign(static_cast<size_t>(count), low);
        for (int64_t y = 0; y < height; ++y)
            for (int64_t x = 0; x < width; ++x)
                if ((static_cast<uint8_t>(samples.Data[size_t(y * rowSize + x / 8)]) >> (7 - x % 8)) & 1)
                    opacity[size_t(y * width + x)] = high;
    } else if (FColorSpace && FColorSpace->GetComponentCount() == 1) {
        // Running the mask through its own colour space applies the Decode ranges and the gray
        // conversion in one step.
        TPDFImageInfo info{samples.Data, width, height, samples.BitsPerComponent, {}};
        TPDFColorSpaceTransformResult result = FColorSpace->Transform(info, FDecodeRanges);
        if (result.IsInvalid)
            return false;
        if (result.PixelFormat == pfGray8bit) {
            opacity = std::move(result.Data);
        } else {
            // A colour result is grey in every channel: its red bytes are the values.
            const std::string rgb = ToRGB(result.Data, result.PixelFormat, width, height);
            opacity.resize(static_cast<size_t>(count));
            for (int64_t i = 0; i < count; ++i)
                opacity[size_t(i)] = rgb[size_t(i * 3)];
        }
    } else {
        opacity = bytes();
    }
    // Callers index the opacity by pixel, so too little is a failure and any surplus is cut off.
    if (static_cast<int64_t>(opacity.size()) < count)
        return false;
    opacity.resize(static_cast<size_t>(count));
    return true;
}

// A soft mask takes precedence over Mask. The soft flag tells GetOpacity how to read the result,
// and has no meaning when null is returned.
TPDFDocumentImage* TPDFDocumentImage::GetMaskImage(bool& soft) const
{
    soft = true;
    if (FSoftMask)
        return FSoftMask.Get();
    // A Mask image that is neither a stencil nor one bit deep is ignored.
    if (!FMask || (!FMask->FHasMask && FMask->FBitsPerComponent != 1))
        return nullptr;
    // Without a colour space a one-bit picture is read as a stencil, where clear bits paint by
    // default.
    if (FMask->FHasMask || !FMask->FColorSpace) {
        soft = false;
        return FMask.Get();
    }
    // A grey picture given as Mask without being an image mask: its writers mean its white
    // as shown, as in a soft mask, and so do other readers.
    return FMask->FColorSpace->GetComponentCount() == 1 ? FMask.Get() : nullptr;
}

// Gives null when the picture itself cannot be decoded or converted, but a mask that fails only
// costs the transparency. The target is a hint for the size, so the bitmap's dimensions can differ
// from FWidth and FHeight; FReduction records the factor.
TPDFDocumentImageDataPtr TPDFDocumentImage::CreateImageData(TPDFImageDecodeHints target)
{
    TPDFImageSamples samples = GetDecodedImageData(target);
    if (samples.IsEmpty())
        return nullptr;
    auto result = std::make_shared<TPDFDocumentImageData>();
    result->FBitsPerComponent = FBitsPerComponent;
    result->FReduction = samples.Reduction;
    int32_t width = samples.Width;
    int32_t height = samples.Height;

    try {
        // A stencil has no colour of its own, so its bitmap carries only alpha with the colour
        // channels at zero, and its masks are not consulted.
        if (FHasMask) {
            std::string opacity;
            if (!GetOpacity(samples, false, opacity))
                return nullptr;
            auto bitmap = std::make_shared<TCanvasBitmap>(width, height);
            for (int32_t y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(bitmap->GetScanline(y));
                for (int32_t x = 0; x < width; ++x)
                    row[x] = uint32_t{static_cast<uint8_t>(opacity[size_t(int64_t{y} * width + x)])} << 24;
            }
            result->FBitmap = std::move(bitmap);
            result->FPixelFormat = pfGray1bit;
            result->FIsStencil = true;
            result->FHasAlpha = true;
            return result;
        }

        std::string colors;
        // Alpha found in the data counts only if SMaskInData asks for it.
        std::string ownAlpha = FSMaskInData != 0 ? std::move(samples.Alpha) : std::string();
        TPDFPixelFormat format = samples.Format;
        std::string keyMask;
        if (FColorSpace && format == pfUnknown) {
            // Colour keys are given in stored sample values, so they are left out once the samples
            // have been widened or averaged.
            TPDFImageInfo info{std::move(samples.Data), width, height, samples.BitsPerComponent,
                               samples.Unpacked ? std::vector<TPDFRange>() : FColorKeyMask};
            // Base colours from a reduced palette take no Decode ranges: GetAveragedPalette
            // accepts only images whose indices need no decoding.
            TPDFColorSpaceTransformResult transformed =
                samples.ColorSpace ? samples.ColorSpace->Transform(info, {}) : FColorSpace->Transform(info, FDecodeRanges);
            if (transformed.IsInvalid || transformed.Data.empty())
                return nullptr;
            colors = std::move(transformed.Data);
            format = transformed.PixelFormat;
            keyMask = std::move(transformed.MaskData);
        } else if (format == pfGray8bit || format == pfArgb24bpp) {
            // The decoder delivered finished gray or RGB pixels, so neither the colour space nor
            // the Decode ranges apply.
            colors = std::move(samples.Data);
        } else {
            return nullptr;
        }
        if (format != pfGray1bit && format != pfGray8bit && format != pfArgb24bpp)
            return nullptr;
        result->FPixelFormat = format;

        // The transparency: a soft or stencil mask, else a colour key or the data's own alpha.
        std::string opacity;
        int32_t maskWidth = width;
        int32_t maskHeight = height;
        bool haveOpacity = false;
        bool soft = false;
        // Only one source of transparency is used. If a mask exists but its samples fail, the
        // picture is drawn opaque without falling back to its own alpha or the colour key.
        if (TPDFDocumentImage* mask = GetMaskImage(soft)) {
            const TPDFImageSamples maskSamples = mask->GetDecodedImageData(target);
            haveOpacity = mask->GetOpacity(maskSamples, soft, opacity);
            // The mask is decoded for the same target but has its own size and reduction, so its
            // dimensions need not match the picture's.
            maskWidth = maskSamples.Width;
            maskHeight = maskSamples.Height;
        } else if (!ownAlpha.empty()) {
            haveOpacity = (opacity = std::move(ownAlpha), true);
        } else if (!keyMask.empty()) {
            haveOpacity = (opacity = std::move(keyMask), true);
        }
        if (!haveOpacity) {
            result->FBitmap = MakeBitmap(colors, format, width, height, nullptr);
            return result;
        }

        // Image and mask meet at the larger of their sizes.
        const int32_t commonWidth = std::max(width, maskWidth);
        const int32_t commonHeight = std::max(height, maskHeight);
        if (commonWidth != width || commonHeight != height || (FSoftMask && !FSoftMask->FMatte.empty())) {
            // Enlarging and matte removal both work on three bytes per pixel, so packed or gray
            // colours are expanded first.
            colors = ToRGB(colors, format, width, height);
            format = pfArgb24bpp;
            if (commonWidth != width || commonHeight != height)
                colors = TPDFImageInterpolator::Enlarge(colors, width, height, 3, commonWidth, commonHeight);
        }
        if (commonWidth != maskWidth || commonHeight != maskHeight)
            opacity = TPDFOpacityInterpolator::Enlarge(opacity, maskWidth, maskHeight, commonWidth, commonHeight);
        // Must come after both buffers have the common size, as it pairs them pixel by pixel, and
        // before MakeBitmap, which multiplies the colours by alpha.
        if (FSoftMask && !FSoftMask->FMatte.empty() && (FSoftMask->FMatte.size() == 3 || FSoftMask->FMatte.size() == 1))
            RemoveMatte(colors, opacity, FSoftMask->FMatte);
        result->FBitmap = MakeBitmap(colors, format, commonWidth, commonHeight, &opacity);
        result->FHasAlpha = true;
    } catch (const ECanvasException& error) {
        // Canvas errors, such as from making the bitmap, cost only this image. Filter errors are
        // already handled while decoding.
        PDFWarn("image", error);
        return nullptr;
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Image XObjects: one image object per object number, whichever resources name it.

void PDFRegisterImageClasses()
{
    PDFRegisterDeferredObjectBuilder("Image", [](TPDFDeferredObject& entry, TPDFReaderDictionary* source) {
        if (!source)
            return TPDFObjectPtr();
        TPDFDocumentRepository* repository = entry.GetRepository();
        const int32_t number = entry.GetInfo().Number;
        // Held from the lookup to AddReference, so that two threads asking for the same object
        // number cannot both build an image. Without a repository it stays empty and locks
        // nothing.
        std::unique_lock<std::recursive_mutex> lock;
        if (repository)
            lock = std::unique_lock(repository->GetLock());
        TPDFDocumentImageDataStorage* storage = repository ? TPDFDocumentImageDataStorage::Get(repository) : nullptr;
        // An image already known under this number is returned as it is and the dictionary is not
        // read again. Objects without a number are not shared.
        if (storage && number != PDFInvalidValue)
            if (TPDFDocumentImagePtr known = storage->TryGetReference(number))
                return TPDFObjectPtr(known);
        auto image = MakePDF<TPDFDocumentImage>();
        // Reading resolves the colour space and the masks through the repository, so it has to be
        // set first.
        image->SetRepository(repository);
        image->Read(source);
        // Without a stream GetEncodedData would fall back to FData, which is empty for an image
        // built here.
        if (!image->FStream && number != PDFInvalidValue && repository)
            image->FStream = repository->GetStream(number);
        // Registered only after reading, so an image whose reading throws is not left in the
        // storage.
        if (storage && number != PDFInvalidValue)
            storage->AddReference(number, image.Get());
        return TPDFObjectPtr(image);
    });
}

} // namespace quillan
