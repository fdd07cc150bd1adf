/*
 * Turns a shading dictionary or mesh stream into the object for its ShadingType and converts its
 * colours to opaque RGB for drawing. Parse resolves the object, makes the class, hands it the
 * repository and then calls the virtual ReadShading, where the overrides here run the shared
 * reader first and then add their own entries. The shared reader settles the colour space and the
 * functions, the state the later colour calls rely on. GetColor sends its arguments through
 * TransformFunction, then through the colour space, and packs the result into bytes.
 */
#include "PDFShading.h"

#include "PDFMeshShading.h"
#include "pdf/content/colorspaces/PDFSpecialColorSpaces.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/base/PDFUtils.h"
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

std::uint32_t ToOpaqueRGB(const std::vector<double>& deviceComponents)
{
    const TPDFARGBColor rgb(TPDFColor{deviceComponents});
    auto toByte = [](double value) {
        // A non-finite component becomes 0 first, since NaN passes through std::clamp and
        // converting it to an integer is undefined. The rest rounds to the nearest byte: 0.5 * 255
        // = 127.5 gives 128 in the default rounding mode, so (0.5, 0, 1) packs to 0xFF8000FF.
        return static_cast<std::uint32_t>(std::nearbyint(std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 1.0) * 255));
    };
    return 0xFF000000u | (toByte(rgb.FRed) << 16) | (toByte(rgb.FGreen) << 8) | toByte(rgb.FBlue);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Reading

TPDFPtr<TPDFCustomShading> TPDFCustomShading::Parse(TPDFDocumentRepository* repository, TPDFBase* object)
{
    if (!object)
        return nullptr;
    try {
        TPDFBasePtr resolved(object);
        if (object->GetObjectType() == otIndirectReference) {
            if (!repository || object->FNumber == PDFInvalidValue)
                return nullptr;
            resolved = repository->ResolveObject(object->FNumber);
        }
        if (!resolved)
            return nullptr;
        TPDFStream* stream = nullptr;
        TPDFDictionary* dictionary = nullptr;
        // Both forms are read from a dictionary, a stream's being its own; the stream pointer
        // stays null for a plain dictionary.
        if (resolved->GetObjectType() == otStream) {
            stream = static_cast<TPDFStream*>(resolved.Get());
            dictionary = stream->GetDictionary();
        } else if (resolved->GetObjectType() == otDictionary) {
            dictionary = static_cast<TPDFDictionary*>(resolved.Get());
        }
        if (!dictionary)
            return nullptr;
        TPDFBase* type = dictionary->GetObject("ShadingType");
        if (!IsNumber(type))
            return nullptr;
        TPDFCustomShadingPtr shading;
        switch (type->GetIntegerValue()) {
        case 1:
            shading = MakePDF<TPDFFunctionBasedShading>();
            break;
        case 2:
            shading = MakePDF<TPDFAxialShading>();
            break;
        case 3:
            shading = MakePDF<TPDFRadialShading>();
            break;
        case 4:
            shading = MakePDF<TPDFFreeFormMeshShading>();
            break;
        case 5:
            shading = MakePDF<TPDFLatticeFormMeshShading>();
            break;
        case 6:
            shading = MakePDF<TPDFPatchMeshShading>(false);
            break;
        case 7:
            shading = MakePDF<TPDFPatchMeshShading>(true);
            break;
        default:
            return nullptr;
        }
        // ReadShading parses the colour space and the functions through FRepository, so it has to
        // be set first.
        shading->SetRepository(repository);
        if (!shading->ReadShading(dictionary, stream))
            return nullptr;
        return shading;
    } catch (const EPDFException& error) {
        // A format error raised while resolving or reading ends here as a warning and a null
        // result, so one damaged shading does not stop the caller.
        PDFWarn("shading", error);
    }
    return nullptr;
}

// All or nothing: one element that is no finite number empties the result. Callers judge an entry
// by its length and use its elements by position, so [0 1 /X 0 1] must not pass as the four
// numbers 0 1 0 1.
std::vector<double> TPDFCustomShading::ReadNumbers(TPDFDictionary* dictionary, std::string_view key)
{
    std::vector<double> numbers;
    TPDFBase* value = dictionary->GetObject(key);
    if (!value || value->GetObjectType() != otArray)
        return numbers;
    auto* array = static_cast<TPDFArray*>(value);
    // The count comes from the document, so the advance reservation stops at 1024 elements; longer
    // arrays still load, and the vector grows as needed.
    numbers.reserve(static_cast<size_t>(std::min(array->Count(), 1024)));
    for (int i = 0; i < array->Count(); ++i) {
        TPDFBase* element = dictionary->ResolveValue(array->Elements(i));
        if (!IsNumber(element) || !std::isfinite(element->GetDoubleValue()))
            return {};
        numbers.push_back(element->GetDoubleValue());
    }
    return numbers;
}

