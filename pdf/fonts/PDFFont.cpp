/*
 * Makes font objects from PDF font dictionaries and supplies what all font classes share: names,
 * reading order, text and width lookup, and style data. PDFRegisterFontClasses must have filled
 * the factory before TPDFCustomFont::Parse can find a class by Subtype. Parse checks the
 * dictionary, creates the font, has it read and stores it under its object number, so that later
 * requests get the same object. Where there is a repository, parsing holds its lock; the listener
 * list and the cached average width have locks of their own.
 */
#include "PDFFont.h"
#include "pdf/common/PDFRandomIdentifier.h"

#include "PDFCMapStreamParser.h"
#include "PDFCharacterMapping.h"
#include "PDFFontDataStorage.h"
#include "pdf/fontfiles/Type1FontProgram.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFDeferredObject.h"
#include "pdf/document/PDFResources.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace quillan {

namespace {

// A fresh version-4 GUID as 32 upper-case hexadecimal digits (no braces, no hyphens), cut to
// 31 characters: the registration name of an embedded program must fit the platform's
// 31-character face-name limit and be unique per font object.
std::string NewFontID()
{
    return PDFGUIDToHex(PDFNewGUID()).substr(0, 31);
}

// Hides the concrete class behind one function type, so the factory can keep all creators in a
// single map. Every call of the returned function makes a new font.
template <class T>
TPDFFontFactory::TFactory FontClass()
{
    return [] { return TPDFCustomFontPtr(MakePDF<T>()); };
}


} // namespace

// ---------------------------------------------------------------------------------------
// TPDFFontFactory

TPDFFontFactory& TPDFFontFactory::Instance()
{
    // Built on the first call, which the language makes thread-safe, so registration does not
    // depend on the order in which static objects are initialised.
    static TPDFFontFactory factory;
    return factory;
}

void TPDFFontFactory::Register(std::string subtype, TFactory factory)
{
    std::lock_guard lock(FLock);
    // Registering a subtype again replaces its earlier creator.
    FClasses[std::move(subtype)] = std::move(factory);
}

TPDFFontFactory::TFactory TPDFFontFactory::TryGetClass(std::string_view subtype) const
{
    std::lock_guard lock(FLock);
    auto found = FClasses.find(subtype);
    // The creator is returned as a copy and so runs after the lock is released. An empty function
    // means that the subtype is not registered.
    return found == FClasses.end() ? TFactory() : found->second;
}

// ---------------------------------------------------------------------------------------
// TPDFCustomFont

TPDFCustomFont::TPDFCustomFont() : FID(NewFontID()), FFontDescriptor(MakePDF<TPDFFontDescriptor>()) {}

// By now the derived part of the font is gone, so a listener can use the pointer to find and drop
// its own entries but not to ask for anything a derived class provides.
TPDFCustomFont::~TPDFCustomFont()
{
    std::vector<IPDFFontListener*> listeners;
    {
        std::lock_guard lock(FListenerLock);
        // The list is taken out under the lock and walked without it, so a listener may call
        // RemoveListener from its notification without blocking on this lock.
        listeners.swap(FListeners);
    }
    for (IPDFFontListener* listener : listeners)
        listener->FontDestroyed(this);
}

// Null and repeated listeners are ignored, so each is told once and one RemoveListener call is
// enough. The font holds bare pointers: a listener must remove itself before it is destroyed.
void TPDFCustomFont::AddListener(IPDFFontListener* listener)
{
    std::lock_guard lock(FListenerLock);
    if (listener && std::find(FListeners.begin(), FListeners.end(), listener) == FListeners.end())
        FListeners.push_back(listener);
}

void TPDFCustomFont::RemoveListener(IPDFFontListener* listener)
{
    std::lock_guard lock(FListenerLock);
    std::erase(FListeners, listener);
}

