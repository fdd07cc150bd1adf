#pragma once

#include "pdf/content/colorspaces/PDFCustomColorSpace.h"
#include "PDFDocumentImageData.h"
#include "pdf/base/PDFStreamFilter.h"
#include "pdf/document/PDFObject.h"

#include <mutex>
#include <string>
#include <vector>

namespace quillan {

class TPDFDocumentImageDataStorage;
class TPDFIndexedColorSpace;

// An image's samples after the filters: packed samples for the colour space (pfUnknown), or
// pixels a decoder laid out itself (pfGray8bit, or pfArgb24bpp as red, green, blue).
struct TPDFImageSamples {
    std::string Data;
    TPDFPixelFormat Format = pfUnknown;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerComponent = 8;
    // The samples were reduced by this factor (by the decoder or by averaging).
    uint32_t Reduction = 1;
    // The samples were widened to 8 bits: they no longer match a colour key.
    bool Unpacked = false;
    // Opacity the data carry themselves (JPEG 2000), one byte per pixel; else empty.
    std::string Alpha;
    // The space the samples are in when it is not the image's: an Indexed image's base, its
    // indices looked up before they were averaged.
    TPDFCustomColorSpacePtr ColorSpace;

    bool IsEmpty() const { return Data.empty(); }
};

// An image of the document: an image XObject, one of its masks, or an inline image, with its
// samples still encoded. Read-only once read; decoded on demand.
class TPDFDocumentImage : public TPDFStreamObject {
public:
    // More pixels than this are not decoded: a declared size beyond it is refused before
    // anything is allocated.
    static constexpr int64_t MaxPixelCount = TPDFCustomColorSpace::MaxImagePixelCount;

    ~TPDFDocumentImage() override;
    std::string GetTypeName() const override { return "Image"; }

    // An inline image: its encoded data, its dictionary (keys as written), whether it is a
    // stencil mask, its geometry, the filters that decode the data, and its colour space
    // (none when the dictionary names none).
    static TPDFPtr<TPDFDocumentImage> Create(std::string data, TPDFDictionary* dictionary, bool hasMask,
                                             int32_t bitsPerComponent, int32_t height, int32_t width,
                                             std::vector<TPDFStreamFilterPtr> filters,
                                             TPDFCustomColorSpace* colorSpace);
    // The image a Mask or SMask stream describes; none when it is not a stream.
    static TPDFPtr<TPDFDocumentImage> CreateMaskImage(TPDFDocumentRepository* repository, TPDFBase* object);

    // The image dictionary: geometry, colour space, Decode, masks. Inconsistent entries are
    // read as far as they make sense.
    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    // The samples after every filter, reduced when the image is drawn much smaller than its
    // size. Empty when the data are shorter than the declared size needs, cannot be decoded,
    // or the declared size is absurd.
    TPDFImageSamples GetDecodedImageData(TPDFImageDecodeHints target = {});
    // The factor by which the image is reduced when decoded for the target: what the target
    // allows, and what a canvas bitmap can hold.
    uint32_t GetReduction(TPDFImageDecodeHints target) const;
    // The image ready to draw, masks merged; none when it cannot be decoded.
    TPDFDocumentImageDataPtr CreateImageData(TPDFImageDecodeHints target = {});

    // Caches that hold data of this image are told when it is destroyed.
    void AddListener(TPDFDocumentImageDataStorage* storage);
    void RemoveListener(TPDFDocumentImageDataStorage* storage);
    // Held while the image is decoded, so that two threads drawing it decode it once.
    std::mutex& GetLock() { return FLock; }

    // The image's data as stored (still encoded). It hides the stream object's GetData (the
    // decoded stream) on purpose: an image is decoded through its filters and colour space.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
    const std::string& GetData() const { return FData; }
#ifdef __clang__
#pragma clang diagnostic pop
#endif
    TPDFDictionary* GetDictionary() const { return FDictionary.Get(); }
    const std::vector<TPDFStreamFilterPtr>& GetFilters() const { return FFilters; }
    TPDFCustomColorSpace* GetColorSpace() const { return FColorSpace.Get(); }

    int32_t FBitsPerComponent = 1;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    // 1 for a stencil mask, else the colour space's count, 0 without a colour space.
    int32_t FComponentCount = 0;
    TPDFCustomColorSpacePtr FColorSpace;
    std::vector<TPDFRange> FDecodeRanges;
    // One range of stored sample values per component, from a Mask array.
    std::vector<TPDFRange> FColorKeyMask;
    bool FHasMask = false;
    TPDFPtr<TPDFDocumentImage> FMask;
    TPDFPtr<TPDFDocumentImage> FSoftMask;
    // The colour the image was pre-blended with, in the image's colour space (on a soft mask).
    std::vector<double> FMatte;
    // SMaskInData: JPEG 2000 data whose own alpha channel is the soft mask (1 or 2), or not (0).
    int32_t FSMaskInData = 0;
    bool FNeedInterpolate = false;
    // The samples are JPEG 2000 data (their depth is their own; see ReadProperties).
    bool FIsJPXEncoded = false;
    std::string FIntent;
    int32_t FStructParent = PDFInvalidValue;

    // An inline image keeps its data, dictionary and filters itself; an XObject's are in
    // FStream.
    std::string FData;
    TPDFPtr<TPDFDictionary> FDictionary;
    std::vector<TPDFStreamFilterPtr> FFilters;

private:
    // The image is a Mask or SMask of another: its own masks are not read.
    bool FIsMaskImage = false;
    std::mutex FLock;
    std::mutex FListenerLock;
    std::vector<TPDFDocumentImageDataStorage*> FListeners;

    void ReadDecodeRanges(TPDFDictionary* dictionary, std::string_view shortKey);
    void ReadMasks(TPDFReaderDictionary* dictionary);
    // The encoded data (held by the image or its stream) and the filters that decode them.
    bool GetEncodedData(std::string_view& data, std::vector<TPDFStreamFilterPtr>& filters);
    // The bytes the packed samples take, with room for a predictor's tag on each row.
    size_t ExpectedSize(int32_t components) const;
    // Whether samples of this depth and component count are widened to bytes and averaged
    // by the factor.
    bool IsAveraged(int32_t depth, int32_t components, uint32_t factor) const;
    // The samples reduced by factor while the last filter decodes them, for images whose
    // samples are intensities (they may be averaged); empty when the data end early.
    // Indexed samples are looked up in the palette first and come in its base space.
    TPDFImageSamples GetReducedSamples(std::string_view data, const std::vector<TPDFStreamFilterPtr>& filters,
                                       int32_t components, uint32_t factor);
    // The Indexed space whose palette entries may be averaged for this image when it is
    // reduced: its indices are plain (no Decode array, no colour key) and it is no mask.
    TPDFIndexedColorSpace* GetAveragedPalette(uint32_t factor) const;
    // Opacity bytes (0 transparent), one per pixel of the samples, of this image as a mask of
    // another: stencil bits, or a soft mask's grey values.
    bool GetOpacity(const TPDFImageSamples& samples, bool soft, std::string& opacity) const;
    // The image whose opacity masks this one, none without; soft tells how to read it.
    TPDFDocumentImage* GetMaskImage(bool& soft) const;
};

using TPDFDocumentImagePtr = TPDFPtr<TPDFDocumentImage>;

// Registers the builder that turns image XObjects into image objects, one per object number.
void PDFRegisterImageClasses();

} // namespace quillan