// False makes Parse drop the shading. Trouble with the colour space or a function does that, while
// an unusable Background or BBox is only left out. GetDomainDimension and IsFunctionRequired are
// virtual, so the checks below follow the concrete type.
bool TPDFCustomShading::ReadShading(TPDFDictionary* dictionary, TPDFStream* /*stream*/)
{
    TPDFBase* space = dictionary->GetObject("ColorSpace");
    if (!space)
        return false;
    FColorSpace = TPDFCustomColorSpace::Parse(FRepository, space, nullptr);
    // A pattern is no colour a shading can have.
    if (!FColorSpace || dynamic_cast<TPDFPatternColorSpace*>(FColorSpace.Get()))
        return false;

    std::vector<double> background = ReadNumbers(dictionary, "Background");
    // The components stay in the shading's own colour space until GetBackground converts them.
    if (!background.empty() && static_cast<int>(background.size()) <= MaxFunctionCount)
        FBackgroundColor = MakePDF<TPDFColor>(std::move(background));

    if (TPDFBase* function = dictionary->GetObject("Function")) {
        if (function->GetObjectType() == otArray) {
            auto* array = static_cast<TPDFArray*>(function);
            if (array->Count() < 1 || array->Count() > MaxFunctionCount)
                return false;
            // The order matters, as TransformFunction joins the outputs in it. One function that
            // fails to parse refuses the shading, because leaving it out would move the later
            // components forward.
            for (int i = 0; i < array->Count(); ++i) {
                TPDFCustomFunctionPtr parsed = TPDFCustomFunction::Parse(FRepository, array->Elements(i));
                if (!parsed)
                    return false;
                FFunctions.push_back(parsed);
            }
        } else {
            TPDFCustomFunctionPtr parsed = TPDFCustomFunction::Parse(FRepository, function);
            if (!parsed)
                return false;
            FFunctions.push_back(parsed);
        }
        // A function of another number of inputs than the shading gives cannot be meant.
        for (const TPDFCustomFunctionPtr& parsed : FFunctions)
            if (parsed->GetDomainCount() != 0 && parsed->GetDomainCount() != GetDomainDimension())
                return false;
    }
    // This also covers a missing Function entry. A type that needs no function goes on without
    // one, and its colours are then plain components.
    if (IsFunctionRequired() && FFunctions.empty())
        return false;

    std::vector<double> box = ReadNumbers(dictionary, "BBox");
    // Opposite corners may come in either order, so each axis is sorted: [10 20 0 5] gives Left 0,
    // Right 10, Bottom 5, Top 20. The clamp keeps the conversion within the range of float, which
    // ends near 3.4e38.
    if (box.size() == 4) {
        FBoundingBox.Left = static_cast<float>(std::clamp(std::min(box[0], box[2]), -1e30, 1e30));
        FBoundingBox.Right = static_cast<float>(std::clamp(std::max(box[0], box[2]), -1e30, 1e30));
        FBoundingBox.Bottom = static_cast<float>(std::clamp(std::min(box[1], box[3]), -1e30, 1e30));
        FBoundingBox.Top = static_cast<float>(std::clamp(std::max(box[1], box[3]), -1e30, 1e30));
        FHasBoundingBox = true;
    }
    TPDFBase* antiAlias = dictionary->GetObject("AntiAlias");
    FUseAntiAliasing = antiAlias && antiAlias->GetObjectType() == otBoolean && antiAlias->GetBooleanValue();
    return true;
}

// ---------------------------------------------------------------------------------------
// Colours

std::vector<double> TPDFCustomShading::TransformFunction(const std::vector<double>& arguments) const
{
    if (FFunctions.empty())
        return arguments;
    if (FFunctions.size() == 1)
        return FFunctions[0]->CreateTransformedComponents(arguments);
    // Three functions with one output each turn a single t into three components; a single
    // function, handled above, may deliver them all itself.
    std::vector<double> components;
    for (const TPDFCustomFunctionPtr& function : FFunctions) {
        std::vector<double> outputs = function->CreateTransformedComponents(arguments);
        components.insert(components.end(), outputs.begin(), outputs.end());
    }
    return components;
}

std::uint32_t TPDFCustomShading::GetColor(const std::vector<double>& arguments) const
{
    // A function that fails for one input paints that colour black, not the whole page.
    return PDFAbsorbError("shading", [&] {
        std::vector<double> components = TransformFunction(arguments);
        return ToOpaqueRGB(FColorSpace ? FColorSpace->Transform(components) : components);
    }, std::uint32_t(0xFF000000u));
}