// Null means that there is no usable font. Conversion and index errors met while reading are
// reported and give null too, while other exceptions pass on to the caller.
TPDFCustomFontPtr TPDFCustomFont::Parse(TPDFObject* owner, TPDFReaderDictionary* dictionary)
{
    if (!dictionary)
        return nullptr;
    auto* repository = dynamic_cast<TPDFDocumentRepository*>(dictionary->GetRepository());
    if (!repository && owner)
        repository = owner->GetRepository();
    // Starts out without a mutex, so that parsing also works when there is no repository. Once
    // taken, the lock is held to the end, which keeps two threads from reading the same font at
    // once; being recursive, it lets a read that reaches another font call Parse again.
    std::unique_lock<std::recursive_mutex> lock;
    if (repository)
        lock = std::unique_lock(repository->GetLock());

    int32_t number = dictionary->FNumber;
    // Sharing goes by object number, so a direct dictionary, which has none, gives a new font on
    // every call.
    bool numbered = number != PDFInvalidValue && number > 0;
    TPDFFontDataStorage* storage = TPDFFontDataStorage::GetInstance(repository);
    if (storage && numbered) {
        TPDFCustomFontPtr known;
        if (storage->TryGetValue(number, known))
            return known;
        if (storage->IsReading(number))
            return nullptr;
    }

    bool hasType = dictionary->Contains("Type");
    bool hasSubtype = dictionary->Contains("Subtype");
    bool hasBaseFont = dictionary->Contains("BaseFont");
    std::string type = PDFFontGetName(dictionary, "Type");
    std::string subtype = PDFFontGetName(dictionary, "Subtype");
    if (!hasType && !hasSubtype && !hasBaseFont)
        return nullptr;
    // A missing Type is tolerated as long as Subtype or BaseFont is there; a wrong one is not.
    if (hasType && type != "Font")
        return nullptr;
    // Type 3 fonts define their glyphs in the dictionary itself and can do without a BaseFont.
    if (subtype != "Type3" && !hasBaseFont)
        return nullptr;
    // The descendant's Subtype, such as CIDFontType2, replaces Type0 for the choice of class. The
    // dictionary handed to Read below is still the outer one.
    if (subtype == "Type0") {
        TPDFPtr<TPDFDictionary> descendant = TPDFCompositeFont::GetDescendantDictionary(dictionary);
        subtype = descendant ? PDFFontGetName(descendant.Get(), "Subtype") : std::string();
        // A Type 0 font without its CIDFont has nothing to show with.
        if (!descendant)
            return nullptr;
    }
    TPDFFontFactory::TFactory factory = TPDFFontFactory::Instance().TryGetClass(subtype);
    // A Subtype that is present but not registered is refused, whereas a missing one goes on with
    // TPDFUnknownFont.
    if (!factory && !subtype.empty())
        return nullptr;
    TPDFCustomFontPtr font = factory ? factory() : TPDFCustomFontPtr(MakePDF<TPDFUnknownFont>());
    // A Type 0 subtype of the descendant must lead to a composite class, and only a Type 0
    // dictionary may (a CIDFont dictionary used directly has no encoding).
    bool composite = dynamic_cast<TPDFCompositeFont*>(font.Get()) != nullptr;
    // This also turns away a Type 0 font whose descendant has no Subtype: it was given
    // TPDFUnknownFont above, which is not composite.
    if (composite != (PDFFontGetName(dictionary, "Subtype") == "Type0"))
        return nullptr;

    // Set before reading, because Resolve turns to FRepository first for the indirect references
    // it meets.
    font->SetOwner(owner);
    if (repository)
        font->SetRepository(repository);
    // Numbers being read: a font whose glyph procedures name the font itself gets none
    // instead of a second read.
    struct TReading {
        TPDFFontDataStorage* Storage;
        int32_t Number;
        ~TReading()
        {
            if (Storage)
                Storage->EndReading(Number);
        }
    } reading{storage && numbered ? storage : nullptr, number};
    // The guard already exists at this point, and its destructor ends the reading on every way
    // out, exceptions included. It is declared after the lock and so is destroyed while the lock
    // is still held.
    if (reading.Storage)
        reading.Storage->BeginReading(number);
    try {
        font->Read(dictionary);
    } catch (const EPDFConvertError& error) {
        PDFWarn("font", error);
        font->FIsReadable = false;
    } catch (const EPDFIndexError& error) {
        PDFWarn("font", error);
        font->FIsReadable = false;
    }
    // Tested apart from the catch blocks because a reading step may clear the flag without
    // throwing, as a composite font does when its descendant is missing.
    if (!font->GetIsReadable())
        return nullptr;
    // The platform registration is left to the first drawing that needs the face (the
    // renderer asks the storage for it): reading text or metrics never pays for rebuilding
    // and registering the program.
    if (storage && numbered)
        storage->AddReference(number, font);
    return font;
}

