/*
 * Reads the CIE-based colour spaces from their dictionaries and converts single colours and whole
 * images to sRGB. DoRead validates the white point, sets the black point and then lets ReadFamily
 * read the family's own keys. A CalRGB or Lab colour goes through XYZ to GetComponents, which
 * encodes it, while CalGray stops at the lightness and uses that as all three components. For
 * images, CalGray looks its samples up in a table made from the single-colour Transform, CalRGB
 * hands them to the RGB transformation, and Lab converts pixel by pixel.
 */
#include "PDFCIEColorSpaces.h"

#include "PDFColorSpaceTransformation.h"
#include "pdf/base/PDFUtils.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quillan {

namespace {

// Clamps to 0..1; not-a-number counts as 0.
double Clamp01(double value)
{
    return value >= 0 ? std::min(value, 1.0) : 0.0;
}

double EncodeSRGB(double value)
{
    // Clamping first keeps a negative value, as out-of-gamut colours produce, away from the
    // encoding; clamping again below removes rounding past 1. A linear 0.5 encodes to about 0.735.
    value = Clamp01(value);
    value = value <= 0.0031308 ? 12.92 * value : 1.055 * std::pow(value, 1 / 2.4) - 0.055;
    return Clamp01(value);
}

// The reverse of EncodeSRGB for values already within 0..1; it does not clamp.
double LineariseSRGB(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// (value - black) / (white - black), within 0..1.
double Normalise(double value, double white, double black)
{
    // A black at or above the white leaves no span, and the result is 0 instead of a division by
    // zero or a reversed scale.
    const double span = white - black;
    return span > 0 ? Clamp01((value - black) / span) : 0.0;
}

// The whites the two sRGB conversions are made for.
constexpr TPDFCIEColor D50White{0.9642, 1, 0.8249};
constexpr TPDFCIEColor D65White{0.9505, 1, 1.089};

bool IsNear(const TPDFCIEColor& a, const TPDFCIEColor& b)
{
    // Whites written with a digit more or less, such as 0.9643 for 0.9642, count as the same and
    // skip the adaptation.
    constexpr double Tolerance = 1e-3;
    return std::fabs(a.X - b.X) < Tolerance && std::fabs(a.Y - b.Y) < Tolerance && std::fabs(a.Z - b.Z) < Tolerance;
}

using TMatrix3 = std::array<std::array<double, 3>, 3>;

TPDFCIEColor Multiply(const TMatrix3& m, const TPDFCIEColor& v)
{
    return {m[0][0] * v.X + m[0][1] * v.Y + m[0][2] * v.Z, m[1][0] * v.X + m[1][1] * v.Y + m[1][2] * v.Z,
            m[2][0] * v.X + m[2][1] * v.Y + m[2][2] * v.Z};
}

// A colour seen under the white "from" as it looks under the white "to": the cone responses
// of Bradford's transform scaled by the ratio of the two whites' responses.
TPDFCIEColor AdaptWhite(const TPDFCIEColor& colour, const TPDFCIEColor& from, const TPDFCIEColor& to)
{
    static constexpr TMatrix3 Cone{{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
    static constexpr TMatrix3 Inverse{{{0.9869929, -0.1470543, 0.1599627},
                                       {0.4323053, 0.5183603, 0.0492912},
                                       {-0.0085287, 0.0400428, 0.9684867}}};
    // When the colour is the source white itself, each cone response is scaled to the target's, so
    // white lands on white up to the rounding of the two matrices.
    const TPDFCIEColor source = Multiply(Cone, from), target = Multiply(Cone, to), cone = Multiply(Cone, colour);
    // A ratio that cannot be formed leaves its cone response unscaled.
    const auto ratio = [](double a, double b) { return b != 0 && std::isfinite(a / b) ? a / b : 1.0; };
    return Multiply(Inverse, {cone.X * ratio(target.X, source.X), cone.Y * ratio(target.Y, source.Y),
                              cone.Z * ratio(target.Z, source.Z)});
}

double Number(const TPDFBasePtr& value)
{
    return TPDFUtils::ConvertToDouble(value.Get());
}

// The numbers of an array, or none when the value is not an array.
bool ReadNumbers(const TPDFBasePtr& value, std::vector<double>& numbers)
{
    // Callers reuse one vector for several keys, so numbers left from an earlier key must go even
    // when this value is no array.
    numbers.clear();
    if (!value || value->GetObjectType() != otArray)
        return false;
    auto* array = static_cast<TPDFArray*>(value.Get());
    for (int i = 0; i < array->Count(); ++i)
        numbers.push_back(TPDFUtils::ConvertToDouble(array->Elements(i)));
    return true;
}

uint8_t ToByte(double component)
{
    // Clamped before scaling, so that values outside 0..1 and not-a-number stay within 0..255.
    return TPDFUtils::ConvertToByte(Clamp01(component) * 255);
}

// The colour of each of the 256 gray levels as RGB bytes.
std::array<TPDFRGBBytes, 256> CreateGrayTable(TPDFCustomColorSpace& space)
{
    std::array<TPDFRGBBytes, 256> table{};
    for (int level = 0; level < 256; ++level) {
        std::vector<double> rgb = space.Transform(std::vector<double>{level / 255.0});
        // Guarantees the three entries indexed below, whatever length the space returned.
        rgb.resize(3, 0.0);
        table[level] = {ToByte(rgb[0]), ToByte(rgb[1]), ToByte(rgb[2])};
    }
    return table;
}

void PutPixel(std::string& data, size_t pixel, const TPDFRGBBytes& rgb)
{
    // The buffer must already hold three bytes for this pixel; nothing is grown or checked here.
    data[pixel * 3] = static_cast<char>(rgb.Red);
    data[pixel * 3 + 1] = static_cast<char>(rgb.Green);
    data[pixel * 3 + 2] = static_cast<char>(rgb.Blue);
}

} // namespace

bool TPDFColorSpaceMatrix::IsIdentity() const
{
    // The comparison is exact: a matrix off by a rounding error counts as a real one and takes the
    // XYZ path in CalRGB's Transform.
    return FXA == 1 && FYA == 0 && FZA == 0 && FXB == 0 && FYB == 1 && FZB == 0 && FXC == 0 && FYC == 0 && FZC == 1;
}

// ---------------------------------------------------------------------------------------
// TPDFCIEBasedColorSpace

void TPDFCIEBasedColorSpace::DoRead(TPDFArray* array)
{
    // The code after each of these checks relies on Abort not returning, since it goes on to use
    // what was just found wanting.
    if (array->Count() != 2)
        TPDFUtils::Abort();
    TPDFPtr<TPDFDictionary> dictionary = ResolveDictionary(array->Elements(1));
    if (!dictionary)
        TPDFUtils::Abort();
    TPDFBasePtr whitePoint = Resolve(dictionary->GetObject("WhitePoint"));
    if (!whitePoint || whitePoint->GetObjectType() != otArray)
        TPDFUtils::Abort();
    auto* white = static_cast<TPDFArray*>(whitePoint.Get());
    FWhitePoint = {Number(Resolve(white->Elements(0))), Number(Resolve(white->Elements(1))),
                   Number(Resolve(white->Elements(2)))};
    // Written as negated comparisons so that not-a-number is refused too. Y must be exactly 1.
    if (!(FWhitePoint.X > 0) || FWhitePoint.Y != 1 || !(FWhitePoint.Z > 0))
        TPDFUtils::Abort();
    // Reset first, so a second read without a BlackPoint does not keep the earlier one.
    FBlackPoint = {};
    TPDFBasePtr blackPoint = Resolve(dictionary->GetObject("BlackPoint"));
    if (blackPoint && blackPoint->GetObjectType() == otArray) {
        auto* black = static_cast<TPDFArray*>(blackPoint.Get());
        // Negative and not-a-number entries become 0.
        auto positive = [](double value) { return value > 0 ? value : 0.0; };
        FBlackPoint = {positive(Number(Resolve(black->Elements(0)))), positive(Number(Resolve(black->Elements(1)))),
                       positive(Number(Resolve(black->Elements(2))))};
    }
    ReadFamily(dictionary.Get());
}

std::vector<double> TPDFCIEBasedColorSpace::GetComponents(double whitePointZ, double x, double y, double z)
{
    double red, green, blue;
    if (whitePointZ < 1) {
        // Maps the D50 white to white: for red, 3.1339 * 0.9642 - 1.617 - 0.4906 * 0.8249 is about
        // 1. The other branch does the same for D65.
        red = 3.1339 * x - 1.617 * y - 0.4906 * z;
        green = -0.9785 * x + 1.916 * y + 0.0333 * z;
        blue = 0.072 * x - 0.229 * y + 1.4057 * z;
    } else {
        red = 3.2406 * x - 1.5372 * y - 0.4986 * z;
        green = -0.9689 * x + 1.8758 * y + 0.0415 * z;
        blue = 0.0557 * x - 0.204 * y + 1.057 * z;
    }
    return {EncodeSRGB(red), EncodeSRGB(green), EncodeSRGB(blue)};
}

std::vector<double> TPDFCIEBasedColorSpace::GetAdaptedComponents(double x, double y, double z) const
{
    // The split at 1 must match the one in GetComponents, or a colour adapted to one white would
    // meet the other white's matrix.
    const TPDFCIEColor& reference = FWhitePoint.Z < 1 ? D50White : D65White;
    TPDFCIEColor colour{x, y, z};
    if (!IsNear(FWhitePoint, reference))
        colour = AdaptWhite(colour, FWhitePoint, reference);
    // The reference's Z is passed, 0.8249 or 1.089, which selects the matrix belonging to that
    // white.
    return GetComponents(reference.Z, colour.X, colour.Y, colour.Z);
}

// ---------------------------------------------------------------------------------------
// TPDFCalGrayColorSpace

void TPDFCalGrayColorSpace::ReadFamily(TPDFDictionary* dictionary)
{
    FGammaValue = 1.0;
    TPDFBasePtr gamma = Resolve(dictionary->GetObject("Gamma"));
    if (gamma) {
        double value = Number(gamma);
        // A gamma that is not above zero becomes 0, and pow with exponent 0 gives 1 for each
        // level.
        FGammaValue = value > 0 ? value : 0.0;
    }
}

TPDFColorSpaceTransformationClass TPDFCalGrayColorSpace::GetTransformationClass() const
{
    // The samples are first read as plain gray; the calibration is applied afterwards by the image
    // Transform.
    return [](const TPDFImageInfo& info) -> std::unique_ptr<TPDFCustomColorSpaceTransformation> {
        return std::make_unique<TPDFGrayColorSpaceTransformation>(info);
    };
}

std::vector<double> TPDFCalGrayColorSpace::Transform(const std::vector<double>& components)
{
    const double gray = components.empty() ? 0.0 : Clamp01(components[0]);
    const double a = std::pow(gray, FGammaValue);
    // With gamma 1, black 0 and white 1, a gray of 0.5 has the cube root 0.7937, hence a lightness
    // of about 76.1 and components of 0.761.
    const double c = std::cbrt(FBlackPoint.Y + a * (FWhitePoint.Y - FBlackPoint.Y));
    double lightness = 116 * c - 16;
    // Luminances below about 0.0026 would give a negative lightness and are drawn black.
    if (!(lightness > 0))
        lightness = 0;
    const double value = Clamp01(lightness / 100);
    return {value, value, value};
}

TPDFColorSpaceTransformResult TPDFCalGrayColorSpace::Transform(const TPDFImageInfo& info)
{
    // Checked before width and height are multiplied into a buffer size.
    if (!TPDFCustomColorSpaceTransformation::HasValidSize(info))
        return TPDFColorSpaceTransformResult::Invalid();
    TPDFColorSpaceTransformResult gray = GetTransformationClass()(info)->Transform(info.Data);
    if (gray.IsInvalid)
        return gray;
    // One Transform call per level instead of one per pixel; the powers and cube roots are not
    // repeated for each sample.
    const std::array<TPDFRGBBytes, 256> table = CreateGrayTable(*this);
    const int64_t width = info.Width;
    const size_t pixels = static_cast<size_t>(width * info.Height);
    TPDFColorSpaceTransformResult result;
    result.Data.assign(pixels * 3, '\0');
    // Only the mask is moved out; the gray samples are still read below.
    result.MaskData = std::move(gray.MaskData);
    result.PixelFormat = pfArgb24bpp;
    if (gray.PixelFormat == pfGray1bit) {
        const int64_t rowSize = TPDFCustomColorSpaceTransformation::GetRowSize(info, 1);
        size_t pixel = 0;
        for (int64_t y = 0; y < info.Height; ++y)
            for (int64_t x = 0; x < width; ++x, ++pixel) {
                const auto byte = static_cast<uint8_t>(gray.Data[static_cast<size_t>(y * rowSize + x / 8)]);
                // The leftmost pixel is the highest bit: x = 10 reads bit 5 of the row's second
                // byte. A set bit stands for level 255, a clear one for level 0.
                PutPixel(result.Data, pixel, table[(byte >> (7 - x % 8)) & 1 ? 255 : 0]);
            }
    } else {
        // If fewer samples came back than the image has pixels, the remaining pixels stay zero,
        // which is black.
        for (size_t pixel = 0; pixel < pixels && pixel < gray.Data.size(); ++pixel)
            PutPixel(result.Data, pixel, table[static_cast<uint8_t>(gray.Data[pixel])]);
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// TPDFCalRGBColorSpace

void TPDFCalRGBColorSpace::ReadFamily(TPDFDictionary* dictionary)
{
    // Defaults come first; a Gamma without exactly three numbers or a Matrix without exactly nine
    // leaves them in place.
    FGamma = {};
    FMatrix = {};
    std::vector<double> numbers;
    if (ReadNumbers(Resolve(dictionary->GetObject("Gamma")), numbers) && numbers.size() == 3) {
        FGamma.FRed = numbers[0];
        FGamma.FGreen = numbers[1];
        FGamma.FBlue = numbers[2];
    }
    if (ReadNumbers(Resolve(dictionary->GetObject("Matrix")), numbers) && numbers.size() == 9) {
        // The numbers come as the X, Y, Z of the first component, then of the second, then of the
        // third, so X is later summed from entries 0, 3 and 6.
        FMatrix.FXA = numbers[0];
        FMatrix.FYA = numbers[1];
        FMatrix.FZA = numbers[2];
        FMatrix.FXB = numbers[3];
        FMatrix.FYB = numbers[4];
        FMatrix.FZB = numbers[5];
        FMatrix.FXC = numbers[6];
        FMatrix.FYC = numbers[7];
        FMatrix.FZC = numbers[8];
    }
}

TPDFColorSpaceTransformationClass TPDFCalRGBColorSpace::GetTransformationClass() const
{
    return [](const TPDFImageInfo& info) -> std::unique_ptr<TPDFCustomColorSpaceTransformation> {
        return std::make_unique<TPDFRGBColorSpaceTransformation>(info);
    };
}

std::vector<double> TPDFCalRGBColorSpace::Transform(const std::vector<double>& components)
{
    // Missing components count as 0, and clamping keeps negative bases out of pow.
    auto component = [&](size_t i) { return i < components.size() ? Clamp01(components[i]) : 0.0; };
    const double a = std::pow(component(0), FGamma.FRed);
    const double b = std::pow(component(1), FGamma.FGreen);
    const double c = std::pow(component(2), FGamma.FBlue);
    if (!FMatrix.IsIdentity()) {
        const TPDFColorSpaceMatrix& m = FMatrix;
        return GetAdaptedComponents(a * m.FXA + b * m.FXB + c * m.FXC, a * m.FYA + b * m.FYB + c * m.FYC,
                                    a * m.FZA + b * m.FZB + c * m.FZC);
    }
    // Without a matrix the components are read as sRGB's, whose XYZ are those of the D65
    // white: the space's white is theirs by definition, and only the black point is taken off.
    const double la = LineariseSRGB(a), lb = LineariseSRGB(b), lc = LineariseSRGB(c);
    // The rows add up to 0.9505, 1 and 1.089, so full components give exactly the D65 white used
    // below.
    const double x = 0.4124 * la + 0.3576 * lb + 0.1805 * lc;
    const double y = 0.2126 * la + 0.7152 * lb + 0.0722 * lc;
    const double z = 0.0193 * la + 0.1192 * lb + 0.9505 * lc;
    const TPDFCIEColor& white = D65White;
    // Each coordinate is stretched so that the black point becomes 0 and the white stays put, then
    // scaled back to the white. Y needs no factor because its white is 1.
    return GetComponents(white.Z, white.X * Normalise(x, white.X, FBlackPoint.X), Normalise(y, white.Y, FBlackPoint.Y),
                         white.Z * Normalise(z, white.Z, FBlackPoint.Z));
}

TPDFColorSpaceTransformResult TPDFCalRGBColorSpace::Transform(const TPDFImageInfo& info)
{
    if (!TPDFCustomColorSpaceTransformation::HasValidSize(info))
        return TPDFColorSpaceTransformResult::Invalid();
    // Gamma, Matrix and the white and black points have no effect on this path; they count for
    // single colours only.
    return GetTransformationClass()(info)->Transform(info.Data);
}

// ---------------------------------------------------------------------------------------
// TPDFLabColorSpace

void TPDFLabColorSpace::ReadFamily(TPDFDictionary* dictionary)
{
    FRangeA = {-100, 100};
    FRangeB = {-100, 100};
    std::vector<double> numbers;
    if (ReadNumbers(Resolve(dictionary->GetObject("Range")), numbers) && numbers.size() == 4) {
        // The bounds serve as limits for std::clamp in Transform, which needs the lower not above
        // the upper. The negated form also refuses not-a-number, while equal bounds pass.
        if (!(numbers[0] <= numbers[1]) || !(numbers[2] <= numbers[3]))
            TPDFUtils::Abort();
        FRangeA = {numbers[0], numbers[1]};
        FRangeB = {numbers[2], numbers[3]};
    }
}

std::vector<TPDFRange> TPDFLabColorSpace::CreateDefaultDecodeArray(int /*bitsPerComponent*/) const
{
    return {TPDFRange{0, 100}, FRangeA, FRangeB};
}

std::vector<double> TPDFLabColorSpace::Transform(const std::vector<double>& components)
{
    // A value that differs from itself is not-a-number and counts as 0, as a missing component
    // does.
    auto component = [&](size_t i) { return i < components.size() && components[i] == components[i] ? components[i] : 0.0; };
    // a* and b* are the colour's own values; Range only bounds them.
    const double lightness = std::clamp(component(0), 0.0, 100.0);
    const double a = std::clamp(component(1), FRangeA.Min, FRangeA.Max);
    const double b = std::clamp(component(2), FRangeB.Min, FRangeB.Max);
    // The cube and the straight line meet at 6/29, where both give 216/24389, so there is no jump
    // between them.
    auto g = [](double x) { return x >= 6.0 / 29 ? x * x * x : 108.0 / 841 * (x - 4.0 / 29); };
    // Lightness 100 with a and b at 0 gives m = 1 and so the white point; lightness 0 gives m =
    // 4/29, where g is 0, and so the black point. Lightness 50 gives m of about 0.569 and a g of
    // about 0.184.
    const double m = (lightness + 16) / 116;
    const double x = FBlackPoint.X + g(m + a / 500) * (FWhitePoint.X - FBlackPoint.X);
    const double y = FBlackPoint.Y + g(m) * (FWhitePoint.Y - FBlackPoint.Y);
    const double z = FBlackPoint.Z + g(m - b / 200) * (FWhitePoint.Z - FBlackPoint.Z);
    return GetAdaptedComponents(x, y, z);
}

TPDFColorSpaceTransformResult TPDFLabColorSpace::Transform(const TPDFImageInfo& info)
{
    // Samples of any packed depth are brought to bytes first.
    const std::string samples = TPDFCustomColorSpaceTransformation::UnpackData(info.Data, info, 3);
    // An empty result is treated as failure, so the code below has at least one byte to work on.
    if (samples.empty())
        return TPDFColorSpaceTransformResult::Invalid();
    const size_t pixels = samples.size() / 3;
    TPDFColorSpaceTransformResult result;
    result.Data.assign(pixels * 3, '\0');
    result.PixelFormat = pfArgb24bpp;
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
    for (size_t pixel = 0; pixel < pixels; ++pixel) {
        const uint8_t* sample = bytes + pixel * 3;
        // Bytes are spread over the component ranges: 255 becomes lightness 100, and with the
        // default range an a* byte of 128 becomes 128 / 255 * 200 - 100, about 0.39.
        std::vector<double> rgb = Transform(std::vector<double>{
            sample[0] / 2.55, sample[1] / 255.0 * (FRangeA.Max - FRangeA.Min) + FRangeA.Min,
            sample[2] / 255.0 * (FRangeB.Max - FRangeB.Min) + FRangeB.Min});
        PutPixel(result.Data, pixel, {ToByte(rgb[0]), ToByte(rgb[1]), ToByte(rgb[2])});
    }
    return result;
}

} // namespace quillan
