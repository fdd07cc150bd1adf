/*
 * Maps a base font name to one of fourteen built-in faces and serves that face's glyph widths and
 * descriptor values from constant tables. A name is first reduced to a face name, by exact match
 * or through the alias list, then FindFace turns the face name into its row in Faces. The width
 * and descriptor functions read that row and report failure when there is none. The functions
 * change no shared state, so calls need no order and no locking.
 */
#include "PDFStandardFontMetrics.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace quillan {

namespace {

// One glyph of a width table. The type has to stand before the include below, whose tables are
// built from it, and each table must be sorted by Name in plain byte order because
// PDFGetStandardWidth searches it by halving.
struct TStandardWidth {
    const char* Name;
    uint16_t Width;
};

#include "PDFStandardWidthsData.inc"

// One alternative spelling and the face it stands for. Matching is on the whole name including
// case, so every comma, hyphen and MT variant needs its own row.
struct TFaceAlias {
    std::string_view Name;
    // Must equal a Name in Faces; otherwise PDFGetStandardFaceName would report a face for which
    // FindFace has no row.
    std::string_view Face;
};

// Names other producers use for the core faces.
constexpr TFaceAlias FaceAliases[] = {
    {"Arial", "Helvetica"},
    {"ArialMT", "Helvetica"},
    {"Helvetica-Compressed", "Helvetica"},
    {"Arial,Bold", "Helvetica-Bold"},
    {"Arial-Bold", "Helvetica-Bold"},
    {"Arial-BoldMT", "Helvetica-Bold"},
    {"Helvetica,Bold", "Helvetica-Bold"},
    {"Arial,Italic", "Helvetica-Oblique"},
    {"Arial-Italic", "Helvetica-Oblique"},
    {"Arial-ItalicMT", "Helvetica-Oblique"},
    {"Helvetica,Italic", "Helvetica-Oblique"},
    {"Helvetica-Italic", "Helvetica-Oblique"},
    {"Arial,BoldItalic", "Helvetica-BoldOblique"},
    {"Arial-BoldItalic", "Helvetica-BoldOblique"},
    {"Arial-BoldItalicMT", "Helvetica-BoldOblique"},
    {"Helvetica,BoldItalic", "Helvetica-BoldOblique"},
    {"Helvetica-BoldItalic", "Helvetica-BoldOblique"},
    {"CourierNew", "Courier"},
    {"CourierNewPSMT", "Courier"},
    {"CourierNew,Bold", "Courier-Bold"},
    {"CourierNew-Bold", "Courier-Bold"},
    {"CourierNewPS-BoldMT", "Courier-Bold"},
    {"CourierNew,Italic", "Courier-Oblique"},
    {"CourierNew-Italic", "Courier-Oblique"},
    {"CourierNewPS-ItalicMT", "Courier-Oblique"},
    {"CourierNew,BoldItalic", "Courier-BoldOblique"},
    {"CourierNew-BoldItalic", "Courier-BoldOblique"},
    {"CourierNewPS-BoldItalicMT", "Courier-BoldOblique"},
    {"Symbol,Bold", "Symbol"},
    {"Symbol,Italic", "Symbol"},
    {"Symbol,BoldItalic", "Symbol"},
    {"TimesNewRoman", "Times-Roman"},
    {"TimesNewRomanPS", "Times-Roman"},
    {"TimesNewRomanPSMT", "Times-Roman"},
    {"TimesNewRoman,Bold", "Times-Bold"},
    {"TimesNewRoman-Bold", "Times-Bold"},
    {"TimesNewRomanPS-Bold", "Times-Bold"},
    {"TimesNewRomanPS-BoldMT", "Times-Bold"},
    {"TimesNewRomanPSMT,Bold", "Times-Bold"},
    {"TimesNewRoman,Italic", "Times-Italic"},
    {"TimesNewRoman-Italic", "Times-Italic"},
    {"TimesNewRomanPS-Italic", "Times-Italic"},
    {"TimesNewRomanPS-ItalicMT", "Times-Italic"},
    {"TimesNewRomanPSMT,Italic", "Times-Italic"},
    {"TimesNewRoman,BoldItalic", "Times-BoldItalic"},
    {"TimesNewRoman-BoldItalic", "Times-BoldItalic"},
    {"TimesNewRomanPS-BoldItalic", "Times-BoldItalic"},
    {"TimesNewRomanPS-BoldItalicMT", "Times-BoldItalic"},
    {"TimesNewRomanPSMT,BoldItalic", "Times-BoldItalic"},
};

// One built-in face with everything a descriptor needs. Rows are initialised by position, so a new
// field must be added to each row in the same place.
struct TStandardFace {
    std::string_view Name;
    std::string_view Family;
    // None for the upright Courier faces.
    std::span<const TStandardWidth> Widths;
    // Courier-Oblique's 0x20063 is 0x20020 plus serif 2, fixed pitch 1 and italic 0x40. Symbol and
    // ZapfDingbats carry just 4, the symbolic bit.
    uint32_t Flags;
    // Left, bottom, right, top. The rows hold whole numbers, so the cast to integers in the
    // descriptor loses nothing.
    float BBox[4];
    // Degrees counter-clockwise from the vertical, hence negative for faces that lean to the
    // right.
    double ItalicAngle;
    // Symbol and ZapfDingbats hold 0 from here through XHeight, and their descriptors pass those
    // zeros on.
    double Ascent;
    double Descent;
    double CapHeight;
    double XHeight;
    double StemV;
    double StemH;
};

// Flags: nonsymbolic faces carry 0x20020; serif 2, fixed pitch 1, italic 0x40.
constexpr TStandardFace Faces[] = {
    {"Courier", "Courier", {}, 0x20023, {-23, -250, 715, 805}, 0, 629, -157, 562, 426, 51, 51},
    {"Courier-Bold", "Courier", {}, 0x20023, {-113, -250, 749, 801}, 0, 629, -157, 562, 439, 106, 84},
    {"Courier-Oblique", "Courier", CourierWidths, 0x20063, {-27, -250, 849, 805}, -12, 629, -157, 562, 426, 51, 51},
    {"Courier-BoldOblique", "Courier", CourierWidths, 0x20063, {-57, -250, 869, 801}, -12, 629, -157, 562, 439, 106, 84},
    {"Helvetica", "Helvetica", HelveticaWidths, 0x20020, {-166, -225, 1000, 931}, 0, 718, -207, 718, 523, 88, 76},
    {"Helvetica-Bold", "Helvetica", HelveticaBoldWidths, 0x20020, {-170, -228, 1003, 962}, 0, 718, -207, 718, 532, 140, 118},
    {"Helvetica-Oblique", "Helvetica", HelveticaWidths, 0x20060, {-170, -225, 1116, 931}, -12, 718, -207, 718, 523, 88, 76},
    {"Helvetica-BoldOblique", "Helvetica", HelveticaBoldWidths, 0x20060, {-174, -228, 1114, 962}, -12, 718, -207, 718, 532, 140, 118},
    {"Times-Roman", "Times", TimesRomanWidths, 0x20022, {-168, -218, 1000, 898}, 0, 683, -217, 662, 450, 84, 28},
    {"Times-Bold", "Times", TimesBoldWidths, 0x20022, {-168, -218, 1000, 935}, 0, 683, -217, 676, 461, 139, 44},
    {"Times-Italic", "Times", TimesItalicWidths, 0x20062, {-169, -217, 1010, 883}, -15.5, 683, -217, 653, 441, 76, 32},
    {"Times-BoldItalic", "Times", TimesBoldItalicWidths, 0x20062, {-200, -218, 996, 921}, -15, 683, -217, 669, 462, 121, 42},
    {"Symbol", "Symbol", SymbolWidths, 4, {-180, -293, 1090, 1010}, 0, 0, 0, 0, 0, 85, 92},
    {"ZapfDingbats", "ZapfDingbats", ZapfDingbatsWidths, 4, {-1, -143, 981, 820}, 0, 0, 0, 0, 0, 90, 28},
};

// Resolves aliases first, so "ArialMT" arrives at the Helvetica row. The result points into the
// constant table and must not be freed.
const TStandardFace* FindFace(std::string_view baseFontName)
{
    std::string_view faceName = PDFGetStandardFaceName(baseFontName);
    for (const TStandardFace& face : Faces)
        if (face.Name == faceName)
            return &face;
    // An unknown name comes back from the alias step as an empty view, which equals no face name,
    // so it ends here too.
    return nullptr;
}

} // namespace