// Overrides rely on this order. FDictionary is set first because later steps read through it.
// Properties come before the encoding, where a composite font fills in an ordering they left
// empty. The descriptor comes before the program, as the program's owner data takes the bounding
// box from it.
void TPDFCustomFont::ReadProperties(TPDFReaderDictionary* dictionary)
{
    FDictionary = dictionary;
    ReadFontProperties(dictionary);
    TPDFBase* encoding = nullptr;
    if (dictionary)
        dictionary->TryGetObject("Encoding", encoding);
    // Called with null when there is no Encoding entry, which leaves it to each class to settle
    // what that means.
    ReadEncoding(encoding);
    ReadWidths(GetFontDictionary());
    ReadToUnicode();
    ReadFontDescriptor(GetFontDescriptorDictionary());
    ReadFontProgram();
}

void TPDFCustomFont::ReadFontProperties(TPDFReaderDictionary* dictionary)
{
    if (dictionary)
        SetBaseFont(PDFFontGetName(dictionary, "BaseFont"));
}

// FName and FSubsetName are derived from FBaseFont, so the name has to be changed through this
// method to keep the three in step.
void TPDFCustomFont::SetBaseFont(std::string baseFont)
{
    FBaseFont = std::move(baseFont);
    ReadFontName();
}

// Splits off the tag of an embedded subset: ABCDEF+Sans gives the subset name ABCDEF and the name
// Sans, while Abcdef+Sans stays whole with an empty subset name. The length is tested first so
// that index 6 exists.
void TPDFCustomFont::ReadFontName()
{
    bool subset = FBaseFont.size() >= 7 && FBaseFont[6] == '+' &&
                  std::all_of(FBaseFont.begin(), FBaseFont.begin() + 6, [](char c) {
                      // A character passes when upper-casing does not change it, so digits pass as
                      // well as capitals. The cast to unsigned char is needed because toupper is
                      // undefined for negative values other than EOF.
                      return c == static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                  });
    FSubsetName = subset ? FBaseFont.substr(0, 6) : std::string();
    FName = subset ? FBaseFont.substr(7) : FBaseFont;
}

TPDFDictionary* TPDFCustomFont::GetFontDescriptorDictionary() const
{
    TPDFBase* value = PDFFontGetValue(GetFontDictionary(), "FontDescriptor");
    return value && value->GetObjectType() == otDictionary ? static_cast<TPDFDictionary*>(value) : nullptr;
}

void TPDFCustomFont::ReadToUnicode()
{
    // Whatever goes wrong below leaves the mapping null. GetUnicodeText here then gives no text,
    // and a composite font falls back on its collection's map.
    FCharacterMapping = nullptr;
    // Only a stream is a mapping; a name such as Identity-H says nothing.
    std::string data;
    if (!ReadStreamData(FDictionary.Get(), "ToUnicode", data))
        return;
    // A mapping that cannot be read leaves the font without one; the parser never throws.
    FCharacterMapping = TPDFCMapStreamParser::Parse(data);
    if (!FCharacterMapping)
        PDFWarn("font", "The ToUnicode mapping of " + FBaseFont + " cannot be read.");
}

// The base class needs only the code; the glyph is there for overrides such as the composite
// font's, which looks it up as a CID.
std::string TPDFCustomFont::GetUnicodeText(const std::vector<uint8_t>& code, uint16_t /*glyph*/) const
{
    if (!FCharacterMapping)
        return {};
    return FCharacterMapping->MapCode(std::string_view(reinterpret_cast<const char*>(code.data()), code.size()));
}

void TPDFCustomFont::ReadFontDescriptor(TPDFDictionary* descriptor)
{
    if (!descriptor)
        return;
    FFontDescriptor->Read(descriptor);
    // FFontDescriptor is created by the constructor, so the pointer cannot tell whether the font
    // came with a descriptor; this flag does.
    FHasFontDescriptor = true;
}

// Collects the values as they stand at the call, so the descriptor must have been read for the box
// to be the font's own. The composite font passes the result to the validation of its CFF program.
TPDFFontProgramOwner TPDFCustomFont::GetFontProgramOwner() const
{
    TPDFFontProgramOwner owner;
    owner.BaseFontName = FBaseFont;
    owner.RegistrationName = GetRegistrationName();
    owner.FontBBox = GetFontBBox();
    owner.ShouldUseEmbeddedFontEncoding = GetShouldUseEmbeddedFontEncoding();
    return owner;
}

int32_t TPDFCustomFont::GetGlyphCount()
{
    const std::map<uint16_t, uint16_t>* charset = GetCharset();
    // A missing charset counts like an empty one and gives 1. The limit is applied before the
    // cast, so a huge size cannot turn negative.
    return charset ? static_cast<int32_t>(std::min<size_t>(charset->size() + 1, INT32_MAX)) : 1;
}

