#pragma once

#include "platform/PDFCanvasBitmap.h"

#include <array>
#include <cstdint>
#include <memory>

namespace quillan {

class TPDFBase;
class TPDFDocumentRepository;

// The transfer functions of a graphics state, sampled at every byte value, for the red,
// green and blue components of the device colour.
struct TPDFTransfer {
    std::array<std::array<std::uint8_t, 256>, 3> Tables{};

    std::uint8_t Map(int channel, std::uint8_t value) const { return Tables[static_cast<size_t>(channel)][value]; }
};

using TPDFTransferPtr = std::shared_ptr<const TPDFTransfer>;

// A TR or TR2 value: one function for every component, or an array of four (red, green, blue
// and grey; the grey one has nothing to map on an RGB device). The names Identity and Default,
// and values that are no usable function, give none: colours pass unchanged.
TPDFTransferPtr PDFReadTransfer(TPDFDocumentRepository* repository, TPDFBase* value);

// Maps the colours of a picture (premultiplied pixels by their plain colour) in place.
void PDFApplyTransfer(const TPDFTransfer& transfer, TCanvasBitmap& picture);

} // namespace quillan
