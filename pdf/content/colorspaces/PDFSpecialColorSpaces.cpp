/*
 * Reads the colour spaces that are defined through another one and converts their colours by
 * handing them on to it. DoRead checks the array and stores the base or alternate in
 * FAlternateColorSpace; both Transform paths then turn the input into components of that space and
 * let it finish the work. Indexed does this with a lookup table, Separation and DeviceN with a
 * tint function, while ICCBased and Pattern pass the components through unchanged. Reading has to
 * succeed before the transforms are useful, and format errors leave DoRead through
 * TPDFUtils::Abort.
 */
#include "PDFSpecialColorSpaces.h"

#include "PDFCIEColorSpaces.h"
#include "PDFColorSpaceTransformation.h"
#include "PDFDeviceColorSpaces.h"
#include "pdf/content/functions/PDFFunction.h"
#include "pdf/base/PDFUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace quillan {

namespace {

// How many distinct pixel values a tint transform remembers during one image.
constexpr size_t MaxTintCacheSize = 65536;

TPDFPtr<TPDFCustomColorSpace> CreateDefaultAlternate(int componentCount)
{
    if (componentCount == 1)
        return MakePDF<TPDFGrayDeviceColorSpace>();
    if (componentCount == 4)
        return MakePDF<TPDFCMYKDeviceColorSpace>();
    return MakePDF<TPDFRGBDeviceColorSpace>();
}

// Names and strings are accepted alike because the callers read both through TPDFString::FValue.
bool IsText(const TPDFBase* object)
{
    return object && (object->GetObjectType() == otName || object->GetObjectType() == otString);
}

// Wraps converted samples as an 8-bit image of the same size for the next colour space. Only size
// and depth are set beside the data; other settings of the source image stay at their defaults, so
// they are not applied a second time to samples that have changed meaning.
TPDFImageInfo CreateByteImage(const TPDFImageInfo& info, std::string data)
{
    TPDFImageInfo result;
    result.Data = std::move(data);
    result.Width = info.Width;
    result.Height = info.Height;
    result.BitsPerComponent = 8;
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TPDFICCBasedColorSpace

void TPDFICCBasedColorSpace::DoRead(TPDFArray* array)
{
    if (!CanRead(array->Count()))
        TPDFUtils::Abort();
    // For a stream this yields its dictionary, which is all that is used here: N, Alternate and
    // Range.
    TPDFPtr<TPDFDictionary> dictionary = ResolveDictionary(array->Elements(1));
    if (!dictionary)
        TPDFUtils::Abort();
    TPDFBasePtr n = Resolve(dictionary->GetObject("N"));
    if (!n || n->GetObjectType() != otInteger)
        TPDFUtils::Abort();
    const int count = n->GetIntegerValue();
    if (count < 1 || count > MaxComponentCount)
        TPDFUtils::Abort();
    FComponentCount = count;
    // The ranges start as 0..1 per component and stay so when the dictionary has no Range entry.
    FRanges.assign(static_cast<size_t>(count), TPDFRange{0, 1});
    TPDFPtr<TPDFCustomColorSpace> alternate;
    // Parse is used instead of ParseNested because an unknown alternate is no error here: it comes
    // back as none and is replaced below. With N 3 and no Alternate, the space paints through
    // DeviceRGB.
    if (TPDFBase* stored = dictionary->GetObject("Alternate"))
        alternate = Parse(FRepository, stored, nullptr);
    // An alternate that is missing, unknown or of another size cannot paint these colours.
    if (!alternate || alternate->GetComponentCount() != count)
        alternate = CreateDefaultAlternate(count);
    SetAlternateColorSpace(alternate.Get());
    TPDFBasePtr range = Resolve(dictionary->GetObject("Range"));
    if (range) {
        if (range->GetObjectType() != otArray)
            TPDFUtils::Abort();
        auto* values = static_cast<TPDFArray*>(range.Get());
        // Range holds a minimum and a maximum per component. With N 3 it needs six numbers, and
        // elements 2 and 3 become the range of the second component.
        if (values->Count() != 2 * count)
            TPDFUtils::Abort();
        for (int i = 0; i < count; ++i)
            FRanges[static_cast<size_t>(i)] = {TPDFUtils::ConvertToDouble(Resolve(values->Elements(2 * i)).Get()),
                                               TPDFUtils::ConvertToDouble(Resolve(values->Elements(2 * i + 1)).Get())};
    }
}

// Giving the stored ranges as the default means that an image whose Decode array equals them needs
// no decoding step.
std::vector<TPDFRange> TPDFICCBasedColorSpace::CreateDefaultDecodeArray(int /*bitsPerComponent*/) const
{
    return FRanges;
}

// FRanges plays no part here; the components reach the alternate as they came.
std::vector<double> TPDFICCBasedColorSpace::Transform(const std::vector<double>& components)
{
    return FAlternateColorSpace ? FAlternateColorSpace->Transform(components) : components;
}

TPDFColorSpaceTransformResult TPDFICCBasedColorSpace::Transform(const TPDFImageInfo& info)
{
    return FAlternateColorSpace ? FAlternateColorSpace->Transform(info) : TPDFColorSpaceTransformResult::Invalid();
}

// ---------------------------------------------------------------------------------------
// TPDFIndexedColorSpace

void TPDFIndexedColorSpace::DoRead(TPDFArray* array)
{
    // ParseNested raises when there is no base, so base can be used below without a null check.
    TPDFPtr<TPDFCustomColorSpace> base = ParseNested(array->Elements(1));
    TPDFBasePtr maxIndex = Resolve(array->Elements(2));
    FMaxIndex = 0;
    // The clamp bounds the table size and keeps the index within one byte: 300 becomes 255 and -1
    // becomes 0. A value that is missing or not an integer leaves a table of one entry.
    if (maxIndex && maxIndex->GetObjectType() == otInteger)
        FMaxIndex = std::clamp(maxIndex->GetIntegerValue(), 0, 255);
    TPDFBasePtr lookup = Resolve(array->Elements(3));
    FLookupTable.clear();
    if (IsText(lookup.Get()))
        FLookupTable = static_cast<TPDFString*>(lookup.Get())->FValue;
    else if (lookup && lookup->GetObjectType() == otStream)
        FLookupTable = static_cast<TPDFStream*>(lookup.Get())->GetUncompressedData();
    const int n = base->GetComponentCount();
    if (n < 1 || n > MaxComponentCount)
        TPDFUtils::Abort();
    // Fixes the table at exactly the size the lookups expect. With an RGB base and FMaxIndex 1
    // that is 2 x 3 = 6 bytes; a shorter table is filled with zeros and a longer one is cut. A
    // lookup object of another type therefore gives a table of zeros.
    FLookupTable.resize(static_cast<size_t>(FMaxIndex + 1) * static_cast<size_t>(n), '\0');
    SetAlternateColorSpace(base.Get());
}

std::vector<TPDFRange> TPDFIndexedColorSpace::CreateDefaultDecodeArray(int bitsPerComponent) const
{
    // The depth is forced into 1..16 before the power is taken. Four bits give 0..15, so a sample
    // maps to itself as an index and not to a fraction.
    const int bpc = std::clamp(bitsPerComponent, 1, 16);
    return {TPDFRange{0, std::ldexp(1.0, bpc) - 1}};
}

std::vector<double> TPDFIndexedColorSpace::Transform(const std::vector<double>& components)
{
    if (components.size() != 1 || !FAlternateColorSpace)
        return components;
    // An index outside the table takes the nearest entry.
    const int index = std::clamp(TPDFUtils::RoundToInteger(components[0]), 0, FMaxIndex);
    // Entries lie one after another, n bytes apiece. With an RGB base, index 2 reads bytes 6, 7
    // and 8, and a byte of 255 becomes 1.0 in the base space.
    const size_t n = static_cast<size_t>(FAlternateColorSpace->GetComponentCount());
    std::vector<double> base(n, 0.0);
    for (size_t j = 0; j < n; ++j) {
        const size_t offset = static_cast<size_t>(index) * n + j;
        if (offset < FLookupTable.size())
            base[j] = static_cast<uint8_t>(FLookupTable[offset]) / 255.0;
    }
    return FAlternateColorSpace->Transform(base);
}

// Works in two stages: the transformation for the bit depth replaces the indices by bytes of the
// base space, then the base converts those bytes like an ordinary 8-bit image. Depths other than
// 1, 2, 4 and 8 give an invalid result.
TPDFColorSpaceTransformResult TPDFIndexedColorSpace::Transform(const TPDFImageInfo& info)
{
    if (!FAlternateColorSpace || !TPDFCustomColorSpaceTransformation::HasValidSize(info))
        return TPDFColorSpaceTransformResult::Invalid();
    const int n = FAlternateColorSpace->GetComponentCount();
    std::unique_ptr<TPDFIndexedColorSpaceCustomTransformation> transformation;
    switch (info.BitsPerComponent) {
    case 1:
    case 2:
        transformation = std::make_unique<TPDFIndexedColorSpaceOneTwoBitTransformation>(info, n, FLookupTable, FMaxIndex);
        break;
    case 4:
        transformation = std::make_unique<TPDFIndexedColorSpaceFourBitTransformation>(info, n, FLookupTable, FMaxIndex);
        break;
    case 8:
        transformation = std::make_unique<TPDFIndexedColorSpaceEightBitTransformation>(info, n, FLookupTable, FMaxIndex);
        break;
    default:
        return TPDFColorSpaceTransformResult::Invalid();
    }
    TPDFColorSpaceTransformResult samples = transformation->Transform(info.Data);
    if (samples.IsInvalid)
        return samples;
    TPDFColorSpaceTransformResult result = FAlternateColorSpace->Transform(CreateByteImage(info, std::move(samples.Data)));
    // A colour key mask refers to indices, so it comes from the first stage. The second stage was
    // given base components without the mask settings, which is why the mask has to be carried
    // over here.
    if (!result.IsInvalid && !samples.MaskData.empty())
        result.MaskData = std::move(samples.MaskData);
    return result;
}

// ---------------------------------------------------------------------------------------
// TPDFSpecialColorSpace

TPDFSpecialColorSpace::TPDFSpecialColorSpace() = default;
// Defined here because the header only forward-declares TPDFCustomFunction, the type behind the
// FTintTransform member.
TPDFSpecialColorSpace::~TPDFSpecialColorSpace() = default;

void TPDFSpecialColorSpace::ReadAlternateAndTintTransform(TPDFArray* array)
{
    TPDFPtr<TPDFCustomColorSpace> alternate = ParseNested(array->Elements(2));
    TPDFPtr<TPDFCustomFunction> function = TPDFCustomFunction::Parse(FRepository, array->Elements(3));
    // The function's outputs are used directly as components of the alternate, so their number
    // must agree: a CMYK alternate needs a function with four outputs. Both members are assigned
    // after this check, so a failure leaves them as they were.
    if (!function || function->GetRangeCount() != alternate->GetComponentCount())
        TPDFUtils::Abort();
    SetAlternateColorSpace(alternate.Get());
    FTintTransform = function;
}

std::vector<double> TPDFSpecialColorSpace::Transform(const std::vector<double>& components)
{
    // Until both parts have been read, the components are returned unchanged.
    if (!FTintTransform || !FAlternateColorSpace)
        return components;
    return FAlternateColorSpace->Transform(FTintTransform->CreateTransformedComponents(components));
}

// Converts an 8-bit image pixel by pixel into bytes of the alternate space, then lets the
// alternate convert the whole image. Other depths are refused because the loop takes one byte per
// component.
TPDFColorSpaceTransformResult TPDFSpecialColorSpace::Transform(const TPDFImageInfo& info)
{
    if (info.BitsPerComponent != 8 || !FTintTransform || !FAlternateColorSpace ||
        !TPDFCustomColorSpaceTransformation::HasValidSize(info))
        return TPDFColorSpaceTransformResult::Invalid();
    const size_t n = static_cast<size_t>(GetComponentCount());
    const size_t outputCount = static_cast<size_t>(FAlternateColorSpace->GetComponentCount());
    // Multiplied in 64 bits so that the product of two int values cannot overflow.
    const size_t pixels = static_cast<size_t>(static_cast<int64_t>(info.Width) * info.Height);
    std::string samples = info.Data;
    // Short data is filled with zeros, so the substr calls below find n bytes for the last pixel
    // too.
    samples.resize(pixels * n, '\0');
    std::string converted(pixels * outputCount, '\0');
    // Images of one colorant hold few distinct values; the tint transform runs once per value.
    std::unordered_map<std::string, std::string> cache;
    std::vector<double> arguments(n);
    for (size_t pixel = 0; pixel < pixels; ++pixel) {
        // The raw bytes of one pixel form the key. For a single colorant, byte 51 is looked up as
        // is and reaches the function as 51 / 255 = 0.2.
        const std::string key = samples.substr(pixel * n, n);
        auto found = cache.find(key);
        if (found == cache.end()) {
            for (size_t j = 0; j < n; ++j)
                arguments[j] = static_cast<uint8_t>(key[j]) / 255.0;
            std::vector<double> outputs = FTintTransform->CreateTransformedComponents(arguments);
            // The copy below reads outputCount values, so a shorter answer from the function ends
            // the conversion instead of being read past its end.
            if (outputs.size() < outputCount)
                return TPDFColorSpaceTransformResult::Invalid();
            std::string bytes(outputCount, '\0');
            for (size_t j = 0; j < outputCount; ++j) {
                // Written so that not-a-number fails the comparison and becomes 0; the result
                // stays in 0..1 and the byte in 0..255.
                const double value = outputs[j] >= 0 ? std::min(outputs[j], 1.0) : 0.0;
                bytes[j] = static_cast<char>(TPDFUtils::ConvertToByte(value * 255));
            }
            // Images with several colorants can hold far more distinct values than the limit.
            // Emptying the whole cache bounds the memory; a value met again later is simply
            // computed anew. The iterator is taken from emplace afterwards, since clear
            // invalidates older ones.
            if (cache.size() >= MaxTintCacheSize)
                cache.clear();
            found = cache.emplace(key, std::move(bytes)).first;
        }
        std::copy(found->second.begin(), found->second.end(), converted.begin() + static_cast<ptrdiff_t>(pixel * outputCount));
    }
    return FAlternateColorSpace->Transform(CreateByteImage(info, std::move(converted)));
}

// ---------------------------------------------------------------------------------------
// TPDFSeparationColorSpace

void TPDFSeparationColorSpace::DoRead(TPDFArray* array)
{
    TPDFBasePtr name = Resolve(array->Elements(1));
    ReadAlternateAndTintTransform(array);
    // This must follow ReadAlternateAndTintTransform, which sets FTintTransform or raises. One
    // domain entry means one input, matching the single component set in the constructor.
    if (!IsText(name.Get()) || FTintTransform->GetDomainCount() != 1)
        TPDFUtils::Abort();
    FName = static_cast<TPDFString*>(name.Get())->FValue;
}

// ---------------------------------------------------------------------------------------
// TPDFDeviceNColorSpace

void TPDFDeviceNColorSpace::DoRead(TPDFArray* array)
{
    TPDFBasePtr names = Resolve(array->Elements(1));
    ReadAlternateAndTintTransform(array);
    TPDFCustomColorSpace* alternate = FAlternateColorSpace.Get();
    // Limits the alternate to device, ICCBased and CIE-based spaces, so an Indexed, Pattern,
    // Separation or DeviceN alternate is a format error.
    if (!dynamic_cast<TPDFCustomDeviceColorSpace*>(alternate) && !dynamic_cast<TPDFICCBasedColorSpace*>(alternate) &&
        !dynamic_cast<TPDFCIEBasedColorSpace*>(alternate))
        TPDFUtils::Abort();
    if (!names || names->GetObjectType() != otArray)
        TPDFUtils::Abort();
    auto* list = static_cast<TPDFArray*>(names.Get());
    if (list->Count() > MaxComponentCount)
        TPDFUtils::Abort();
    FNames.clear();
    for (int i = 0; i < list->Count(); ++i) {
        TPDFBasePtr name = Resolve(list->Elements(i));
        if (!name || name->GetObjectType() != otName)
            TPDFUtils::Abort();
        FNames.push_back(static_cast<TPDFName*>(name.Get())->FValue);
    }
    // One component per colorant name: an array of five names gives a space of five components.
    FComponentCount = static_cast<int>(FNames.size());
}

// ---------------------------------------------------------------------------------------
// TPDFNChannelColorSpace

void TPDFNChannelColorSpace::DoRead(TPDFArray* array)
{
    // Must come first: the code below compares with the alternate and counts the names that this
    // call reads.
    TPDFDeviceNColorSpace::DoRead(array);
    TPDFBase* stored = array->Elements(4);
    TPDFPtr<TPDFDictionary> attributes = ResolveDictionary(stored);
    if (!attributes) {
        // A reference that leads to no dictionary is a format error, while a missing or direct
        // element of another type just leaves the space without attributes.
        if (stored && stored->GetObjectType() == otIndirectReference)
            TPDFUtils::Abort();
        return;
    }
    FColorants.clear();
    if (TPDFPtr<TPDFDictionary> colorants = ResolveDictionary(attributes->GetObject("Colorants"))) {
        for (const auto& [key, value] : colorants->GetObjects()) {
            auto separation = PDFCast<TPDFSeparationColorSpace>(Parse(FRepository, value.Get(), nullptr));
            // The key has to repeat the colorant name inside the entry: under Orange, a Separation
            // space named Orange is expected. A space of another family fails the cast and is
            // rejected as well.
            if (!separation || separation->FName != key || separation->GetComponentCount() != 1)
                TPDFUtils::Abort();
            FColorants.push_back(separation);
        }
    }
    if (TPDFPtr<TPDFDictionary> process = ResolveDictionary(attributes->GetObject("Process"))) {
        TPDFBasePtr components = Resolve(process->GetObject("Components"));
        TPDFBase* processSpace = process->GetObject("ColorSpace");
        if (!components || components->GetObjectType() != otArray || !processSpace)
            TPDFUtils::Abort();
        TPDFPtr<TPDFCustomColorSpace> space = Parse(FRepository, processSpace, nullptr);
        auto* list = static_cast<TPDFArray*>(components.Get());
        // Components names the process colorants in the order of the process space, so a CMYK
        // space needs four of them. The names are checked but not kept.
        if (!space || space->GetComponentCount() != list->Count())
            TPDFUtils::Abort();
        for (int i = 0; i < list->Count(); ++i) {
            TPDFBasePtr name = Resolve(list->Elements(i));
            if (!name || name->GetObjectType() != otName)
                TPDFUtils::Abort();
        }
        // The tint transform's outputs belong to the alternate of the array: the process
        // space takes its place only when it receives as many components.
        if (space->GetComponentCount() == FAlternateColorSpace->GetComponentCount())
            SetAlternateColorSpace(space.Get());
    }
    FComponentCount = static_cast<int>(FNames.size());
}

// ---------------------------------------------------------------------------------------
// TPDFPatternColorSpace

TPDFPatternColorSpace::TPDFPatternColorSpace()
{
    // Gives a space made from the bare name, without an array to read, a usable base.
    SetAlternateColorSpace(MakePDF<TPDFRGBDeviceColorSpace>().Get());
}

void TPDFPatternColorSpace::DoRead(TPDFArray* array)
{
    if (array->Count() == 2)
        SetAlternateColorSpace(ParseNested(array->Elements(1)).Get());
    else
        SetAlternateColorSpace(MakePDF<TPDFRGBDeviceColorSpace>().Get());
}

int TPDFPatternColorSpace::GetComponentCount() const
{
    // Taken from the base, so the count follows FAlternateColorSpace and not FComponentCount,
    // which this class does not set.
    return FAlternateColorSpace ? FAlternateColorSpace->GetComponentCount() : 0;
}

std::vector<TPDFRange> TPDFPatternColorSpace::CreateDefaultDecodeArray(int bitsPerComponent) const
{
    return FAlternateColorSpace ? FAlternateColorSpace->CreateDefaultDecodeArray(bitsPerComponent)
                                : std::vector<TPDFRange>();
}

std::vector<double> TPDFPatternColorSpace::Transform(const std::vector<double>& components)
{
    return FAlternateColorSpace ? FAlternateColorSpace->Transform(components) : components;
}

TPDFColorSpaceTransformResult TPDFPatternColorSpace::Transform(const TPDFImageInfo& info)
{
    return FAlternateColorSpace ? FAlternateColorSpace->Transform(info) : TPDFColorSpaceTransformResult::Invalid();
}

} // namespace quillan
