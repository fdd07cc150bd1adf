/*
 * Decodes the bytes of shown strings into character codes, glyph numbers and position offsets, and
 * maps single-byte codes to glyph names. Encodings are made by name through PDFCreateEncoding or
 * from a font's entry through TPDFCompositeFontEncoding::Parse. Simple encodings take one byte per
 * code and look up names in the differences first, then in a base table. Composite encodings hand
 * the bytes to a character mapping when they have one and otherwise assume two-byte codes. An
 * embedded CMap may build on another, so Parse and ReadStream call each other with a growing depth
 * that ends the chain.
 */
#include "PDFFontEncoding.h"
#include "pdf/common/PDFWarnings.h"

#include "PDFCMapStreamParser.h"
#include "PDFCharacterMapping.h"
#include "PDFFontDescriptor.h"
#include "PDFPredefinedCMaps.h"
#include "pdf/common/PDFExceptions.h"

#include <algorithm>

namespace quillan {

namespace {

// These names decide what counts as predefined and what gets registered. Identity-H and Identity-V
// are absent because they have classes of their own in EncodingClasses.
constexpr std::string_view HorizontalCMapNames[] = {
    "GB-EUC-H",       "GBpc-EUC-H",    "GBK-EUC-H",      "GBKp-EUC-H",     "GBK2K-H",        "UniGB-UCS2-H",
    "UniGB-UTF16-H",  "B5pc-H",        "HKscs-B5-H",     "ETen-B5-H",      "ETenms-B5-H",    "CNS-EUC-H",
    "UniCNS-UCS2-H",  "UniCNS-UTF16-H", "83pv-RKSJ-H",   "90ms-RKSJ-H",    "90msp-RKSJ-H",   "90pv-RKSJ-H",
    "Add-RKSJ-H",     "EUC-H",         "Ext-RKSJ-H",     "H",              "UniJIS-UCS2-H",  "UniJIS-UCS2-HW-H",
    "UniJIS-UTF16-H", "KSC-EUC-H",     "KSCms-UHC-H",    "KSCms-UHC-HW-H", "KSCpc-EUC-H",    "UniKS-UCS2-H",
    "UniKS-UTF16-H",
};

// Not a mirror of the horizontal list: 83pv-RKSJ, 90pv-RKSJ and KSCpc-EUC have no vertical form
// here, so the two arrays must not be paired by index. Membership also decides the writing
// direction when a CMap's data is not available.
constexpr std::string_view VerticalCMapNames[] = {
    "GB-EUC-V",       "GBpc-EUC-V",     "GBK-EUC-V",      "GBKp-EUC-V",     "GBK2K-V",        "UniGB-UCS2-V",
    "UniGB-UTF16-V",  "B5pc-V",         "HKscs-B5-V",     "ETen-B5-V",      "ETenms-B5-V",    "CNS-EUC-V",
    "UniCNS-UCS2-V",  "UniCNS-UTF16-V", "90ms-RKSJ-V",    "90msp-RKSJ-V",   "Add-RKSJ-V",     "EUC-V",
    "Ext-RKSJ-V",     "V",              "UniJIS-UCS2-V",  "UniJIS-UCS2-HW-V", "UniJIS-UTF16-V", "KSC-EUC-V",
    "KSCms-UHC-V",    "KSCms-UHC-HW-V", "UniKS-UCS2-V",   "UniKS-UTF16-V",
};

using TEncodingFactory = TPDFCustomEncodingPtr (*)();

// Ties a name to a function that makes a new encoding; creation, the name check and registration
// all walk the same table, so a new row reaches all three.
struct TEncodingClass {
    std::string_view Name;
    TEncodingFactory Factory;
};

// Gives every encoding class a maker with the same signature, returning the base pointer, so that
// the makers fit into one table of function pointers.
template <class T>
TPDFCustomEncodingPtr MakeEncoding()
{
    return TPDFCustomEncodingPtr(MakePDF<T>());
}

constexpr TEncodingClass EncodingClasses[] = {
    {"StandartEncoding", &MakeEncoding<TPDFStandartEncoding>},
    {"PDFDocEncoding", &MakeEncoding<TPDFDocEncoding>},
    {"MacRomanEncoding", &MakeEncoding<TPDFMacRomanEncoding>},
    {"WinAnsiEncoding", &MakeEncoding<TPDFWinAnsiEncoding>},
    {"Symbol", &MakeEncoding<TPDFSymbolEncoding>},
    {"ZapfDingbats", &MakeEncoding<TPDFZapfDingbatsEncoding>},
    {"Identity-H", &MakeEncoding<TPDFHorizontalIdentityEncoding>},
    {"Identity-V", &MakeEncoding<TPDFVerticalIdentityEncoding>},
};

// The encodings are also document-object classes, so that generic code can make them by name.

// Offsets with exactly one slot more than there are codes: the caller's when it gave them.
std::vector<double> MakeSimpleOffsets(const std::vector<double>& glyphOffsets, size_t codeCount)
{
    // Surplus offsets are cut and missing ones become 0: three codes with offsets {0, 5} give {0,
    // 5, 0, 0}.
    std::vector<double> offsets(glyphOffsets.begin(), glyphOffsets.begin() + static_cast<std::ptrdiff_t>(
                                                                              std::min(glyphOffsets.size(), codeCount + 1)));
    offsets.resize(codeCount + 1, 0.0);
    return offsets;
}

// Per-code offsets of two-byte codes: the adjustment at each code's first byte, and the
// trailing adjustment (the one after the last byte) last, so that a TJ number after the last
// string still moves what follows.
std::vector<double> MakePairOffsets(const std::vector<double>& glyphOffsets, size_t byteCount)
{
    // Input offsets are counted per byte. Four bytes with offsets {1, 2, 3, 4, 5} make two codes
    // and give {1, 3, 5}; the adjustments at second bytes, 2 and 4, are dropped.
    size_t codeCount = byteCount / 2;
    std::vector<double> offsets(codeCount + 1, 0.0);
    if (glyphOffsets.empty())
        return offsets;
    for (size_t j = 0; j < codeCount; ++j)
        if (2 * j < glyphOffsets.size())
            offsets[j] = glyphOffsets[2 * j];
    if (byteCount < glyphOffsets.size())
        offsets[codeCount] = glyphOffsets[byteCount];
    return offsets;
}

} // namespace

// Each call makes a new object. A name found in neither the class table nor the predefined lists
// gives null, which the caller has to handle.
TPDFCustomEncodingPtr PDFCreateEncoding(std::string_view name)
{
    for (const TEncodingClass& entry : EncodingClasses)
        if (entry.Name == name)
            return entry.Factory();
    if (TPDFPredefinedCompositeFontEncoding::IsPredefinedName(name))
        return TPDFCustomEncodingPtr(MakePDF<TPDFPredefinedCompositeFontEncoding>(std::string(name)));
    return nullptr;
}

// Tests the same tables as PDFCreateEncoding without creating anything, so the two have to be
// changed together.
bool PDFIsEncodingName(std::string_view name)
{
    return std::any_of(std::begin(EncodingClasses), std::end(EncodingClasses),
                       [name](const TEncodingClass& entry) { return entry.Name == name; }) ||
           TPDFPredefinedCompositeFontEncoding::IsPredefinedName(name);
}

// ---------------------------------------------------------------------------------------

TPDFStringData TPDFCustomEncoding::GetStringData(const std::vector<uint8_t>& bytes, std::vector<double>& glyphOffsets)
{
    // One byte is one code, and the glyph number is simply the byte's value. Offsets gets one slot
    // more than there are codes, the last for the adjustment after the string.
    TPDFStringData data;
    data.CharacterCodes.reserve(bytes.size());
    data.Glyphs.reserve(bytes.size());
    for (uint8_t byte : bytes) {
        data.CharacterCodes.push_back({byte});
        data.Glyphs.push_back(byte);
    }
    data.Offsets = MakeSimpleOffsets(glyphOffsets, bytes.size());
    return data;
}

// ---------------------------------------------------------------------------------------

std::string TPDFSimpleFontEncoding::GetBaseGlyphName(uint32_t code) const
{
    const TPDFGlyphNameTable* table = GetBaseTable();
    // The mask keeps the index within a byte, so code 0x141 reads slot 0x41. A null slot, or a
    // class without a table, gives an empty name.
    const char* name = table ? (*table)[code & 0xFF] : nullptr;
    return name ? std::string(name) : std::string();
}

std::string TPDFSimpleFontEncoding::GetGlyphName(uint32_t code) const
{
    // A difference overrides the base table, and the code is masked just as in the base lookup. A
    // code that neither one names yields ".notdef", so callers need no check for a missing glyph
    // name.
    auto found = FDifferences.find(static_cast<int32_t>(code & 0xFF));
    if (found != FDifferences.end())
        return found->second;
    std::string name = GetBaseGlyphName(code);
    return name.empty() ? std::string(".notdef") : name;
}

void TPDFSimpleFontEncoding::ReadDifferences(const TPDFArray* differences, TPDFCustomRepository* repository)
{
    if (!differences)
        return;
    // A number sets the current code, and each name takes that code and moves it on by one: [39
    // /quotesingle 96 /grave /a] fills 39, 96 and 97. Names before any number start at 0. The
    // 64-bit counter can step past the clamped 32-bit maximum without overflow.
    int64_t code = 0;
    for (int i = 0; i < differences->Count(); ++i) {
        TPDFBasePtr element = differences->Elements(i);
        if (element && element->GetObjectType() == otIndirectReference && repository)
            element = repository->ResolveObject(element->FNumber);
        // Null elements, like elements of other types, are passed over without using up a code.
        if (!element)
            continue;
        double number = 0;
        if (PDFFontTryGetNumber(element.Get(), number))
            code = PDFFontClampToInteger(number, INT32_MIN, INT32_MAX);
        else if (element->GetObjectType() == otName) {
            // Codes outside a byte can never be shown; keeping them would only grow the map.
            if (code >= 0 && code <= 255)
                FDifferences[static_cast<int32_t>(code)] = static_cast<TPDFName*>(element.Get())->FValue;
            // The code advances even when the name was not kept, so that names following a
            // negative start still land on their right codes: from -1, the second name goes to 0.
            ++code;
        }
    }
}

// The simple encodings differ here just in the table they return; the lookup and the fallback are
// shared in TPDFSimpleFontEncoding.
const TPDFGlyphNameTable* TPDFStandartEncoding::GetBaseTable() const { return &PDFStandardEncodingTable; }
const TPDFGlyphNameTable* TPDFMacRomanEncoding::GetBaseTable() const { return &PDFMacRomanEncodingTable; }
const TPDFGlyphNameTable* TPDFWinAnsiEncoding::GetBaseTable() const { return &PDFWinAnsiEncodingTable; }
const TPDFGlyphNameTable* TPDFSymbolEncoding::GetBaseTable() const { return &PDFSymbolEncodingTable; }
const TPDFGlyphNameTable* TPDFZapfDingbatsEncoding::GetBaseTable() const { return &PDFZapfDingbatsEncodingTable; }

// ---------------------------------------------------------------------------------------

TPDFPtr<TPDFCompositeFontEncoding> TPDFCompositeFontEncoding::Parse(TPDFBase* value, TPDFCustomRepository* repository,
                                                                    int depth)
{
    // The result is never null. A missing, unresolvable or unsuitable value falls through to
    // horizontal identity at the end, so a font with a damaged entry still has an encoding that
    // reads two-byte codes.
    TPDFBasePtr resolved = value;
    if (resolved && resolved->GetObjectType() == otIndirectReference)
        resolved = repository ? repository->ResolveObject(resolved->FNumber) : nullptr;
    if (resolved && resolved->GetObjectType() == otName) {
        const std::string& name = static_cast<TPDFName*>(resolved.Get())->FValue;
        if (name == "Identity-V")
            return MakePDF<TPDFVerticalIdentityEncoding>();
        if (name == "Identity-H")
            return MakePDF<TPDFHorizontalIdentityEncoding>();
        // The name is not checked against the lists. An unknown one still makes an encoding, which
        // then works without a mapping if none is found for it.
        return MakePDF<TPDFPredefinedCompositeFontEncoding>(name);
    }
    TPDFStream* stream = nullptr;
    if (resolved && resolved->GetObjectType() == otStream)
        stream = static_cast<TPDFStream*>(resolved.Get());
    else if (resolved && resolved->GetObjectType() == otDictionary)
        stream = static_cast<TPDFDictionary*>(resolved.Get())->FStreamRef;
    if (stream) {
        auto encoding = MakePDF<TPDFCustomCompositeFontEncoding>();
        encoding->ReadStream(stream, repository, depth);
        return encoding;
    }
    return MakePDF<TPDFHorizontalIdentityEncoding>();
}

TPDFStringData TPDFCustomIdentityEncoding::GetStringData(const std::vector<uint8_t>& bytes, std::vector<double>& glyphOffsets)
{
    TPDFStringData data;
    // Codes are two bytes, high byte first: 0x01 0x41 gives glyph 0x0141, or 321. An odd last byte
    // is ignored.
    size_t codeCount = bytes.size() / 2;
    data.CharacterCodes.reserve(codeCount);
    data.Glyphs.reserve(codeCount);
    for (size_t j = 0; j < codeCount; ++j) {
        data.CharacterCodes.push_back({bytes[2 * j], bytes[2 * j + 1]});
        data.Glyphs.push_back(static_cast<uint16_t>(bytes[2 * j] << 8 | bytes[2 * j + 1]));
    }
    data.Offsets = MakePairOffsets(glyphOffsets, bytes.size());
    return data;
}

void TPDFCustomCompositeFontEncoding::ReadStream(TPDFStream* stream, TPDFCustomRepository* repository, int depth)
{
    TPDFDictionary* dictionary = stream ? stream->GetDictionary() : nullptr;
    if (!dictionary)
        return;
    FName = PDFFontGetName(dictionary, "CMapName");
    TPDFBase* useCMap = nullptr;
    // At the depth limit the entry is ignored and the CMap stands alone, which also ends a chain
    // of streams that refer to one another. The value may still be a reference here; Parse
    // resolves it.
    if (depth < MaxUseCMapDepth && dictionary->TryGetObject("UseCMap", useCMap) && useCMap)
        FBaseEncoding = Parse(useCMap, repository, depth + 1);
    // The CMap the entry names: a predefined one (Identity-H included) or another stream.
    TPDFCharacterMappingPtr parent;
    if (FBaseEncoding) {
        parent = FBaseEncoding->GetCharacterMapping();
        // A plain identity encoding has no mapping object to hand over, so the predefined one is
        // fetched under its type name. A custom encoding also passes the first cast, and the
        // second test excludes it: if its own stream gave no mapping, there is no parent.
        if (!parent && dynamic_cast<TPDFCustomIdentityEncoding*>(FBaseEncoding.Get()) &&
            !dynamic_cast<TPDFCustomCompositeFontEncoding*>(FBaseEncoding.Get()))
            parent = TPDFPredefinedCMaps::Get(FBaseEncoding->GetTypeName());
    }
    std::string data;
    try {
        data = stream->GetUncompressedData();
    } catch (const std::exception& error) {
        PDFWarn("CMap", error);
        data.clear();
    }
    // A CMap that cannot be read leaves the encoding without a mapping; reading never throws.
    // A usecmap inside the program counts the chain from here, so that CMaps naming each
    // other through UseCMap and usecmap together still end.
    FCharacterMapping = TPDFCMapStreamParser::Parse(data, {}, depth, std::move(parent));
    if (!FCharacterMapping)
        PDFWarn("CMap", "The CMap " + (FName.empty() ? std::string("of a font") : FName) + " cannot be read.");
}

TPDFStringData TPDFCustomCompositeFontEncoding::GetStringData(const std::vector<uint8_t>& bytes,
                                                             std::vector<double>& glyphOffsets)
{
    // Without a mapping the bytes are read as identity codes, two at a time, so the text is still
    // decoded into glyph numbers.
    if (FCharacterMapping)
        return FCharacterMapping->GetStringData(bytes, glyphOffsets);
    return TPDFCustomIdentityEncoding::GetStringData(bytes, glyphOffsets);
}

bool TPDFCustomCompositeFontEncoding::IsVertical() const
{
    // Either source is enough: a mapping that is not vertical itself still counts as vertical when
    // the encoding it builds on is.
    if (FCharacterMapping && FCharacterMapping->IsVertical())
        return true;
    return FBaseEncoding ? FBaseEncoding->IsVertical() : false;
}

// The lookup reads the member FName, because the parameter has been moved from by then. This
// relies on FName being declared before FCharacterMapping in the class.
TPDFPredefinedCompositeFontEncoding::TPDFPredefinedCompositeFontEncoding(std::string name)
    : FName(std::move(name)), FCharacterMapping(FName.empty() ? nullptr : TPDFPredefinedCMaps::Get(FName))
{
}

TPDFStringData TPDFPredefinedCompositeFontEncoding::GetStringData(const std::vector<uint8_t>& bytes,
                                                                 std::vector<double>& glyphOffsets)
{
    if (FCharacterMapping)
        return FCharacterMapping->GetStringData(bytes, glyphOffsets);
    // Without the CMap's data no code can be decoded; the codes are counted so that the
    // text still takes its place.
    TPDFStringData data;
    // Two bytes per code is assumed here. Five bytes give two empty codes, two zero glyphs and
    // three offsets.
    size_t codeCount = bytes.size() / 2;
    data.CharacterCodes.assign(codeCount, {});
    data.Glyphs.assign(codeCount, 0);
    data.Offsets = MakePairOffsets(glyphOffsets, bytes.size());
    return data;
}

bool TPDFPredefinedCompositeFontEncoding::IsVertical() const
{
    if (FCharacterMapping)
        return FCharacterMapping->IsVertical();
    // The direction comes from the list and not from the last letter of the name, so a name
    // outside the list counts as horizontal.
    return std::find(std::begin(VerticalCMapNames), std::end(VerticalCMapNames), FName) != std::end(VerticalCMapNames);
}

const std::vector<std::string_view>& TPDFPredefinedCompositeFontEncoding::GetHorizontalNames()
{
    // Built once, on the first call, and shared afterwards. The views point at string literals, so
    // they stay valid for the whole run.
    static const std::vector<std::string_view> names(std::begin(HorizontalCMapNames), std::end(HorizontalCMapNames));
    return names;
}

const std::vector<std::string_view>& TPDFPredefinedCompositeFontEncoding::GetVerticalNames()
{
    static const std::vector<std::string_view> names(std::begin(VerticalCMapNames), std::end(VerticalCMapNames));
    return names;
}

bool TPDFPredefinedCompositeFontEncoding::IsPredefinedName(std::string_view name)
{
    // The match is exact and case-sensitive, and it says only that the name is listed, not that a
    // mapping for it can be loaded.
    return std::find(std::begin(HorizontalCMapNames), std::end(HorizontalCMapNames), name) != std::end(HorizontalCMapNames) ||
           std::find(std::begin(VerticalCMapNames), std::end(VerticalCMapNames), name) != std::end(VerticalCMapNames);
}

void PDFRegisterEncodingClasses()
{
    for (const TEncodingClass& entry : EncodingClasses) {
        // The lambda captures a copy of the function pointer, so it does not depend on the loop
        // variable after registration.
        TEncodingFactory factory = entry.Factory;
        PDFRegisterDocumentObjectClass(std::string(entry.Name), [factory] { return TPDFObjectPtr(factory()); });
    }
    for (const auto* names : {&TPDFPredefinedCompositeFontEncoding::GetHorizontalNames(),
                              &TPDFPredefinedCompositeFontEncoding::GetVerticalNames()})
        for (std::string_view name : *names)
            PDFRegisterDocumentObjectClass(std::string(name), [name] {
                // The captured view refers to a string literal from the lists and therefore
                // outlives the registration; the name becomes an owned string only when an object
                // is made.
                return TPDFObjectPtr(MakePDF<TPDFPredefinedCompositeFontEncoding>(std::string(name)));
            });
}

} // namespace quillan