// Face names are tried before aliases, so a real face name maps to itself. The returned view
// refers to a string literal and stays valid after the argument is gone.
std::string_view PDFGetStandardFaceName(std::string_view baseFontName)
{
    for (const TStandardFace& face : Faces)
        if (face.Name == baseFontName)
            return face.Name;
    for (const TFaceAlias& alias : FaceAliases)
        if (alias.Name == baseFontName)
            return alias.Face;
    return {};
}

// False covers two cases, no face at all and a face with an empty table. "CourierNew" gives false,
// while "CourierNew,Italic" gives true because Courier-Oblique has a table.
bool PDFHasStandardWidths(std::string_view baseFontName)
{
    const TStandardFace* face = FindFace(baseFontName);
    return face && !face->Widths.empty();
}

// On false, width keeps whatever the caller put in it, so a default set beforehand survives.
bool PDFGetStandardWidth(std::string_view baseFontName, std::string_view glyphName, double& width)
{
    const TStandardFace* face = FindFace(baseFontName);
    if (!face)
        return false;
    // Entry names are wrapped in string views so that the text is compared, not the pointers. For
    // an upright Courier face the range is empty and the search returns its end at once.
    auto found = std::lower_bound(face->Widths.begin(), face->Widths.end(), glyphName,
                                  [](const TStandardWidth& entry, std::string_view key) { return std::string_view(entry.Name) < key; });
    // The search yields the first name not less than the key, which may be a different glyph, so
    // equality still has to be checked.
    if (found == face->Widths.end() || glyphName != found->Name)
        return false;
    width = found->Width;
    return true;
}