// Direct values come back unchanged and a reference is followed through the repository. With no
// repository to ask, a reference gives null.
TPDFBasePtr TPDFCustomFont::Resolve(TPDFBase* value) const
{
    TPDFBasePtr resolved = value;
    if (resolved && resolved->GetObjectType() == otIndirectReference) {
        TPDFCustomRepository* repository = FRepository;
        if (!repository && FDictionary)
            repository = FDictionary->GetRepository();
        resolved = repository ? repository->ResolveObject(resolved->FNumber) : nullptr;
    }
    return resolved;
}

TPDFPtr<TPDFStream> TPDFCustomFont::ResolveStream(TPDFBase* value) const
{
    TPDFBasePtr resolved = Resolve(value);
    if (!resolved)
        return nullptr;
    if (resolved->GetObjectType() == otStream)
        return TPDFPtr<TPDFStream>(static_cast<TPDFStream*>(resolved.Get()));
    // A stream's dictionary may turn up in place of the stream; FStreamRef leads from it to the
    // stream.
    if (resolved->GetObjectType() == otDictionary)
        return TPDFPtr<TPDFStream>(static_cast<TPDFDictionary*>(resolved.Get())->FStreamRef);
    return nullptr;
}

// False means that there is no stream or that it cannot be decoded. True may still come with empty
// data, which is why the font file readers test for that as well.
bool TPDFCustomFont::ReadStreamData(TPDFDictionary* dictionary, std::string_view key, std::string& data,
                                    TPDFPtr<TPDFDictionary>* streamDictionary) const
{
    // Callers use one buffer for several keys in turn, so the content of the previous attempt must
    // go even when this one fails.
    data.clear();
    TPDFBase* value = nullptr;
    if (!dictionary || !dictionary->TryGetObject(key, value))
        return false;
    TPDFPtr<TPDFStream> stream = ResolveStream(value);
    if (!stream)
        return false;
    // Handed out before decoding, so the caller's dictionary may be set although the result is
    // false.
    if (streamDictionary)
        *streamDictionary = stream->GetDictionary();
    // A stream that cannot be decoded leaves the font without that program, not unreadable.
    try {
        data = stream->GetUncompressedData();
    } catch (const std::exception& error) {
        PDFWarn("font", error);
        data.clear();
        return false;
    }
    return true;
}

// Each position is the running sum after its glyph. With a width factor of 0.001, size 12, scaling
// 1 and no spacing, a width of 500 adds 6; a following adjustment of 100 takes 1.2 of that away.
void TPDFCustomFont::GetGlyphPositions(const TPDFStringData& data, std::vector<double>& positions, double scalingFactor,
                                       double wordSpacing, double characterSpacing, double fontSize)
{
    positions.assign(data.Glyphs.size(), 0.0);
    const double widthFactor = GetWidthFactor();
    const double missingWidth = GetMissingWidth();
    double x = 0;
    for (size_t i = 0; i < data.Glyphs.size(); ++i) {
        // Reset for each glyph, as a failed lookup would otherwise leave the previous glyph's
        // width in place.
        double width = missingWidth;
        TryGetWidth(data.Glyphs[i], width);
        double adjustment = i + 1 < data.Offsets.size() ? data.Offsets[i + 1] : 0;
        bool space = i < data.CharacterCodes.size() && data.CharacterCodes[i].size() == 1 && data.CharacterCodes[i][0] == 32;
        x += scalingFactor * (characterSpacing + fontSize * (widthFactor * width - adjustment / 1000) + (space ? wordSpacing : 0));
        positions[i] = x;
    }
}

// On failure width keeps its value, so callers can set a default first and ignore the result.
bool TPDFCustomFont::TryGetWidth(uint32_t code, double& width) const
{
    auto found = FWidths.find(code);
    if (found == FWidths.end())
        return false;
    width = found->second;
    return true;
}

int32_t TPDFCustomFont::GetWeight() const
{
    if (!FFontDescriptor)
        return 400;
    // The force-bold flag outranks the weight given in the descriptor.
    if (FFontDescriptor->FFlags & PDFFontFlagForceBold)
        return 700;
    return FFontDescriptor->FFontWeight;
}

bool TPDFCustomFont::GetItalic() const
{
    return FFontDescriptor && FFontDescriptor->FItalicAngle != 0;
}

