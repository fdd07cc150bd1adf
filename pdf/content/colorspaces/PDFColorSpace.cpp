/*
 * Turns a PDF colour space value, a name or an array, into a colour space object, and supplies the
 * base class's handling of colours and images. Parse resolves references, picks a class by its
 * registered name, hands it the repository and lets DoRead take the array; ParseNested leads back
 * into Parse for a space inside that array. PDFRegisterColorSpaceClasses has to run first, because
 * the lookup by name relies on its entries. For images, Transform rewrites the packed samples when
 * the Decode array differs from the default, converts them, then adds a colour key mask built from
 * the stored samples.
 */
#include "PDFColorSpace.h"

#include "PDFColorSpaceTransformation.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/document/PDFDeferredObject.h"
#include "pdf/document/PDFResources.h"

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

// How deeply Parse calls are nested on this thread. Colour spaces refer to each other only
// through bases and alternates, so a deep chain means the file loops.
thread_local int ParseDepth = 0;
// Set when the nesting limit was reached: every space of that chain is then none, rather than
// a truncated copy of the loop. Cleared when the outermost Parse returns.
thread_local bool ParseDepthExceeded = false;

// Counts one Parse call for as long as it is on the stack. A call that finds the counter at the
// limit is not counted, so its destructor must leave the counter alone; FEntered remembers which
// case applies.
class TParseDepthGuard {
public:
    TParseDepthGuard() : FEntered(ParseDepth < TPDFCustomColorSpace::MaxNestingDepth)
    {
        if (FEntered)
            ++ParseDepth;
        else
            ParseDepthExceeded = true;
    }
    ~TParseDepthGuard()
    {
        // The flag survives while the chain unwinds, so each outer Parse still sees it, and it
        // falls only when the counter is back at 0. The next, unrelated Parse then starts clean.
        if (FEntered && --ParseDepth == 0)
            ParseDepthExceeded = false;
    }
    // A copy would decrement the counter a second time for a single increment.
    TParseDepthGuard(const TParseDepthGuard&) = delete;
    TParseDepthGuard& operator=(const TParseDepthGuard&) = delete;
    bool Entered() const { return FEntered; }

private:
    bool FEntered;
};

bool IsText(const TPDFBase* object)
{
    return object && (object->GetObjectType() == otName || object->GetObjectType() == otString);
}

// Follows references until a direct object is reached. The result is null when the object is null,
// when there is no repository to look in, when a reference has no valid number, or when the chain
// is longer than MaxNestingDepth; a direct object is returned as it is, even without a repository.
TPDFBasePtr ResolveWith(TPDFCustomRepository* repository, TPDFBase* object)
{
    TPDFBasePtr result(object);
    // A reference that leads to another reference is followed a few times only.
    for (int step = 0; result && result->GetObjectType() == otIndirectReference; ++step) {
        if (!repository || step >= TPDFCustomColorSpace::MaxNestingDepth || result->FNumber == PDFInvalidValue)
            return nullptr;
        result = repository->ResolveObject(result->FNumber);
    }
    return result;
}

// The family class an array selects: its first name, or for five elements the Subtype of the
// attributes dictionary (DeviceN when it has none).
std::string GetFamilyName(TPDFCustomRepository* repository, TPDFArray* array)
{
    if (array->Count() == 0)
        return {};
    TPDFBasePtr first = ResolveWith(repository, array->Elements(0));
    if (!first || first->GetObjectType() != otName)
        return {};
    std::string name = static_cast<TPDFName*>(first.Get())->FValue;
    // A fifth element that is a dictionary, or a stream with one, decides the class instead of the
    // first name. A DeviceN array whose attributes hold Subtype NChannel gives "NChannel"; if the
    // fifth element is something else, the first name stands.
    if (array->Count() == 5) {
        TPDFBasePtr attributes = ResolveWith(repository, array->Elements(4));
        if (attributes && attributes->GetObjectType() == otStream)
            attributes = static_cast<TPDFStream*>(attributes.Get())->GetDictionary();
        if (attributes && attributes->GetObjectType() == otDictionary) {
            auto* dictionary = static_cast<TPDFDictionary*>(attributes.Get());
            TPDFBasePtr subtype = ResolveWith(repository, dictionary->GetObject("Subtype"));
            name = IsText(subtype.Get()) ? static_cast<TPDFString*>(subtype.Get())->FValue : "DeviceN";
        }
    }
    return name;
}