// Builds a new dictionary on each call, so a caller may change its copy without touching the table
// or other fonts.
TPDFPtr<TPDFDictionary> PDFCreateStandardFontDescriptor(std::string_view baseFontName)
{
    const TStandardFace* face = FindFace(baseFontName);
    if (!face)
        return nullptr;
    auto dictionary = MakePDF<TPDFDictionary>();
    dictionary->Add("Type", new TPDFName("FontDescriptor"));
    // This is the resolved face, not the name asked for: a request for "Arial,Bold" yields
    // "Helvetica-Bold".
    dictionary->Add("FontName", new TPDFName(std::string(face->Name)));
    dictionary->Add("FontFamily", new TPDFString(std::string(face->Family)));
    dictionary->Add("Flags", static_cast<int32_t>(face->Flags));
    auto box = MakePDF<TPDFArray>();
    for (float value : face->BBox)
        box->Add(static_cast<int32_t>(value));
    dictionary->Add("FontBBox", box);
    dictionary->Add("ItalicAngle", face->ItalicAngle);
    dictionary->Add("Ascent", face->Ascent);
    dictionary->Add("Descent", face->Descent);
    dictionary->Add("CapHeight", face->CapHeight);
    dictionary->Add("XHeight", face->XHeight);
    dictionary->Add("StemV", face->StemV);
    dictionary->Add("StemH", face->StemH);
    return dictionary;
}

} // namespace quillan
