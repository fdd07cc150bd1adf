/*
 * Holds the values that drawing depends on and fills a parameter set from an ExtGState dictionary.
 * Each entry that is accepted stores its value and adds a flag to FAssignedValues, which separates
 * what the dictionary gave from what merely has its default. A graphics state owns its parameter
 * set: copying a state clones the set, while colours and colour spaces stay shared between the
 * copies.
 */
#include "PDFGraphicsState.h"

#include "pdf/content/colorspaces/PDFDeviceColorSpaces.h"
#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/document/PDFDeferredObject.h"

#include <algorithm>
#include <array>

namespace quillan {

namespace {

// The size must match the list: one too small does not compile, one too large adds entries with an
// empty name.
constexpr std::array<std::pair<std::string_view, TPDFBlendMode>, 17> BlendModeNames = {{
    {"Normal", bmNormal},
    {"Compatible", bmCompatible},
    {"Multiply", bmMultiply},
    {"Screen", bmScreen},
    {"Overlay", bmOverlay},
    {"Darken", bmDarken},
    {"Lighten", bmLighten},
    {"ColorDodge", bmColorDodge},
    {"ColorBurn", bmColorBurn},
    {"HardLight", bmHardLight},
    {"SoftLight", bmSoftLight},
    {"Difference", bmDifference},
    {"Exclusion", bmExclusion},
    {"Hue", bmHue},
    {"Saturation", bmSaturation},
    {"Color", bmColor},
    {"Luminosity", bmLuminosity},
}};

// Null counts as no number, so callers can pass a lookup result without testing it first.
bool IsNumber(const TPDFBase* object)
{
    return object && (object->GetObjectType() == otInteger || object->GetObjectType() == otDouble);
}

// The number under the key; false when the key is missing or holds no finite number.
bool ReadNumber(const TPDFGraphicsStateParameters& owner, TPDFReaderDictionary* dictionary, std::string_view key,
                double& value)
{
    TPDFBasePtr object;
    if (!owner.GetObject(key, dictionary, object) || !IsNumber(object.Get()))
        return false;
    double number = object->GetDoubleValue();
    if (!std::isfinite(number))
        return false;
    // Written only on success. ReadProperties reuses one variable for all its numbers, so after a
    // false result that variable still holds an earlier key's number and must not be used.
    value = number;
    return true;
}

// An alpha outside 0..1 has no meaning; it is brought back into range.
double ClampAlpha(double value)
{
    // 1.5 becomes 1 and -0.2 becomes 0. NaN does not get here, since ReadNumber rejects it.
    return std::clamp(value, 0.0, 1.0);
}

// D: [dashArray phase]. Anything else, or elements of the wrong kind, give a solid line.
TPDFPtr<TPDFLineStyle> ReadLineStyle(TPDFReaderDictionary* dictionary, TPDFBase* value)
{
    if (!value || value->GetObjectType() != otArray)
        return nullptr;
    auto* array = static_cast<TPDFArray*>(value);
    if (array->Count() < 2)
        return nullptr;
    TPDFBase* pattern = dictionary->ResolveValue(array->Elements(0));
    TPDFBase* phase = dictionary->ResolveValue(array->Elements(1));
    if (pattern && pattern->GetObjectType() == otArray) {
        // The pattern's own elements may be references too.
        auto* elements = static_cast<TPDFArray*>(pattern);
        std::vector<double> lengths;
        for (int i = 0; i < elements->Count(); ++i) {
            TPDFBase* element = dictionary->ResolveValue(elements->Elements(i));
            // One bad element drops the whole pattern. Skipping just that element would shift the
            // later ones, turning dashes into gaps and gaps into dashes.
            if (!IsNumber(element))
                return nullptr;
            lengths.push_back(element->GetDoubleValue());
        }
        if (!IsNumber(phase))
            return nullptr;
        // For [[3 2] 1] the lengths are 3 and 2 and the phase is 1. Lengths that IsDashed does not
        // accept end as null, the same result as for a solid line.
        auto style = MakePDF<TPDFLineStyle>(std::move(lengths), phase->GetDoubleValue());
        return style->IsDashed() ? style : nullptr;
    }
    return nullptr;
}

} // namespace

// The comparison is exact, including case; a name that is not in the table gives bmNormal.
TPDFBlendMode PDFGetBlendMode(std::string_view name)
{
    for (const auto& [text, mode] : BlendModeNames)
        if (text == name)
            return mode;
    return bmNormal;
}

// ---------------------------------------------------------------------------------------
// TPDFGraphicsStateParameters

TPDFGraphicsStateParameters::TPDFGraphicsStateParameters(const TPDFGraphicsStateParameters& other) : TPDFObject()
{
    *this = other;
}

// The copy constructor relies on this too, so a new field has to be added to this list or copies
// will lose it. The TPDFObject part is not assigned: a copy does not take over the repository or
// owner of its source.
TPDFGraphicsStateParameters& TPDFGraphicsStateParameters::operator=(const TPDFGraphicsStateParameters& other)
{
    if (this == &other)
        return *this;
    FFlatnessTolerance = other.FFlatnessTolerance;
    FFont = other.FFont;
    FFontSize = other.FFontSize;
    FLineCapStyle = other.FLineCapStyle;
    FLineJoinStyle = other.FLineJoinStyle;
    FLineStyle = other.FLineStyle;
    FLineWidth = other.FLineWidth;
    FMiterLimit = other.FMiterLimit;
    FNonStrokingColorAlpha = other.FNonStrokingColorAlpha;
    FStrokingColorAlpha = other.FStrokingColorAlpha;
    FRenderingIntent = other.FRenderingIntent;
    FSoftMask = other.FSoftMask;
    FSoftMaskMatrix = other.FSoftMaskMatrix;
    FTransfer = other.FTransfer;
    FSmoothnessTolerance = other.FSmoothnessTolerance;
    FTextKnockout = other.FTextKnockout;
    FBlendMode = other.FBlendMode;
    // The flags must travel with the values, or the copy could not tell assigned values from
    // defaults.
    FAssignedValues = other.FAssignedValues;
    return *this;
}

void TPDFGraphicsStateParameters::ReadProperties(TPDFReaderDictionary* dictionary)
{
    if (!dictionary)
        return;
    TPDFBasePtr object;
    double number = 0;

    if (GetObject("LC", dictionary, object) && object && object->GetObjectType() == otInteger) {
        // The range is tested on the double, before the cast to int, because converting a double
        // that int cannot hold is undefined.
        double style = object->GetDoubleValue();
        // A style outside the three known ones gives the butt cap, as the J operator does.
        FLineCapStyle = style >= 0 && style <= 2 ? static_cast<TPDFLineCapStyle>(static_cast<int>(style)) : lcsButt;
        FAssignedValues.Include(gspLineCapStyle);
    }
    if (GetObject("LJ", dictionary, object) && object && object->GetObjectType() == otInteger) {
        double style = object->GetDoubleValue();
        FLineJoinStyle = style >= 0 && style <= 2 ? static_cast<TPDFLineJoinStyle>(static_cast<int>(style)) : ljsMiter;
        FAssignedValues.Include(gspLineJoinStyle);
    }
    if (GetObject("D", dictionary, object)) {
        FLineStyle = ReadLineStyle(dictionary, object.Get());
        // Flagged even when ReadLineStyle gives null: a D entry without usable dashes still
        // assigns a line style, namely the solid line.
        FAssignedValues.Include(gspLineStyle);
    }
    if (ReadNumber(*this, dictionary, "LW", number)) {
        FLineWidth = number;
        FAssignedValues.Include(gspLineWidth);
    }
    if (ReadNumber(*this, dictionary, "FL", number)) {
        FFlatnessTolerance = number;
        FAssignedValues.Include(gspFlatnessTolerance);
    }
    if (ReadNumber(*this, dictionary, "SM", number)) {
        FSmoothnessTolerance = number;
        FAssignedValues.Include(gspSmoothnessTolerance);
    }
    // CA is the stroking alpha and ca the non-stroking one; the keys differ only in case.
    if (ReadNumber(*this, dictionary, "CA", number)) {
        FStrokingColorAlpha = ClampAlpha(number);
        FAssignedValues.Include(gspStrokingColorAlpha);
    }
    if (ReadNumber(*this, dictionary, "ca", number)) {
        FNonStrokingColorAlpha = ClampAlpha(number);
        FAssignedValues.Include(gspNonStrokingColorAlpha);
    }
    if (ReadNumber(*this, dictionary, "ML", number)) {
        FMiterLimit = number;
        FAssignedValues.Include(gspMiterLimit);
    }
    // A value that is not a boolean is passed over without a flag, so TK then counts as not given.
    if (GetObject("TK", dictionary, object) && object && object->GetObjectType() == otBoolean) {
        FTextKnockout = object->GetBooleanValue();
        FAssignedValues.Include(gspTextKnockout);
    }
    if (GetObject("BM", dictionary, object)) {
        // A BM entry is flagged whatever it holds, with bmNormal as the result when no known mode
        // can be read from it.
        FBlendMode = object && object->GetObjectType() == otName ? PDFGetBlendMode(static_cast<TPDFName*>(object.Get())->FValue)
                                                                 : bmNormal;
        FAssignedValues.Include(gspBlendMode);
    }
    // TR2 stands in for TR where a file gives both.
    if (GetObject("TR2", dictionary, object) || GetObject("TR", dictionary, object)) {
        // The test stops at the first key found, so object holds TR2 if that lookup succeeded and
        // TR otherwise.
        FTransfer = PDFReadTransfer(GetRepository(), object.Get());
        FAssignedValues.Include(gspTransfer);
    }
    if (GetObject("SMask", dictionary, object)) {
        if (object && object->GetObjectType() == otStream)
            object = static_cast<TPDFStream*>(object.Get())->GetDictionary();
        // A value that is not a dictionary, such as the name None, gives a null mask but is still
        // flagged, so it can switch off a mask set earlier.
        FSoftMask = object && object->GetObjectType() == otDictionary ? object : nullptr;
        FAssignedValues.Include(gspSoftMask);
    }
}

// ---------------------------------------------------------------------------------------
// TPDFTextState

TPDFTransformationMatrix TPDFTextState::CreateTextRenderingMatrix() const
{
    // Scales a glyph by font size and horizontal scaling, then lifts it by the rise, which is not
    // multiplied by the size. With scaling 0.5, size 12 and rise 3, the point (1, 1) becomes (6,
    // 15) before FTextMatrix applies. The order of the product matters: the text matrix has to act
    // on the glyph after it is scaled. The page's transformation matrix is not included.
    TPDFTransformationMatrix size(GetAbsoluteHorizontalScaling() * GetAbsoluteFontSize(), 0, 0, GetAbsoluteFontSize(), 0,
                                  FRise);
    return TPDFTransformationMatrix::MultiplyMatrix(size, FTextMatrix);
}

// ---------------------------------------------------------------------------------------
// TPDFGraphicsState

TPDFGraphicsState::TPDFGraphicsState()
    : FStrokingColor(MakePDF<TPDFColor>(std::vector<double>{0})),
      FNonStrokingColor(MakePDF<TPDFColor>(std::vector<double>{0})),
      FStrokingColorSpace(MakePDF<TPDFGrayDeviceColorSpace>()),
      FNonStrokingColorSpace(FStrokingColorSpace),
      FParameters(MakePDF<TPDFGraphicsStateParameters>())
{
}

// The default constructor does not run here, so the pointers start out empty and the assignment
// has to fill each of them.
TPDFGraphicsState::TPDFGraphicsState(const TPDFGraphicsState& other)
{
    *this = other;
}

TPDFGraphicsState& TPDFGraphicsState::operator=(const TPDFGraphicsState& other)
{
    if (this == &other)
        return *this;
    FTransformMatrix = other.FTransformMatrix;
    FDeviceTransformMatrix = other.FDeviceTransformMatrix;
    FStrokingColor = other.FStrokingColor;
    FNonStrokingColor = other.FNonStrokingColor;
    FStrokingColorSpace = other.FStrokingColorSpace;
    FNonStrokingColorSpace = other.FNonStrokingColorSpace;
    // Cloned so that a change to one state's parameters does not show in the other; a source
    // without parameters gives a fresh default set. The colours and spaces above are shared
    // pointers, so replace such an object in a state instead of editing it in place.
    FParameters = other.FParameters ? MakePDF<TPDFGraphicsStateParameters>(*other.FParameters)
                                    : MakePDF<TPDFGraphicsStateParameters>();
    FTextState = other.FTextState;
    return *this;
}

// ---------------------------------------------------------------------------------------
// The ExtGState resource kind: the entry's value is the parameters dictionary.

namespace {


} // namespace

void PDFRegisterGraphicsStateClasses()
{
    PDFRegisterDeferredObjectBuilder("ExtGState", [](TPDFDeferredObject& entry, TPDFReaderDictionary* source) {
        if (!source)
            return TPDFObjectPtr();
        // Here source is the dictionary that contains the entry, so the value is looked up by the
        // entry's name; the builder for forms receives the object's own dictionary instead.
        TPDFBase* value = source->GetObject(entry.GetInfo().Name);
        if (value && value->GetObjectType() == otStream)
            value = static_cast<TPDFStream*>(value)->GetDictionary();
        // The cast also turns a missing value into null, so an absent entry and one of the wrong
        // kind both end as an empty object.
        auto* dictionary = dynamic_cast<TPDFReaderDictionary*>(value);
        if (!dictionary)
            return TPDFObjectPtr();
        auto parameters = MakePDF<TPDFGraphicsStateParameters>();
        // Has to precede Read, since reading the transfer function passes this repository on.
        parameters->SetRepository(entry.GetRepository());
        parameters->SetOwner(entry.GetOwner());
        parameters->Read(dictionary);
        return TPDFObjectPtr(parameters);
    });
}

} // namespace quillan
