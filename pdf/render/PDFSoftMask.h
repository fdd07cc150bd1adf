#pragma once

#include "PDFImageBlender.h"
#include "pdf/content/interpreter/PDFFormXObject.h"
#include "pdf/content/interpreter/PDFTransfer.h"
#include "platform/PDFCanvas.h"

#include <cstdint>
#include <optional>

namespace quillan {

class TPDFReaderDictionary;

// A soft mask of the graphics state, read once and ready to draw.
struct TPDFSoftMask {
    // The group whose picture gives the mask values.
    TPDFFormXObjectPtr Group;
    // Alpha masks take the group's coverage; luminosity masks take its brightness over the
    // backdrop colour, which also gives the value outside the group's box.
    bool FromAlpha = false;
    TCanvasColor Backdrop{255, 0, 0, 0};
    // Maps the mask value to the value applied; none for the identity.
    TPDFTransferPtr Transfer;
};

// The mask a soft-mask dictionary describes; none when it has no known subtype or no group.
// A transfer function that cannot be read counts as the identity, a backdrop colour that does
// not fit the group's colour space as black.
std::optional<TPDFSoftMask> PDFReadSoftMask(TPDFReaderDictionary& dictionary);

// Scales every premultiplied target pixel by the mask value made from the same pixel of the
// mask's picture (its luminosity, or its alpha for an alpha mask).
class TPDFLuminosityMaskBlender final : public TPDFImageBlender {
public:
    explicit TPDFLuminosityMaskBlender(const TPDFSoftMask& mask) : FMask(mask) {}

protected:
    void BlendPixel(std::uint8_t* target, const std::uint8_t* source) const override;

private:
    const TPDFSoftMask& FMask;
};

} // namespace quillan