// Callers take a null result to mean that the name is no registered colour space.
TPDFPtr<TPDFCustomColorSpace> CreateRegistered(std::string_view name)
{
    return PDFCast<TPDFCustomColorSpace>(PDFCreateDocumentObjectByName(nullptr, name));
}


// A decoded value y of a component whose identity range is identity, as a sample 0..max.
double DecodeSample(double sample, double max, const TPDFRange& range, const TPDFRange& identity)
{
    // The sample is mapped into the Decode range and back through the identity range. With max 15,
    // range 15..0 and identity 0..15, sample 3 gives t = 0.2, y = 12 and normalised = 0.8, so the
    // result is 12.
    double t = std::clamp(sample / max, 0.0, 1.0);
    double y = range.Min + t * (range.Max - range.Min);
    double span = identity.Max - identity.Min;
    // An identity range of zero width would divide by zero, so it yields 0.
    double normalised = span != 0 ? (y - identity.Min) / span : 0;
    // A Decode range may reach outside the identity range, so the result is clamped again before
    // callers narrow it to the sample's bits.
    return std::clamp(std::nearbyint(max * normalised), 0.0, max);
}

} // namespace

// ---------------------------------------------------------------------------------------
// TPDFStreamObject

void TPDFStreamObject::Read(TPDFReaderDictionary* dictionary)
{
    TPDFObject::Read(dictionary);
    // Only an object with a positive, valid number is looked up in the repository; otherwise
    // FStream stays as it was and GetData returns an empty string if it is null.
    if (FRepository && FNumber != PDFInvalidValue && FNumber > 0)
        FStream = FRepository->GetStream(FNumber);
}

std::string TPDFStreamObject::GetData()
{
    return FStream ? FStream->GetUncompressedData() : std::string();
}

// ---------------------------------------------------------------------------------------
// TPDFCustomColorSpace: creation

TPDFPtr<TPDFCustomColorSpace> TPDFCustomColorSpace::Parse(TPDFDocumentRepository* repository, TPDFBase* object,
                                                          TPDFResources* resources)
{
    // The guard is a local, so every return path, and an exception too, gives the nesting level
    // back.
    TParseDepthGuard guard;
    if (!guard.Entered() || !object)
        return nullptr;
    TPDFBasePtr resolved = ResolveWith(repository, object);
    if (!resolved)
        return nullptr;
    // A name or string carries no parameters, so it is looked up rather than read. This lookup can
    // come back to Parse through the ColorSpace builder registered below, which is why names count
    // towards the nesting depth as well.
    if (IsText(resolved.Get())) {
        TPDFPtr<TPDFCustomColorSpace> colorSpace =
            CreateColorSpace(static_cast<TPDFString*>(resolved.Get())->FValue, resources);
        // The return value is worked out before the guard's destructor runs, so the outermost call
        // still sees the flag that its own guard is about to clear.
        return ParseDepthExceeded ? nullptr : colorSpace;
    }
    if (resolved->GetObjectType() != otArray)
        return nullptr;
    auto* array = static_cast<TPDFArray*>(resolved.Get());
    std::string family = GetFamilyName(repository, array);
    TPDFPtr<TPDFCustomColorSpace> colorSpace = CreateRegistered(family);
    if (!colorSpace)
        return nullptr;
    // The repository has to be set before DoRead, since Resolve and ParseNested use FRepository to
    // follow references.
    colorSpace->SetRepository(repository);
    try {
        colorSpace->DoRead(array);
        // The count is checked after DoRead because a family may learn its number of components
        // only from the array.
        colorSpace->CheckComponentCount();
    } catch (const EPDFColorSpaceUnavailable&) {
        // A space that cannot be had inside the array makes this one unavailable too, and a
        // ParseNested further out passes that on by throwing again. Other exceptions are not
        // caught here.
        return nullptr;
    }
    // DoRead may finish even though the limit was hit somewhere below it, so success alone does
    // not prove that the chain was complete.
    if (ParseDepthExceeded)
        return nullptr;
    return colorSpace;
}

