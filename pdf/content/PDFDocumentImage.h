#pragma once

#include "PDFCustomColorSpace.h"
#include "pdf/base/PDFStreamFilter.h"
#include "pdf/document/PDFObject.h"

#include <string>
#include <vector>

namespace quillan {

// An image of the document: for now the record of an inline image as the content stream
// gives it, its samples still encoded. Decoding, masks and caching build on this record.
class TPDFDocumentImage : public TPDFObject {
public:
    std::string GetTypeName() const override { return "Image"; }

    // An inline image: its encoded data, its dictionary (keys as written), whether it is a
    // stencil mask, its geometry, the filters that decode the data, and its colour space
    // (none when the dictionary names none).
    static TPDFPtr<TPDFDocumentImage> Create(std::string data, TPDFDictionary* dictionary, bool hasMask,
                                             int32_t bitsPerComponent, int32_t height, int32_t width,
                                             std::vector<TPDFStreamFilterPtr> filters,
                                             TPDFCustomColorSpace* colorSpace);

    const std::string& GetData() const { return FData; }
    TPDFDictionary* GetDictionary() const { return FDictionary.Get(); }
    const std::vector<TPDFStreamFilterPtr>& GetFilters() const { return FFilters; }
    TPDFCustomColorSpace* GetColorSpace() const { return FColorSpace.Get(); }

    std::string FData;
    TPDFPtr<TPDFDictionary> FDictionary;
    bool FHasMask = false;
    int32_t FBitsPerComponent = 1;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    // 1 for a stencil mask, else the colour space's count, 0 without a colour space.
    int32_t FComponentCount = 0;
    std::vector<TPDFStreamFilterPtr> FFilters;
    TPDFCustomColorSpacePtr FColorSpace;
};

using TPDFDocumentImagePtr = TPDFPtr<TPDFDocumentImage>;

} // namespace quillan
