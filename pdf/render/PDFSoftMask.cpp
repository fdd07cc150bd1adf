/*
 * Turns a soft-mask dictionary into a TPDFSoftMask and applies the picture made from such a mask
 * to a target bitmap. Reading comes first: the group form, then, for luminosity masks, the
 * backdrop, which needs the group's colour space, and last the transfer function. Blending then
 * takes one value from each picture pixel, passes it through the transfer function if there is
 * one, and scales the target pixel by the result.
 */
#include "PDFSoftMask.h"

#include "pdf/base/PDFColor.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/base/PDFReaderDictionary.h"

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

// Clamping before rounding keeps the result within 0 to 255, so 1.2 gives 255 and 0.5 gives 128.
// NaN and infinities become 0, since lround has no defined result for them.
std::uint8_t ToByte(double value)
{
    return std::isfinite(value) ? static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255)) : 0;
}

// BC in the group's colour space (or, without one, in the device family its length implies).
TCanvasColor ReadBackdrop(TPDFDocumentRepository* repository, TPDFReaderDictionary& dictionary,
                          const TPDFFormXObject& group)
{
    const TCanvasColor black{255, 0, 0, 0};
    TPDFArray* array = dictionary.GetArray("BC");
    if (!array || array->Count() < 1 || array->Count() > TPDFCustomColorSpace::MaxComponentCount)
        return black;
    std::vector<double> components;
    for (int i = 0; i < array->Count(); ++i) {
        TPDFBasePtr value = PDFResolveObject(repository, array->Elements(i));
        if (!value || (value->GetObjectType() != otInteger && value->GetObjectType() != otDouble))
            return black;
        components.push_back(value->GetDoubleValue());
    }
    const auto* groupForm = dynamic_cast<const TPDFGroupForm*>(&group);
    TPDFCustomColorSpace* space =
        groupForm && groupForm->GetGroup() ? groupForm->GetGroup()->FColorSpace.Get() : nullptr;
    if (space) {
        // The count must match before Transform runs, as the array comes straight from the
        // document: three numbers for a one-component space give black.
        if (space->GetComponentCount() != static_cast<int>(components.size()))
            return black;
        components = space->Transform(components);
    }
    const TPDFARGBColor rgb{TPDFColor(components)};
    return {255, ToByte(rgb.FRed), ToByte(rgb.FGreen), ToByte(rgb.FBlue)};
}

} // namespace

std::optional<TPDFSoftMask> PDFReadSoftMask(TPDFReaderDictionary& dictionary)
{
    TPDFBase* subtype = dictionary.GetObject("S");
    if (!subtype || subtype->GetObjectType() != otName)
        return std::nullopt;
    const std::string& name = static_cast<TPDFName*>(subtype)->FValue;
    if (name != "Luminosity" && name != "Alpha")
        return std::nullopt;
    TPDFStream* stream = dictionary.GetStream("G");
    auto* groupDictionary = stream ? dynamic_cast<TPDFReaderDictionary*>(stream->GetDictionary()) : nullptr;
    if (!groupDictionary)
        return std::nullopt;
    auto* repository = dynamic_cast<TPDFDocumentRepository*>(groupDictionary->GetRepository());
    TPDFSoftMask mask;
    mask.Group = TPDFFormXObject::Create(groupDictionary);
    mask.Group->SetRepository(repository);
    mask.Group->Read(groupDictionary);
    // A mask group reached through a dictionary has no resource entry that knows its number.
    if (!mask.Group->FStream)
        mask.Group->FStream = stream;
    // The group's own number is kept when it has one; otherwise the number of the reference under
    // G is used.
    if (mask.Group->FNumber == PDFInvalidValue)
        mask.Group->FNumber = dictionary.GetObjectNumber("G");
    mask.FromAlpha = name == "Alpha";
    // Alpha masks skip BC and keep the default opaque black. The group must have been read by now,
    // because ReadBackdrop looks up its colour space.
    if (!mask.FromAlpha)
        mask.Backdrop = ReadBackdrop(repository, dictionary, *mask.Group);
    mask.Transfer = PDFReadTransfer(repository, dictionary.GetObject("TR"));
    return mask;
}

// The weights 28, 151 and 77 add up to 256, so the shift by 8 keeps the full range: white gives
// (255 * 256 + 128) >> 8 = 255. Adding 127 before dividing by 255 rounds to nearest, and a factor
// of 255 leaves the target unchanged. FMask is a reference, so the mask must outlive the blender.
void TPDFLuminosityMaskBlender::BlendPixel(std::uint8_t* target, const std::uint8_t* source) const
{
    // Luminosity pictures are drawn over an opaque backdrop, so their bytes are plain colour.
    const unsigned value =
        FMask.FromAlpha ? source[3] : (28u * source[0] + 151u * source[1] + 77u * source[2] + 128u) >> 8;
    const unsigned factor = FMask.Transfer ? FMask.Transfer->Map(0, static_cast<std::uint8_t>(value)) : value;
    // The pixels are premultiplied, so scaling the alpha scales the colour bytes with it.
    for (int i = 0; i < 4; ++i)
        target[i] = static_cast<std::uint8_t>((target[i] * factor + 127) / 255);
}

} // namespace quillan