TPDFPtr<TPDFCustomColorSpace> TPDFCustomColorSpace::CreateColorSpace(std::string_view name, TPDFResources* resources)
{
    // Registered names win over resource names: an entry called DeviceRGB in the resources is not
    // reached from here. DoRead is not run for a space found this way.
    if (TPDFPtr<TPDFCustomColorSpace> colorSpace = CreateRegistered(name)) {
        if (resources)
            colorSpace->SetRepository(resources->GetRepository());
        return colorSpace;
    }
    if (!resources || name.empty())
        return nullptr;
    return PDFCast<TPDFCustomColorSpace>(resources->GetColorSpace(name));
}

void TPDFCustomColorSpace::ReadProperties(TPDFReaderDictionary* dictionary)
{
    // The value to read is the dictionary entry stored under the space's own name, so without a
    // name there is nothing to look up.
    if (!dictionary || FName.empty())
        return;
    TPDFBasePtr value = Resolve(dictionary->GetObject(FName));
    if (value && value->GetObjectType() == otArray) {
        auto* array = static_cast<TPDFArray*>(value.Get());
        // CanRead lets a class refuse an array by its element count before DoRead touches it. The
        // base version refuses every size.
        if (CanRead(array->Count()))
            DoRead(array);
    }
}

bool TPDFCustomColorSpace::CanRead(int /*size*/) const
{
    return false;
}

void TPDFCustomColorSpace::CheckComponentCount()
{
    // Both ends are allowed: 1 and MaxComponentCount pass, while 0 and MaxComponentCount + 1
    // abort.
    int count = GetComponentCount();
    if (count < 1 || count > MaxComponentCount)
        TPDFUtils::Abort();
}

void TPDFCustomColorSpace::DoRead(TPDFArray* /*array*/)
{
}

TPDFBasePtr TPDFCustomColorSpace::Resolve(TPDFBase* object) const
{
    return ResolveWith(FRepository, object);
}

TPDFPtr<TPDFCustomColorSpace> TPDFCustomColorSpace::ParseNested(TPDFBase* object) const
{
    // No resources are passed on, so a name nested in an array can mean only a registered class.
    // Failure is thrown instead of returned, so DoRead code can use the result without testing for
    // null.
    TPDFPtr<TPDFCustomColorSpace> colorSpace = Parse(FRepository, object, nullptr);
    if (!colorSpace)
        throw EPDFColorSpaceUnavailable();
    return colorSpace;
}

TPDFPtr<TPDFDictionary> TPDFCustomColorSpace::ResolveDictionary(TPDFBase* object) const
{
    TPDFBasePtr value = Resolve(object);
    // A stream stands for its dictionary here, so callers need not care which of the two the file
    // holds.
    if (value && value->GetObjectType() == otStream)
        return TPDFPtr<TPDFDictionary>(static_cast<TPDFStream*>(value.Get())->GetDictionary());
    return PDFCast<TPDFDictionary>(value);
}

// ---------------------------------------------------------------------------------------
// TPDFCustomColorSpace: colours

std::vector<double> TPDFCustomColorSpace::Transform(const std::vector<double>& components)
{
    // The base conversion leaves the components unchanged; the TPDFColor overload below goes
    // through it and carries the pattern along.
    return components;
}

TPDFPtr<TPDFColor> TPDFCustomColorSpace::Transform(const TPDFColor& color)
{
    return MakePDF<TPDFColor>(Transform(color.FComponents), color.FPattern);
}

TPDFColorSpaceTransformResult TPDFCustomColorSpace::Transform(const TPDFImageInfo& /*info*/)
{
    return TPDFColorSpaceTransformResult::Invalid();
}

