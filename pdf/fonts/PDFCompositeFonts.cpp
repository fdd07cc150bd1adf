/*
 * Reads Type 0 fonts with their CIDFont descendants and turns CIDs into text, widths, vertical
 * positions and glyph indices. The reading steps run in the order set by
 * TPDFCustomFont::ReadProperties; the descendant is found first because later steps, such as the
 * glyph map, read from it. The two CIDFont classes differ here in the font file keys they look for
 * and the way they treat the bytes. CFF data found by either ends in UpdateCharset, whose charset
 * UpdateGlyphs then applies. The CID-to-Unicode map is loaded on first use, which may happen on
 * several threads.
 */
#include "PDFCompositeFonts.h"
#include "pdf/common/PDFUnicode.h"
#include "pdf/common/PDFWarnings.h"

#include "pdf/fontfiles/CompactFontProgram.h"
#include "pdf/fontfiles/CompactFontWriter.h"
#include "FontFileHelper.h"
#include "PDFCharacterMapping.h"
#include "PDFPredefinedCMaps.h"
#include "pdf/base/PDFDocumentRepository.h"

#include <algorithm>
#include <cmath>

namespace quillan {

// Uses the first element of DescendantFonts and ignores further ones; a missing, empty or wrongly
// typed entry gives null. TPDFCustomFont::Parse calls this before a font object exists, to choose
// the class by the descendant's Subtype.
TPDFPtr<TPDFDictionary> TPDFCompositeFont::GetDescendantDictionary(const TPDFDictionary* dictionary)
{
    TPDFBase* descendants = PDFFontGetValue(dictionary, "DescendantFonts");
    if (!descendants || descendants->GetObjectType() != otArray || static_cast<TPDFArray*>(descendants)->Count() == 0)
        return nullptr;
    TPDFBase* first = PDFFontResolveValue(dictionary, static_cast<TPDFArray*>(descendants)->Elements(0));
    if (!first || first->GetObjectType() != otDictionary)
        return nullptr;
    return TPDFPtr<TPDFDictionary>(static_cast<TPDFDictionary*>(first));
}

void TPDFCompositeFont::ReadFontProperties(TPDFReaderDictionary* dictionary)
{
    TPDFCustomFont::ReadFontProperties(dictionary);
    FDescendant = GetDescendantDictionary(dictionary);
    // The remaining steps still run after this; Parse drops the font once reading has ended and
    // the flag is found cleared.
    if (!FDescendant)
        FIsReadable = false;
    FCIDBaseFont = PDFFontGetName(FDescendant.Get(), "BaseFont");
    // Nothing of an earlier read may stay: ReadEncoding takes an empty FOrdering as the sign to
    // derive the collection from the encoding.
    FRegistry.clear();
    FOrdering.clear();
    TPDFBase* info = PDFFontGetValue(FDescendant.Get(), "CIDSystemInfo");
    if (info && info->GetObjectType() == otDictionary) {
        auto* system = static_cast<TPDFDictionary*>(info);
        // Names are accepted as well as strings. Any other type gives the empty text, and
        // GetCIDToUnicode looks for no map when either part is empty.
        auto text = [system](std::string_view key) {
            TPDFBase* value = PDFFontGetValue(system, key);
            if (value && value->GetObjectType() == otString)
                return static_cast<TPDFString*>(value)->FValue;
            if (value && value->GetObjectType() == otName)
                return static_cast<TPDFName*>(value)->FValue;
            return std::string();
        };
        FRegistry = text("Registry");
        FOrdering = text("Ordering");
    }
}

// The first call settles the answer for good, null included, so FRegistry and FOrdering must be
// final before it; a later change to them would go unnoticed. An Identity ordering names no
// character collection, so no map is sought for it.
TPDFCharacterMappingPtr TPDFCompositeFont::GetCIDToUnicode() const
{
    // Fonts are shared by pages drawn on several threads.
    std::call_once(FCIDToUnicodeOnce, [this] {
        if (!FRegistry.empty() && !FOrdering.empty() && FOrdering != "Identity")
            FCIDToUnicode = TPDFPredefinedCMaps::GetCIDToUnicode(FRegistry, FOrdering);
    });
    return FCIDToUnicode;
}

namespace {

// The text a CID-to-Unicode map gives a CID; empty when it maps nothing there.
std::u16string CIDText(const TPDFCharacterMapping& map, uint16_t cid)
{
    // The map is asked with two-byte big-endian codes: CID 0x1234 becomes the bytes 12 34.
    const char code[2] = {static_cast<char>(cid >> 8), static_cast<char>(cid & 0xFF)};
    TPDFCharacterMappingSearchResult found = map.Lookup(std::string_view(code, 2));
    return found.Mapped && !found.IsCID ? std::move(found.Value) : std::u16string();
}

// The first character of UTF-16 text (a surrogate pair joined); 0 for none.
uint32_t FirstCharacter(std::u16string_view text)
{
    if (text.empty())
        return 0;
    // A surrogate still present after the read had no partner to join with. It is no character by
    // itself, so it counts as none.
    const char32_t first = PDFReadUTF16(text, 0).Value;
    return PDFIsSurrogate(first) ? 0 : first;
}

} // namespace

// A ToUnicode mapping decides alone, even where it has no text for the code. Without one, the
// glyph is looked up as a CID in the collection's map, and if that gives nothing the code bytes
// themselves are read as UTF-16.
std::string TPDFCompositeFont::GetUnicodeText(const std::vector<uint8_t>& code, uint16_t glyph) const
{
    if (FCharacterMapping)
        return TPDFCustomFont::GetUnicodeText(code, glyph);
    if (TPDFCharacterMappingPtr map = GetCIDToUnicode())
        if (std::u16string text = CIDText(*map, glyph); !text.empty())
            return PDFUTF16ToUTF8(text);
    std::u16string units;
    // Bytes pair up big-endian, so 04 10 gives U+0410. An odd last byte is dropped, which leaves a
    // one-byte code with empty text.
    for (size_t i = 0; i + 1 < code.size(); i += 2)
        units += static_cast<char16_t>(code[i] << 8 | code[i + 1]);
    return PDFUTF16ToUTF8(units);
}

// Gives one entry per glyph, 0 where no character is found. The order is the reverse of
// GetUnicodeText: the collection's map is asked first and ToUnicode fills the gaps. Only the first
// character of a longer text is kept.
std::vector<uint32_t> TPDFCompositeFont::GetSubstituteCharacters(const TPDFStringData& data) const
{
    std::vector<uint32_t> characters(data.Glyphs.size(), 0);
    TPDFCharacterMappingPtr map = GetCIDToUnicode();
    for (size_t i = 0; i < data.Glyphs.size(); ++i) {
        if (map)
            characters[i] = FirstCharacter(CIDText(*map, data.Glyphs[i]));
        if (characters[i] == 0 && FCharacterMapping && i < data.CharacterCodes.size()) {
            const std::vector<uint8_t>& code = data.CharacterCodes[i];
            // Lookup is used and not MapCode, because MapCode also makes text out of unmapped
            // codes and CIDs, which would hide that no character is known.
            const TPDFCharacterMappingSearchResult found =
                FCharacterMapping->Lookup(std::string_view(reinterpret_cast<const char*>(code.data()), code.size()));
            if (found.Mapped && !found.IsCID)
                characters[i] = FirstCharacter(found.Value);
        }
    }
    return characters;
}

void TPDFCompositeFont::ReadEncoding(TPDFBase* encoding)
{
    // The dictionary's repository stands in when the font was given none, so that references
    // inside the encoding can still be resolved.
    TPDFCustomRepository* repository = FRepository;
    if (!repository && FDictionary)
        repository = FDictionary->GetRepository();
    SetEncoding(TPDFCompositeFontEncoding::Parse(encoding, repository).Get());
    // A descendant without CIDSystemInfo still belongs to the collection of the predefined
    // CMap that encodes it (UniJIS-UCS2-H: Adobe-Japan1).
    if (FOrdering.empty())
        if (auto* predefined = dynamic_cast<TPDFPredefinedCompositeFontEncoding*>(FEncoding.Get())) {
            const std::string collection = TPDFPredefinedCMaps::GetCollection(predefined->FName);
            // The split is at the first hyphen: Adobe-Japan1 gives the registry Adobe and the
            // ordering Japan1. Without a hyphen the ordering stays empty and the font gets no
            // CID-to-Unicode map.
            if (const size_t dash = collection.find('-'); dash != std::string::npos) {
                FRegistry = collection.substr(0, dash);
                FOrdering = collection.substr(dash + 1);
            }
        }
}

namespace {

// Walks a W or W2 array, whose entries give each CID a group of arity numbers: "c [g g ...]"
// gives consecutive CIDs from c one group each, "first last g" gives every CID of the range
// the same group. A group with anything but numbers in it is passed over. CIDs are 16-bit:
// ranges are cut to them, so a range such as 0 4294967295 costs no more than the CIDs that
// can exist.
template <class TAdd>
void WalkCIDMetrics(TPDFDictionary* dictionary, TPDFArray* array, size_t arity, TAdd&& add)
{
    // The list form below bounds only the upper end of its CIDs, so negative ones arrive here and
    // are dropped.
    auto addGroup = [&](int64_t cid, const double* group) {
        if (cid >= 0 && cid < PDFMaxFontCodeCount)
            add(static_cast<uint32_t>(cid), group);
    };
    // The two flags say what the next element means: with neither set a first CID is awaited, with
    // hasStart alone a list or the last CID, with both the numbers of the group. In a W array, 10
    // [500 600] 20 22 700 gives CID 10 the width 500, CID 11 the width 600 and CIDs 20 to 22 the
    // width 700.
    bool hasStart = false;
    bool hasEnd = false;
    int64_t start = 0;
    int64_t end = 0;
    std::vector<double> group;
    for (int i = 0; i < array->Count(); ++i) {
        TPDFBase* element = PDFFontResolveValue(dictionary, array->Elements(i));
        double number = 0;
        bool isNumber = PDFFontTryGetNumber(element, number);
        if (!hasStart) {
            if (isNumber) {
                // Clamping to half the 64-bit range leaves room for start + j, which could
                // otherwise overflow for a huge start.
                start = PDFFontClampToInteger(number, INT64_MIN / 2, INT64_MAX / 2);
                hasStart = true;
            }
        } else if (!hasEnd) {
            // An element that is neither a list nor a number is skipped, and the start stays
            // pending.
            if (element && element->GetObjectType() == otArray) {
                auto* list = static_cast<TPDFArray*>(element);
                // The division drops an incomplete last group: seven numbers with an arity of 3
                // make two groups.
                const int64_t groups = list->Count() / static_cast<int64_t>(arity);
                for (int64_t j = 0; j < groups && start + j < PDFMaxFontCodeCount; ++j) {
                    group.clear();
                    for (size_t k = 0; k < arity; ++k) {
                        double value = 0;
                        if (PDFFontTryGetNumber(
                                PDFFontResolveValue(dictionary, list->Elements(static_cast<int>(j * arity + k))), value))
                            group.push_back(value);
                    }
                    // A short group had a value that is no number. Only its own CID goes without,
                    // since the CID is counted by j and not by the groups added.
                    if (group.size() == arity)
                        addGroup(start + j, group.data());
                }
                hasStart = false;
            } else if (isNumber) {
                end = PDFFontClampToInteger(number, INT64_MIN / 2, INT64_MAX / 2);
                hasEnd = true;
                group.clear();
            }
        } else {
            if (isNumber)
                group.push_back(number);
            // The entry ends with a full group or at the first element that is no number. In the
            // second case nothing is added and the offending element is used up, so the walk goes
            // on with a new start.
            if (!isNumber || group.size() == arity) {
                if (isNumber) {
                    const int64_t first = std::max<int64_t>(start, 0);
                    const int64_t last = std::min<int64_t>(end, PDFMaxFontCodeCount - 1);
                    // A range whose last CID lies below its first adds nothing, as the loop never
                    // begins.
                    for (int64_t cid = first; cid <= last; ++cid)
                        addGroup(cid, group.data());
                }
                hasStart = false;
                hasEnd = false;
            }
        }
    }
}

TPDFArray* GetArray(TPDFDictionary* dictionary, std::string_view key)
{
    TPDFBase* value = PDFFontGetValue(dictionary, key);
    return value && value->GetObjectType() == otArray ? static_cast<TPDFArray*>(value) : nullptr;
}

} // namespace

void TPDFCompositeFont::ReadWidths(TPDFDictionary* dictionary)
{
    // 1000 is the PDF default for a missing DW. The value is what GetMissingWidth returns for CIDs
    // that have no width of their own.
    FDefaultWidth = static_cast<int32_t>(PDFFontClampToInteger(PDFFontGetNumber(dictionary, "DW", 1000), INT32_MIN, INT32_MAX));
    TPDFArray* widths = GetArray(dictionary, "W");
    // Widths is consulted only when W is absent altogether; a W of the wrong type does not bring
    // it in. Its content is read with the syntax of W.
    if (!widths && !PDFFontGetValue(dictionary, "W"))
        widths = GetArray(dictionary, "Widths");
    if (widths)
        WalkCIDMetrics(dictionary, widths, 1, [this](uint32_t cid, const double* group) { AddWidth(cid, group[0]); });

    if (TPDFArray* defaults = GetArray(dictionary, "DW2")) {
        double originY = 0, advance = 0;
        // The two numbers are taken together or not at all: a short array, a non-number or an
        // infinite value leaves both fields as they were.
        if (defaults->Count() >= 2 && PDFFontTryGetNumber(PDFFontResolveValue(dictionary, defaults->Elements(0)), originY) &&
            PDFFontTryGetNumber(PDFFontResolveValue(dictionary, defaults->Elements(1)), advance) &&
            std::isfinite(originY) && std::isfinite(advance)) {
            FDefaultVerticalOriginY = originY;
            FDefaultVerticalAdvance = advance;
        }
    }
    if (TPDFArray* metrics = GetArray(dictionary, "W2"))
        WalkCIDMetrics(dictionary, metrics, 3, [this](uint32_t cid, const double* group) {
            // A W2 group holds the advance, then the x and y of the origin, in the order of the
            // struct's fields. A CID listed twice keeps its first entry, because emplace does not
            // overwrite.
            if (std::isfinite(group[0]) && std::isfinite(group[1]) && std::isfinite(group[2]))
                FVerticalMetrics.emplace(cid, TPDFVerticalMetrics{group[0], group[1], group[2]});
        });
}

TPDFVerticalMetrics TPDFCompositeFont::GetVerticalMetrics(uint32_t cid) const
{
    if (auto found = FVerticalMetrics.find(cid); found != FVerticalMetrics.end())
        return found->second;
    // The default goes in first because TryGetWidth leaves its argument alone when the CID has no
    // entry. The origin then lies halfway across the glyph: a width of 1000 puts it at x 500.
    double width = GetMissingWidth();
    TryGetWidth(cid, width);
    return {FDefaultVerticalAdvance, width / 2, FDefaultVerticalOriginY};
}

// Each position is the running sum after its glyph, not the glyph's start. The sum has the
// opposite sign of the advance, so downward movement counts as positive: with a width factor of
// 0.001, size 10, scaling 1, no spacing and an advance of -1000, every glyph adds 10.
void TPDFCompositeFont::GetVerticalGlyphPositions(const TPDFStringData& data, std::vector<double>& positions,
                                                  double scalingFactor, double wordSpacing, double characterSpacing,
                                                  double fontSize) const
{
    positions.assign(data.Glyphs.size(), 0.0);
    const double widthFactor = GetWidthFactor();
    double y = 0;
    for (size_t i = 0; i < data.Glyphs.size(); ++i) {
        const double advance = GetVerticalMetrics(data.Glyphs[i]).Advance;
        // The adjustment that follows glyph i stands at i + 1; entry 0 takes no part in the sum. A
        // short or empty Offsets means no adjustment.
        const double adjustment = i + 1 < data.Offsets.size() ? data.Offsets[i + 1] : 0;
        // Word spacing goes by the code and not by the glyph: a single byte 32 gets it, the two
        // bytes 00 20 do not.
        const bool space = i < data.CharacterCodes.size() && data.CharacterCodes[i].size() == 1 && data.CharacterCodes[i][0] == 32;
        y += scalingFactor *
             (fontSize * widthFactor * (adjustment - advance) - characterSpacing - (space ? wordSpacing : 0));
        positions[i] = y;
    }
}

void TPDFCompositeFont::ReadFontDescriptor(TPDFDictionary* descriptor)
{
    // The base class returns early when there is no descriptor, but the defaults below are applied
    // to the descriptor object even then.
    TPDFCustomFont::ReadFontDescriptor(descriptor);
    TPDFFontDescriptor& metrics = *FFontDescriptor;
    if (metrics.FFontName.empty())
        metrics.FFontName = FBaseFont;
    if (metrics.FFontWeight == 0)
        metrics.FFontWeight = 400;
    // A wrong sign is turned round and the size kept: a descent written as 200 becomes -200.
    if (metrics.FAscent < 0)
        metrics.FAscent = -metrics.FAscent;
    if (metrics.FDescent > 0)
        metrics.FDescent = -metrics.FDescent;
}

int32_t TPDFCompositeFont::GetWeight() const
{
    int32_t weight = TPDFCustomFont::GetWeight();
    return weight == 0 ? 400 : weight;
}

void TPDFCompositeFont::ReadFontProgram()
{
    // Read first, so that the map is in place when ReadFontFileData hands the font itself to the
    // font file helper.
    ReadGlyphMap();
    ReadFontFileData(GetFontDescriptorDictionary());
}

// The map stays empty when CIDToGIDMap is missing, is a name such as Identity or cannot be
// decoded. UpdateGlyphs then skips this mapping.
void TPDFCompositeFont::ReadGlyphMap()
{
    FCIDToGIDMap.clear();
    std::string data;
    if (!ReadStreamData(FDescendant.Get(), "CIDToGIDMap", data))
        return;
    // An odd length is not a table of 16-bit entries; past 65536 entries no CID can reach.
    if (data.size() % 2 != 0)
        return;
    size_t count = std::min<size_t>(data.size() / 2, static_cast<size_t>(PDFMaxFontCodeCount));
    FCIDToGIDMap.resize(count);
    // Entries are big-endian: the bytes 01 2C give glyph 300. The casts to uint8_t matter where
    // char is signed, as a byte from 0x80 up would otherwise spread its sign into the high bits.
    for (size_t i = 0; i < count; ++i)
        FCIDToGIDMap[i] = static_cast<uint16_t>(static_cast<uint8_t>(data[2 * i]) << 8 | static_cast<uint8_t>(data[2 * i + 1]));
}

// Replaces CIDs by glyph indices in place, so a list must pass through only once. The two steps
// chain: what CIDToGIDMap gives is the number the embedded charset then looks up. Numbers unknown
// to either become glyph 0.
void TPDFCompositeFont::UpdateGlyphs(std::vector<uint16_t>& glyphs)
{
    if (!FCIDToGIDMap.empty())
        for (uint16_t& glyph : glyphs)
            glyph = glyph < FCIDToGIDMap.size() ? FCIDToGIDMap[glyph] : 0;
    // UpdateCharset sets this flag for CID-keyed CFF programs alone. Their glyphs are found by CID
    // through the charset, while with other programs the numbers are left as they are.
    if (FIsIdentityEncoding)
        for (uint16_t& glyph : glyphs) {
            auto found = FEmbeddedCIDToGIDMapping.find(glyph);
            glyph = found == FEmbeddedCIDToGIDMapping.end() ? 0 : found->second;
        }
}

// Derives the charset, the units per em and a rewritten program from FCompactFontFileData, which
// callers must fill beforehand. The charset, the flags and the rewritten copy are reset first, so
// empty or unreadable data cannot leave those of an earlier program behind.
void TPDFCompositeFont::UpdateCharset()
{
    FActualCompactFontFileData.clear();
    FEmbeddedCIDToGIDMapping.clear();
    FIsIdentityEncoding = false;
    FHasCompactCharset = false;
    if (FCompactFontFileData.empty())
        return;
    TType1FontCompactFontProgramPtr program;
    // A program that does not parse is reported and costs the font its charset; the raw bytes stay
    // in FCompactFontFileData and reading goes on.
    try {
        program = TType1FontCompactFontProgram::Parse(FCompactFontFileData);
    } catch (const std::exception& error) {
        PDFWarn("font", error);
        program = nullptr;
    }
    if (!program)
        return;
    FEmbeddedCIDToGIDMapping = program->GetSIDToGIDMapping();
    FIsIdentityEncoding = dynamic_cast<TType1FontCompactCIDFontProgram*>(program.Get()) != nullptr;
    FCompactFontUnitsPerEm = TFontFileHelper::GetUnitsPerEm(program->FFontMatrix);
    FHasCompactCharset = true;
    // A program that cannot be written anew is registered as it came.
    try {
        const TPDFFontProgramOwner owner = GetFontProgramOwner();
        if (program->Validate(&owner))
            FActualCompactFontFileData = TPDFCompactFontFormatTopDictIndexWriter::Write(*program);
    } catch (const std::exception& error) {
        PDFWarn("font", error);
        // Only the rewritten copy is dropped here; the charset and flags set above remain in use.
        FActualCompactFontFileData.clear();
    }
}

// GetGlyphPositions and GetVerticalMetrics start from this value before they look for the CID's
// own width.
double TPDFCompositeFont::GetMissingWidth() const
{
    return FDefaultWidth;
}

// FontFile3 is preferred. FontFile is tried when the former is missing, empty or cannot be
// decoded, which is why both calls can share one buffer.
void TPDFCIDType0Font::ReadFontFileData(TPDFDictionary* descriptor)
{
    std::string data;
    TPDFPtr<TPDFDictionary> streamDictionary;
    // The CFF reader later takes the CFF table out of OpenType data and reads the charset.
    if (ReadStreamData(descriptor, "FontFile3", data, &streamDictionary) && !data.empty()) {
        if (PDFFontGetName(streamDictionary.Get(), "Subtype") == "OpenType") {
            // The CFF table has to be taken out before the next line moves the data away.
            FCompactFontFileData = TFontFileHelper::GetCFFData(data);
            FOpenTypeFontFileData = std::move(data);
        } else
            FCompactFontFileData = std::move(data);
        FontProgramFound();
        UpdateCharset();
    } else if (ReadStreamData(descriptor, "FontFile", data) && !data.empty()) {
        FType1FontFileData = std::move(data);
        FontProgramFound();
    }
}

// FontFile2 is preferred, and FontFile3 counts only when its Subtype is OpenType.
void TPDFCIDType2Font::ReadFontFileData(TPDFDictionary* descriptor)
{
    std::string data;
    TPDFPtr<TPDFDictionary> streamDictionary;
    if (ReadStreamData(descriptor, "FontFile2", data, &streamDictionary) && !data.empty()) {
        FontProgramFound();
        // Data marked Type1C is bare CFF, so it goes straight to the charset and is not patched.
        if (PDFFontGetName(streamDictionary.Get(), "Subtype") == "Type1C") {
            FCompactFontFileData = std::move(data);
            UpdateCharset();
        } else {
            FFontFileData = std::move(data);
            PatchFontFileData(FFontFileData);
        }
    } else if (ReadStreamData(descriptor, "FontFile3", data, &streamDictionary) && !data.empty() &&
               PDFFontGetName(streamDictionary.Get(), "Subtype") == "OpenType") {
        FOpenTypeFontFileData = std::move(data);
        FontProgramFound();
        PatchFontFileData(FOpenTypeFontFileData);
    }
}

// Data with a CFF table is handled as a CFF program and needs no patched copy; other data is
// rebuilt by the helper into FPatchedFontFileData. The bytes as they came stay in the caller's
// field either way.
void TPDFCIDType2Font::PatchFontFileData(const TFontFileBytes& data)
{
    if (std::string cff = TFontFileHelper::GetCFFData(data); !cff.empty()) {
        FCompactFontFileData = std::move(cff);
        UpdateCharset();
        return;
    }
    // A program that cannot be patched leaves the font to a substitute.
    try {
        FPatchedFontFileData = TFontFileHelper::GetFontFileInfo(*this, data).Data;
    } catch (const std::exception& error) {
        PDFWarn("font", error);
        FPatchedFontFileData.clear();
    }
}

} // namespace quillan
