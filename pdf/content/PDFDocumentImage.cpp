/*
 * Builds the record of an inline image from values already parsed, taking over the data and
 * filters by move and decoding nothing.
 */
#include "PDFDocumentImage.h"

namespace quillan {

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
    // The mask test comes first, so a mask that also has a colour space counts one component,
    // though FColorSpace still holds that space.
    image->FComponentCount = hasMask ? 1 : (colorSpace ? colorSpace->GetComponentCount() : 0);
    return image;
}

} // namespace quillan
