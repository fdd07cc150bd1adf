#pragma once

#include "pdf/common/PDFReferencedObject.h"

#include <cstdint>
#include <vector>

namespace quillan {

// A colour as its colour space gives it: the components in the space's order and, for a
// pattern colour, the pattern.
class TPDFColor : public TPDFReferencedObject {
public:
    std::vector<double> FComponents;
    TPDFPtr<TPDFReferencedObject> FPattern;

    TPDFColor() = default;
    explicit TPDFColor(std::vector<double> components, TPDFPtr<TPDFReferencedObject> pattern = nullptr);
    // A copy of the components and the pattern; the copy has its own reference count.
    TPDFColor(const TPDFColor& other);
};

// Red, green and blue as bytes.
struct TPDFRGBBytes {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    friend bool operator==(const TPDFRGBBytes&, const TPDFRGBBytes&) = default;
};

// Red, green and blue in 0..1 and an alpha byte, as drawn.
class TPDFARGBColor : public TPDFReferencedObject {
public:
    double FRed = 0;
    double FGreen = 0;
    double FBlue = 0;
    uint8_t FAlpha = 255;

    // Opaque black.
    TPDFARGBColor() = default;
    // Channels are clipped to 0..1 (a value that is not a number counts as 0).
    TPDFARGBColor(double red, double green, double blue, uint8_t alpha = 255);
    // One component is grey, three are red, green and blue, four are CMYK; any other count
    // gives black. Alpha is 255.
    explicit TPDFARGBColor(const TPDFColor& color);

    // CMYK components in 0..1 (clipped; not a number counts as 0) interpolated over the
    // corners of the CMYK cube; each channel is clipped to 0..1.
    static TPDFPtr<TPDFARGBColor> CreateFromCMYK(double cyan, double magenta, double yellow, double black,
                                                 uint8_t alpha = 255);
    // The byte form for image data: components 0..255, channels truncated to bytes; full
    // black ink (255) gives black at once.
    static TPDFRGBBytes ConvertToBytes(uint8_t cyan, uint8_t magenta, uint8_t yellow, uint8_t black);

private:
    void SetFromCMYK(double cyan, double magenta, double yellow, double black);
};

} // namespace quillan