TPDFColorSpaceTransformResult TPDFCustomColorSpace::Transform(const TPDFImageInfo& image,
                                                              const std::vector<TPDFRange>& decode)
{
    if (!TPDFCustomColorSpaceTransformation::HasValidSize(image))
        return TPDFColorSpaceTransformResult::Invalid();
    TPDFColorSpaceTransformResult result;
    // Decoding works on a copy, so image keeps the stored samples that the mask below needs.
    if (NeedDataDecoding(decode, image.BitsPerComponent)) {
        TPDFImageInfo decoded = image;
        decoded.Data = DecodeData(image.Data, image, decode);
        result = Transform(decoded);
        // The colour key compares the samples as stored, not as decoded.
        result.MaskData.clear();
    } else {
        result = Transform(image);
    }
    // Every family honours a colour key, whether or not its own image path makes a mask.
    if (!result.IsInvalid && result.MaskData.empty() && !image.ColorKeyMask.empty())
        result.MaskData = TPDFCustomColorSpaceTransformation::CreateColorKeyMask(image, GetComponentCount());
    return result;
}

// ---------------------------------------------------------------------------------------
// TPDFCustomColorSpace: Decode arrays

std::vector<TPDFRange> TPDFCustomColorSpace::CreateDefaultDecodeArray(int /*bitsPerComponent*/) const
{
    // A negative count would turn into a huge size_t, hence the lower bound of 0.
    return std::vector<TPDFRange>(static_cast<size_t>(std::max(GetComponentCount(), 0)), TPDFRange{0, 1});
}

bool TPDFCustomColorSpace::NeedDataDecoding(const std::vector<TPDFRange>& decode, int bitsPerComponent) const
{
    std::vector<TPDFRange> identity = CreateDefaultDecodeArray(bitsPerComponent);
    // An array of the wrong length is ignored as a whole: two ranges for a three-component space
    // leave the samples untouched.
    if (decode.empty() || decode.size() != identity.size())
        return false;
    for (size_t i = 0; i < decode.size(); ++i)
        if (!decode[i].IsSame(identity[i]))
            return true;
    return false;
}

std::string TPDFCustomColorSpace::DecodeData(const std::string& data, const TPDFImageInfo& image,
                                             const std::vector<TPDFRange>& decode) const
{
    const int bpc = image.BitsPerComponent;
    std::vector<TPDFRange> identity = CreateDefaultDecodeArray(bpc);
    const size_t count = identity.size();
    if (count == 0 || decode.size() != count)
        return data;
    std::string result = data;
    // When no one-bit range rises, whole bytes are inverted instead of single samples, so 0xA0
    // becomes 0x5F, row padding included. Mixed ranges take the general path below.
    if (bpc == 1 && std::all_of(decode.begin(), decode.end(), [](const TPDFRange& r) { return r.Min >= r.Max; })) {
        for (char& byte : result)
            byte = static_cast<char>(~static_cast<uint8_t>(byte));
        return result;
    }
    if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16)
        return result;
    const double max = std::ldexp(1.0, bpc) - 1;
    // The component index starts again with every row: rows are padded to whole bytes.
    const int64_t rowSize = TPDFCustomColorSpaceTransformation::GetRowSize(image, static_cast<int>(count));
    const int64_t samplesPerRow = static_cast<int64_t>(image.Width) * static_cast<int64_t>(count);
    // The row loop advances by rowSize, so a value of 0 or -1 would keep it from ever moving
    // forward.
    if (rowSize <= 0)
        return result;
    for (int64_t rowStart = 0; rowStart < static_cast<int64_t>(result.size()); rowStart += rowSize) {
        const int64_t rowEnd = std::min<int64_t>(rowStart + rowSize, static_cast<int64_t>(result.size()));
        auto* row = reinterpret_cast<uint8_t*>(result.data() + rowStart);
        const int64_t available = rowEnd - rowStart;
        for (int64_t i = 0; i < samplesPerRow; ++i) {
            const size_t component = static_cast<size_t>(i % static_cast<int64_t>(count));
            const int64_t bit = i * bpc;
            // The last row may be cut short, and a sample is touched only if its last bit is
            // present. With 4 bits and 2 bytes available, sample 3 needs (12 + 4 + 7) / 8 = 2
            // bytes and is decoded; sample 4 needs 3 and ends the row.
            if ((bit + bpc + 7) / 8 > available)
                break;
            if (bpc == 16) {
                // Samples of 16 bits are stored high byte first: 0x12 0x34 is 0x1234. The result
                // is written back in the same order.
                double sample = row[2 * i] * 256.0 + row[2 * i + 1];
                auto value = static_cast<uint32_t>(DecodeSample(sample, max, decode[component], identity[component]));
                row[2 * i] = static_cast<uint8_t>(value >> 8);
                row[2 * i + 1] = static_cast<uint8_t>(value & 0xFF);
            } else if (bpc == 8) {
                double sample = row[i];
                row[i] = static_cast<uint8_t>(DecodeSample(sample, max, decode[component], identity[component]));
            } else {
                const int64_t byteIndex = bit / 8;
                // The first sample sits in the highest bits. For 2 bits at bit 4 the shift is 2
                // and the mask 0x0C; the write below keeps the byte's other bits, which belong to
                // neighbouring samples.
                const int shift = 8 - bpc - static_cast<int>(bit % 8);
                const auto mask = static_cast<uint8_t>(((1u << bpc) - 1) << shift);
                double sample = (row[byteIndex] & mask) >> shift;
                auto value = static_cast<uint32_t>(DecodeSample(sample, max, decode[component], identity[component]));
                row[byteIndex] = static_cast<uint8_t>((row[byteIndex] & ~mask) | ((value << shift) & mask));
            }
        }
    }
    return result;
}

