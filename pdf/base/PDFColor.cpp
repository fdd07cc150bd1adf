/*
 * Converts grey, RGB and CMYK components to red, green and blue. CMYK goes through Interpolate,
 * which blends the sixteen measured corner colours. It is called with amounts in 0..1 by
 * SetFromCMYK and with amounts in 0..255 by ConvertToBytes, each passing its own full amount and
 * bringing the result to its own range.
 */
#include "PDFColor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillan {

namespace {

struct TRGB {
    double Red, Green, Blue;
};

// The colour printed at each corner of the CMYK cube, indexed by the bits C M Y K (C the
// highest). Full ink of all four is black.
constexpr TRGB CMYKCorners[16] = {
    {1, 1, 1},                // 0 0 0 0
    {0.1373, 0.1216, 0.1255}, // 0 0 0 1
    {1, 0.949, 0},            // 0 0 1 0
    {0.1098, 0.102, 0},       // 0 0 1 1
    {0.9255, 0, 0.549},       // 0 1 0 0
    {0.1412, 0, 0},           // 0 1 0 1
    {0.9294, 0.1098, 0.1412}, // 0 1 1 0
    {0.1333, 0, 0},           // 0 1 1 1
    {0, 0.6784, 0.9373},      // 1 0 0 0
    {0, 0.0588, 0.1412},      // 1 0 0 1
    {0, 0.651, 0.3137},       // 1 0 1 0
    {0, 0.0745, 0},           // 1 0 1 1
    {0.1804, 0.1922, 0.5725}, // 1 1 0 0
    {0, 0, 0.0078},           // 1 1 0 1
    {0.2118, 0.2119, 0.2235}, // 1 1 1 0
    {0, 0, 0},                // 1 1 1 1
};

double ClipUnit(double value)
{
    // clamp returns NaN unchanged because its comparisons are false, so NaN is caught here.
    if (std::isnan(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

// The sum over the corners of the corner colour weighted by the product, per component, of
// the amount (bit 1) or the amount left (bit 0). With amounts in 0..1 the weights sum to
// `full` to the fourth power.
TRGB Interpolate(const double amount[4], double full)
{
    TRGB sum{0, 0, 0};
    for (int corner = 0; corner < 16; ++corner) {
        // The four weights multiply. With cyan 0.5, no other ink and full 1, only corners 0 and 8
        // count, each with weight 0.5, so green is 0.5 * 1 + 0.5 * 0.6784 = 0.8392.
        double weight = 1;
        for (int component = 0; component < 4; ++component) {
            // Component 0 is cyan and reads the highest bit: corner 9 (1001) has cyan and black
            // inked.
            const bool inked = (corner >> (3 - component)) & 1;
            weight *= inked ? amount[component] : full - amount[component];
        }
        sum.Red += weight * CMYKCorners[corner].Red;
        sum.Green += weight * CMYKCorners[corner].Green;
        sum.Blue += weight * CMYKCorners[corner].Blue;
    }
    return sum;
}

uint8_t TruncateToByte(double value)
{
    // The fraction is dropped, not rounded: 172.99 gives 172.
    return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
}

} // namespace

TPDFColor::TPDFColor(std::vector<double> components, TPDFPtr<TPDFReferencedObject> pattern)
    : FComponents(std::move(components)), FPattern(std::move(pattern))
{
}

TPDFColor::TPDFColor(const TPDFColor& other)
    : TPDFReferencedObject(), FComponents(other.FComponents), FPattern(other.FPattern)
{
}

TPDFARGBColor::TPDFARGBColor(double red, double green, double blue, uint8_t alpha)
    : FRed(ClipUnit(red)), FGreen(ClipUnit(green)), FBlue(ClipUnit(blue)), FAlpha(alpha)
{
}

TPDFARGBColor::TPDFARGBColor(const TPDFColor& color)
{
    const std::vector<double>& components = color.FComponents;
    // Only the number of components decides; the pattern is not looked at. Any other count leaves
    // the channels at their initial 0.
    switch (components.size()) {
    case 1:
        FRed = FGreen = FBlue = ClipUnit(components[0]);
        break;
    case 3:
        FRed = ClipUnit(components[0]);
        FGreen = ClipUnit(components[1]);
        FBlue = ClipUnit(components[2]);
        break;
    case 4:
        SetFromCMYK(components[0], components[1], components[2], components[3]);
        break;
    default:
        break;
    }
}

TPDFPtr<TPDFARGBColor> TPDFARGBColor::CreateFromCMYK(double cyan, double magenta, double yellow, double black,
                                                     uint8_t alpha)
{
    TPDFPtr<TPDFARGBColor> color = MakePDF<TPDFARGBColor>();
    color->SetFromCMYK(cyan, magenta, yellow, black);
    color->FAlpha = alpha;
    return color;
}

void TPDFARGBColor::SetFromCMYK(double cyan, double magenta, double yellow, double black)
{
    const double amount[4] = {ClipUnit(cyan), ClipUnit(magenta), ClipUnit(yellow), ClipUnit(black)};
    const TRGB rgb = Interpolate(amount, 1.0);
    FRed = ClipUnit(rgb.Red);
    FGreen = ClipUnit(rgb.Green);
    FBlue = ClipUnit(rgb.Blue);
}

TPDFRGBBytes TPDFARGBColor::ConvertToBytes(uint8_t cyan, uint8_t magenta, uint8_t yellow, uint8_t black)
{
    // This is more than a shortcut: black ink alone would interpolate to corner 1, which is (35,
    // 31, 32) in bytes.
    if (black == 255)
        return {0, 0, 0};
    const double amount[4] = {double(cyan), double(magenta), double(yellow), double(black)};
    const TRGB sum = Interpolate(amount, 255.0);
    // The weights sum to 255 to the fourth power, so dividing by the third power leaves channels
    // in 0..255. Full cyan alone gives green 0.6784 * 255, truncated to 172.
    constexpr double scale = 255.0 * 255.0 * 255.0;
    return {TruncateToByte(sum.Red / scale), TruncateToByte(sum.Green / scale), TruncateToByte(sum.Blue / scale)};
}

} // namespace quillan