bool TPDFCustomFont::GetForceBold() const
{
    return FFontDescriptor && (FFontDescriptor->FFlags & PDFFontFlagForceBold) != 0;
}

// Pitch takes the low bits and family the high ones, so they combine without disturbing each
// other: a fixed-pitch serif font gives 0x11. Without a descriptor the result is 2.
uint8_t TPDFCustomFont::GetPitchAndFamily() const
{
    uint32_t flags = FFontDescriptor ? FFontDescriptor->FFlags : 0;
    uint8_t result = (flags & PDFFontFlagFixedPitch) ? 1 : 2;
    if (flags & PDFFontFlagSerif)
        result |= 0x10;
    if (flags & PDFFontFlagScript)
        result |= 0x40;
    return result;
}

TRectF TPDFCustomFont::GetFontBBox() const
{
    return FFontDescriptor ? FFontDescriptor->FFontBBox : TRectF{};
}

// The descriptor's average width is used when it is not 0, else the mean of the positive widths:
// 0, 500 and 700 give 600. Zero also stands for not yet computed, so a font without any widths
// works it out again on every call.
double TPDFCustomFont::GetWidthToHeightFactor()
{
    if (!FFontDescriptor)
        return 0;
    double average = 0;
    {
        std::lock_guard lock(FCacheLock);
        if (FAverageWidth == 0) {
            FAverageWidth = FFontDescriptor->FAvgWidth;
            if (FAverageWidth == 0) {
                double sum = 0;
                int count = 0;
                for (const auto& [code, width] : FWidths)
                    if (width > 0) {
                        sum += width;
                        ++count;
                    }
                FAverageWidth = count ? sum / count : 0;
            }
        }
        average = FAverageWidth;
    }
    double height = FFontDescriptor->GetHeight();
    // With a height of 0 the average is returned undivided, which avoids a division by zero.
    return height != 0 ? average / height : average;
}

// No dictionary is read, so the font has just what its construction gives it and the encoding set
// here.
TPDFCustomFontPtr PDFCreateSubstituteFont()
{
    auto font = MakePDF<TPDFTrueTypeFont>();
    font->SetEncoding(MakePDF<TPDFStandartEncoding>().Get());
    return TPDFCustomFontPtr(font);
}

// The keys are the Subtype names that Parse looks up. The two CIDFont names are meant to be
// reached through the descendant of a Type 0 font; a CIDFont dictionary used directly finds its
// class too, but Parse then refuses it.
void PDFRegisterFontClasses()
{
    TPDFFontFactory& factory = TPDFFontFactory::Instance();
    factory.Register("TrueType", FontClass<TPDFTrueTypeFont>());
    factory.Register("Type1", FontClass<TPDFType1Font>());
    factory.Register("MMType1", FontClass<TPDFMMType1Font>());
    factory.Register("Type3", FontClass<TPDFType3Font>());
    factory.Register("CIDFontType0", FontClass<TPDFCIDType0Font>());
    factory.Register("CIDFontType2", FontClass<TPDFCIDType2Font>());

    // A Font resource entry is the font dictionary stored under its name.
    PDFRegisterDeferredObjectBuilder("Font", [](TPDFDeferredObject& entry, TPDFReaderDictionary* source) {
        TPDFDocumentRepository* repository = nullptr;
        TPDFBase* stored = entry.GetStoredValue(source, repository);
        if (!stored)
            return TPDFObjectPtr();
        // The lock can be taken only now, as GetStoredValue has just supplied the repository. It
        // stays held while the reference is resolved and during Parse, which may lock the
        // recursive mutex again.
        std::unique_lock<std::recursive_mutex> lock;
        if (repository)
            lock = std::unique_lock(repository->GetLock());
        TPDFBasePtr value = stored;
        if (value->GetObjectType() == otIndirectReference)
            value = repository ? repository->ResolveObject(value->FNumber) : nullptr;
        if (value && value->GetObjectType() == otStream)
            value = static_cast<TPDFStream*>(value.Get())->GetDictionary();
        // A reference that could not be resolved ends here as well, because casting a null pointer
        // gives null.
        auto* dictionary = dynamic_cast<TPDFReaderDictionary*>(value.Get());
        if (!dictionary)
            return TPDFObjectPtr();
        return TPDFObjectPtr(TPDFCustomFont::Parse(entry.GetOwner(), dictionary));
    });
}

} // namespace quillan