// Fills the registry that CreateRegistered searches. The names are the ones that arrays and
// resources use, so changing one makes that spelling unknown to Parse.
void PDFRegisterColorSpaceClasses()
{
    PDFRegisterDocumentObjectClass<TPDFICCBasedColorSpace>("ICCBased");
    PDFRegisterDocumentObjectClass<TPDFCMYKDeviceColorSpace>("DeviceCMYK");
    PDFRegisterDocumentObjectClass<TPDFRGBDeviceColorSpace>("DeviceRGB");
    PDFRegisterDocumentObjectClass<TPDFGrayDeviceColorSpace>("DeviceGray");
    PDFRegisterDocumentObjectClass<TPDFPatternColorSpace>("Pattern");
    PDFRegisterDocumentObjectClass<TPDFSeparationColorSpace>("Separation");
    PDFRegisterDocumentObjectClass<TPDFDeviceNColorSpace>("DeviceN");
    PDFRegisterDocumentObjectClass<TPDFNChannelColorSpace>("NChannel");
    PDFRegisterDocumentObjectClass<TPDFIndexedColorSpace>("Indexed");
    PDFRegisterDocumentObjectClass<TPDFCalRGBColorSpace>("CalRGB");
    PDFRegisterDocumentObjectClass<TPDFCalGrayColorSpace>("CalGray");
    PDFRegisterDocumentObjectClass<TPDFLabColorSpace>("Lab");
    // The abbreviations of inline images.
    PDFRegisterDocumentObjectClass<TPDFIndexedColorSpace>("I");
    PDFRegisterDocumentObjectClass<TPDFCMYKDeviceColorSpace>("CMYK");
    PDFRegisterDocumentObjectClass<TPDFGrayDeviceColorSpace>("G");
    PDFRegisterDocumentObjectClass<TPDFRGBDeviceColorSpace>("RGB");

    // A resource entry of the ColorSpace kind is the value stored under its name.
    PDFRegisterDeferredObjectBuilder("ColorSpace", [](TPDFDeferredObject& entry, TPDFReaderDictionary* source) {
        // GetStoredValue takes repository by reference, so it has to run before Parse is given
        // that pointer.
        TPDFDocumentRepository* repository = nullptr;
        TPDFBase* stored = entry.GetStoredValue(source, repository);
        if (!stored)
            return TPDFObjectPtr();
        // An owner that is not a TPDFResources gives null here; a name that is not registered then
        // has nowhere to be looked up.
        auto* resources = dynamic_cast<TPDFResources*>(entry.GetOwner());
        return TPDFObjectPtr(TPDFCustomColorSpace::Parse(repository, stored, resources));
    });
}

} // namespace quillan