bool TPDFCustomShading::GetBackground(std::uint32_t& color) const
{
    if (!FBackgroundColor || !FColorSpace)
        return false;
    // The caller's color is written only after the conversion has succeeded, so it is unchanged
    // when the result is false.
    return PDFAbsorbError("shading", [&] {
        color = ToOpaqueRGB(FColorSpace->Transform(FBackgroundColor->FComponents));
        return true;
    }, false);
}

// ---------------------------------------------------------------------------------------
// Type 1

bool TPDFFunctionBasedShading::ReadShading(TPDFDictionary* dictionary, TPDFStream* stream)
{
    if (!TPDFCustomShading::ReadShading(dictionary, stream))
        return false;
    std::vector<double> domain = ReadNumbers(dictionary, "Domain");
    if (domain.size() == 4)
        std::copy(domain.begin(), domain.end(), FDomain.begin());
    std::vector<double> matrix = ReadNumbers(dictionary, "Matrix");
    if (matrix.size() == 6)
        FMatrix = TPDFTransformationMatrix(matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]);
    // Both sides need a positive length: [0 0 0 1] or a reversed range refuses the shading. A
    // Domain of another length than four has left the default unit square, which passes.
    return FDomain[0] < FDomain[1] && FDomain[2] < FDomain[3];
}

// ---------------------------------------------------------------------------------------
// Types 2 and 3

bool TPDFGradientShading::ReadShading(TPDFDictionary* dictionary, TPDFStream* stream)
{
    if (!TPDFCustomShading::ReadShading(dictionary, stream))
        return false;
    TPDFBase* domainValue = dictionary->GetObject("Domain");
    if (domainValue && domainValue->GetObjectType() == otArray) {
        std::vector<double> domain = ReadNumbers(dictionary, "Domain");
        // A Domain array that is present has to be usable, so an empty or odd one aborts the read
        // instead of falling back to 0 and 1. An even count above zero makes the two reads below
        // valid; further pairs are ignored.
        if (domain.empty() || domain.size() % 2 != 0)
            TPDFUtils::Abort();
        FDomainStart = domain[0];
        FDomainEnd = domain[1];
    }
    if (TPDFBase* extendValue = dictionary->GetObject("Extend"); extendValue && extendValue->GetObjectType() == otArray) {
        auto* extend = static_cast<TPDFArray*>(extendValue);
        if (extend->Count() == 2) {
            TPDFBase* start = dictionary->ResolveValue(extend->Elements(0));
            TPDFBase* end = dictionary->ResolveValue(extend->Elements(1));
            // The flags are taken together or not at all: [true 1] sets neither.
            if (start && end && start->GetObjectType() == otBoolean && end->GetObjectType() == otBoolean) {
                FExtendX = start->GetBooleanValue();
                FExtendY = end->GetBooleanValue();
            }
        }
    }
    std::vector<double> coordinates = ReadNumbers(dictionary, "Coords");
    // This length check is what lets DoReadCoordinates copy into its fixed array without a bound
    // of its own. Another length leaves the coordinates at zero, and the shading is still
    // accepted.
    if (static_cast<int>(coordinates.size()) == GetValidCoordinateArraySize())
        DoReadCoordinates(coordinates);
    return true;
}

void TPDFAxialShading::DoReadCoordinates(const std::vector<double>& coordinates)
{
    std::copy(coordinates.begin(), coordinates.end(), FCoords.begin());
}

void TPDFRadialShading::DoReadCoordinates(const std::vector<double>& coordinates)
{
    std::copy(coordinates.begin(), coordinates.end(), FCoords.begin());
    // Elements 2 and 5 are the radii, so [0 0 -5 10 0 20] is stored with r0 = 0 and r1 = 20.
    FCoords[2] = std::max(FCoords[2], 0.0);
    FCoords[5] = std::max(FCoords[5], 0.0);
}

// ---------------------------------------------------------------------------------------
// The Shading resource kind: the entry's value is the shading dictionary or stream.

void PDFRegisterShadingClasses()
{
    PDFRegisterDeferredObjectBuilder("Shading", [](TPDFDeferredObject& entry, TPDFReaderDictionary* source) {
        TPDFDocumentRepository* repository = nullptr;
        TPDFBase* stored = entry.GetStoredValue(source, repository);
        if (!stored)
            return TPDFObjectPtr();
        TPDFCustomShadingPtr shading = TPDFCustomShading::Parse(repository, stored);
        // Parse sets the repository but not the owner, so the owner is carried over from the entry
        // here. A refused shading is returned as an empty pointer.
        if (shading)
            shading->SetOwner(entry.GetOwner());
        return TPDFObjectPtr(shading);
    });
}

} // namespace quillan
