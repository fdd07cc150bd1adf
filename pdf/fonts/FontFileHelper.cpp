/*
 * Brings embedded font programs into sfnt form along two paths. For a TrueType program,
 * GetFontFileInfo parses the bytes, settles the cmap, adds the name, raises the line metrics and
 * returns the image with the lookup data gathered on the way. For a CFF program,
 * CreateOpenTypeTables derives the surrounding tables from the PDF font's descriptor, widths and
 * charset, and its two callers add the program itself, as an owned table or straight into the
 * output. Nothing is remembered between calls.
 */
#include "FontFileHelper.h"

#include "PDFFont.h"
#include "PDFFontDescriptor.h"
#include "PDFTrueTypeGlyphLookup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillan {

namespace {

int16_t ToShort(double value)
{
    return static_cast<int16_t>(PDFFontClampToInteger(value, INT16_MIN, INT16_MAX));
}

uint16_t ToUShort(double value)
{
    return static_cast<uint16_t>(PDFFontClampToInteger(value, 0, UINT16_MAX));
}

// Width statistics of the PDF font, in glyph units.
struct TWidthSummary {
    // The ceiling of the mean of the non-zero widths; 0 without any.
    double Average = 0;
    double LargestPositive = 0;
    double SmallestPositive = 0;
};

// Zero widths are left out so that they do not pull the mean down: 0, 500 and 601 give 1101 / 2 =
// 550.5, rounded up to 551. Negative widths count in the mean but not in the extremes.
TWidthSummary SummarizeWidths(const TPDFCustomFont& font)
{
    TWidthSummary summary;
    double sum = 0;
    int count = 0;
    for (const auto& [code, width] : font.GetWidths()) {
        if (width != 0 && std::isfinite(width)) {
            sum += width;
            ++count;
        }
        if (width > 0 && std::isfinite(width)) {
            summary.LargestPositive = std::max(summary.LargestPositive, width);
            // Zero stands for "no width yet"; a plain minimum would stay at zero for good.
            summary.SmallestPositive =
                summary.SmallestPositive == 0 ? width : std::min(summary.SmallestPositive, width);
        }
    }
    summary.Average = count ? std::ceil(sum / count) : 0;
    return summary;
}

double SinDegrees(double degrees)
{
    return std::sin(degrees * std::numbers::pi / 180);
}

bool IsSymbolic(const TPDFCustomFont& font)
{
    const TPDFFontDescriptor* descriptor = font.GetFontDescriptor();
    return descriptor && (descriptor->FFlags & PDFFontFlagSymbolic) != 0;
}

// A table of glyph indices by code that maps nothing is no table at all.
std::vector<uint16_t> NonEmptyEncoding(const TFontFileByteEncoding& encoding)
{
    if (std::all_of(encoding.begin(), encoding.end(), [](uint16_t glyph) { return glyph == 0; }))
        return {};
    return {encoding.begin(), encoding.end()};
}

// Platforms clip glyphs to the win metrics: they are raised to cover hhea's extent and the
// descriptor's box.
void CoverLineMetrics(TFontFile& file, const TPDFCustomFont& font)
{
    TFontFileOS2Table* os2 = file.GetOS2Table();
    TFontFileHeadTable* head = file.GetHeadTable();
    if (!font.HasFontDescriptor() || !os2 || !head)
        return;
    if (const TFontFileHheaTable* hhea = file.GetHheaTable()) {
        if (hhea->FAscender > os2->FWinAscent)
            os2->SetWinAscent(static_cast<uint16_t>(hhea->FAscender));
        // hhea counts the descent as negative and OS/2 as positive, hence the turned sign: -300
        // asks for a win descent of 300.
        if (-hhea->FDescender > os2->FWinDescent)
            os2->SetWinDescent(static_cast<uint16_t>(-hhea->FDescender));
    }
    const TRectF box = font.GetFontBBox();
    const double height = static_cast<double>(box.Top) - box.Bottom;
    if (box.IsEmpty() || !(height > 0))
        return;
    // The scale makes the box one em high. With an em of 2048, a top of 768 and a bottom of -256
    // it is 2, giving 1536 and 512. Metrics are only raised, so larger values in the program
    // stand.
    const double scale = head->FUnitsPerEm / height;
    const uint16_t ascent = ToUShort(std::trunc(box.Top * scale));
    const uint16_t descent = ToUShort(std::trunc(-scale * box.Bottom));
    if (ascent > os2->FWinAscent)
        os2->SetWinAscent(ascent);
    if (descent > os2->FWinDescent)
        os2->SetWinDescent(descent);
}

// The advance of each glyph the font's codes show, from the font's widths in the program's
// units. The renderer places every glyph itself; vector output (a sheet printed to a PDF
// file) takes the widths from here, and zero widths would make its text read as letters each
// standing alone.
std::unique_ptr<TFontFileHmtxTable> CreateHmtxTable(TPDFCustomFont& font, uint16_t glyphCount)
{
    // Four bytes a glyph, advance then left side bearing. Whatever is not filled in below stays
    // zero, the bearings included.
    std::string data(static_cast<size_t>(glyphCount) * 4, '\0');
    const double unitsPerEm = font.GetCompactFontUnitsPerEm();
    // Without glyph indexes no width can be tied to a glyph; the zero table still has its full
    // length.
    if (!font.GetUseGlyphIndexes() || !(unitsPerEm > 0))
        return std::make_unique<TFontFileHmtxTable>(std::move(data));
    for (const auto& [code, width] : font.GetWidths()) {
        std::vector<uint16_t> glyph{static_cast<uint16_t>(code)};
        if (code > UINT16_MAX || !std::isfinite(width) || !(width > 0))
            continue;
        font.UpdateGlyphs(glyph);
        // The lookup works on the vector in place. Glyph 0 is the missing glyph, and the upper
        // bound keeps the writes below inside the table.
        if (glyph.size() != 1 || glyph[0] == 0 || glyph[0] >= glyphCount)
            continue;
        // A width of 500 with a factor of 0.001 and an em of 2048 gives 1024, stored high byte
        // first as 04 00.
        const auto advance = static_cast<uint16_t>(std::clamp(std::lround(width * font.GetWidthFactor() * unitsPerEm), 0L, 65535L));
        data[size_t(glyph[0]) * 4] = static_cast<char>(advance >> 8);
        data[size_t(glyph[0]) * 4 + 1] = static_cast<char>(advance & 0xFF);
    }
    return std::make_unique<TFontFileHmtxTable>(std::move(data));
}

} // namespace

// The order matters: the byte encoding is read before the cmap is validated, the cmap is settled
// before the name is added for it, and the image is taken after the last change. Unusable data
// returns the info empty.
TFontFileInfo TFontFileHelper::GetFontFileInfo(TPDFCustomFont& font, const TFontFileBytes& fontData)
{
    TFontFileInfo info;
    const std::string_view bytes = fontData;
    const bool openType = bytes.substr(0, 4) == "OTTO";
    TFontFile file(bytes, openType);
    // Data without a font header or outlines is not a font the platform could take.
    if (!file.GetHeadTable() || (!file.GetGlyphTable() && !file.GetTable("CFF ")))
        return info;

    const bool symbolic = IsSymbolic(font);
    TFontFileCMapTable* cmap = file.GetCMapTable();
    TFontFileCMapSegmentMappingRecord* chosen = nullptr;
    bool cmapRebuilt = false;
    if (cmap) {
        const auto* encoding = dynamic_cast<const TPDFStandartEncoding*>(font.GetEncoding());
        // The cmap's own byte table serves only a TrueType font whose encoding has no differences.
        // If it is not used or maps nothing, a non-symbolic font falls back to the lookup below.
        if (dynamic_cast<TPDFTrueTypeFont*>(&font) && encoding && !encoding->HasDifferences()) {
            TFontFileByteEncoding table{};
            cmap->PopulateEncoding(table);
            info.Encoding = NonEmptyEncoding(table);
        }
        if (auto* trueType = dynamic_cast<TPDFTrueTypeFont*>(&font); trueType && info.Encoding.empty() && !symbolic)
            info.Encoding = PDFTrueTypeGlyphsByCode(*trueType, cmap, file.GetPostTable());
        chosen = cmap->Validate(dynamic_cast<TPDFCIDType2Font*>(&font) != nullptr, symbolic);
        cmapRebuilt = cmap->GetNeedWrite();
    } else {
        if (auto* trueType = dynamic_cast<TPDFTrueTypeFont*>(&font); trueType && !symbolic)
            info.Encoding = PDFTrueTypeGlyphsByCode(*trueType, nullptr, file.GetPostTable());
        auto table = std::make_unique<TFontFileCMapTable>();
        auto record = TFontFileCMapSegmentMappingRecord::CreateDefault(symbolic ? 0 : 1);
        // The raw pointer is taken before ownership moves to the table and then the file; the
        // record itself stays in place, so the pointer remains usable below.
        chosen = record.get();
        table->AddRecord(std::move(record));
        cmap = table.get();
        file.AddTable(std::move(table));
    }

    TFontFileNameTable* names = file.GetNameTable();
    if (!names) {
        auto table = std::make_unique<TFontFileNameTable>();
        names = table.get();
        file.AddTable(std::move(table));
    }
    names->AddName(cmap, font.GetRegistrationName());

    // hhea is validated first because the win metrics are then raised from its ascender and
    // descender.
    if (TFontFileHheaTable* hhea = file.GetHheaTable())
        hhea->Validate();
    CoverLineMetrics(file, font);

    if (chosen) {
        info.GlyphRanges = chosen->GetGlyphRanges();
        const TFontFilePostTable* post = file.GetPostTable();
        // Names are mapped only when the cmap has to be written, and a mapping that fails is
        // dropped whole rather than handed out in part.
        if (post && cmapRebuilt && !chosen->CreateGlyphMapping(post->FGlyphNames, info.GlyphMapping))
            info.GlyphMapping.clear();
    }
    // The tables the patching left as they were stay in the program's own bytes.
    info.Data = file.GetImage(fontData);
    return info;
}

std::string TFontFileHelper::GetCFFData(std::string_view data)
{
    return TFontFile::GetCFFData(data);
}

std::string TFontFileHelper::GetValidCFFData(std::string data)
{
    // A CFF header starts with major version 1, whereas OpenType data starts with the "O" of
    // "OTTO", so the first byte tells them apart.
    if (!data.empty() && static_cast<uint8_t>(data[0]) == 1) {
        // The program is kept for the document's lifetime.
        FontFileReleaseSpareCapacity(data);
        return data;
    }
    std::string table = GetCFFData(data);
    return table.empty() ? data : table;
}

uint16_t TFontFileHelper::GetUnitsPerEm(const TPDFTransformationMatrix& fontMatrix)
{
    // Taking the larger of a and b keeps the scale of a matrix turned by 90 degrees, where a is 0.
    const double scale =
        std::max(std::fabs(static_cast<double>(fontMatrix.a)), std::fabs(static_cast<double>(fontMatrix.b)));
    if (!(scale > 0) || !std::isfinite(scale))
        return 1000;
    // Rounding matters: 0.001 in single precision inverts to slightly under 1000 and would be cut
    // to 999. A scale of 0.1 gives 10, below the range, and so yields 1000.
    const double units = std::round(1 / scale);
    return units >= 16 && units <= 16384 ? static_cast<uint16_t>(units) : 1000;
}

std::unique_ptr<TFontFileHeadTable> TFontFileHelper::CreateHeadTable(TPDFCustomFont& font)
{
    auto head = std::make_unique<TFontFileHeadTable>();
    head->FVersion = 0x00010000;
    head->FFontRevision = 0;
    head->FCheckSumAdjustment = 0;
    head->FMagicNumber = 0x5F0F3CF5;
    head->FFlags = 0;
    head->FCreated = 19;
    head->FModified = 19;
    head->FLowestRecPPEM = 6;
    if (font.HasFontDescriptor()) {
        const TRectF box = font.GetFontDescriptor()->FFontBBox;
        if (!box.IsEmpty()) {
            head->FXMin = ToShort(std::trunc(box.Left));
            head->FYMin = ToShort(std::trunc(box.Bottom));
            head->FXMax = ToShort(std::trunc(box.Right));
            head->FYMax = ToShort(std::trunc(box.Top));
            // Edges less than a unit apart can be cut to the same number, as 0.2 and 0.7 both
            // become 0. A mean width of 551 then makes the box run from 0 to 551.
            if (head->FXMin == head->FXMax)
                head->FXMax = ToShort(std::trunc(head->FXMin + SummarizeWidths(font).Average));
        }
    }
    // The platform scales the CFF outlines by the em of this table, so it must be the em the
    // program's charstrings are drawn in; a value taken from the descriptor's line metrics
    // would draw every glyph too large or too small.
    head->FUnitsPerEm = font.GetCompactFontUnitsPerEm();
    head->Changed();
    return head;
}

std::unique_ptr<TFontFileHheaTable> TFontFileHelper::CreateHheaTable(TPDFCustomFont& font)
{
    auto hhea = std::make_unique<TFontFileHheaTable>();
    hhea->FVersion = 0x00010000;
    double ascender = 0;
    double descender = 0;
    double italicAngle = 0;
    if (font.HasFontDescriptor()) {
        const TPDFFontDescriptor& descriptor = *font.GetFontDescriptor();
        ascender = std::trunc(descriptor.GetActualAscent());
        descender = std::trunc(descriptor.GetActualDescent());
        // Right-leaning fonts have negative angles in PDF; the absolute value gives a positive
        // caret run.
        italicAngle = std::isfinite(descriptor.FItalicAngle) ? std::fabs(descriptor.FItalicAngle) : 0;
    }
    hhea->FAscender = ToShort(ascender);
    hhea->FDescender = ToShort(descender);
    const double em = std::trunc(ascender - descender);
    hhea->FLineGap = ToShort(std::trunc(1.2 * em));
    const TWidthSummary widths = SummarizeWidths(font);
    hhea->FAdvanceWidthMax = ToUShort(std::trunc(widths.LargestPositive));
    hhea->FMinLeftSideBearing = 0;
    hhea->FMinRightSideBearing = 0;
    hhea->FXMaxExtent = ToShort(std::trunc(widths.SmallestPositive));
    // The caret slope is rise over run: at 12 degrees and an em of 1000 it is 978 over 207. An
    // upright font gets 1 over 0, a vertical caret.
    hhea->FCaretSlopeRise = italicAngle != 0 ? ToShort(std::trunc(SinDegrees(90 - italicAngle) * em)) : 1;
    hhea->FCaretSlopeRun = ToShort(std::trunc(SinDegrees(italicAngle) * em));
    hhea->FMetricDataFormat = 0;
    // CreateHmtxTable writes a full record for each glyph, so this must equal the count it is
    // given in CreateOpenTypeTables.
    hhea->FNumberOfHMetrics = static_cast<uint16_t>(std::min<int32_t>(font.GetGlyphCount(), UINT16_MAX));
    hhea->Changed();
    return hhea;
}

std::unique_ptr<TFontFileOS2Table> TFontFileHelper::CreateOS2Table(TPDFCustomFont& font)
{
    auto os2 = std::make_unique<TFontFileOS2Table>();
    os2->FTableVersion = 4;
    os2->FXAvgCharWidth = ToShort(SummarizeWidths(font).Average);
    os2->FWeightClass = 400;
    os2->FWidthClass = 5;
    os2->FFsType = 4;
    os2->FVendor = "KW  ";
    os2->FCodePageRange1 = 1;
    os2->FCodePageRange2 = 0;
    if (const std::map<uint16_t, uint16_t>* charset = font.GetCharset(); charset && !charset->empty()) {
        os2->FFirstCharIndex = charset->begin()->first;
        os2->FLastCharIndex = charset->rbegin()->first;
    }
    if (!font.HasFontDescriptor()) {
        os2->Changed();
        return os2;
    }
    const TPDFFontDescriptor& descriptor = *font.GetFontDescriptor();
    const bool forceBold = (descriptor.FFlags & PDFFontFlagForceBold) != 0;
    const int64_t weight = forceBold ? 700 : PDFFontClampToInteger(descriptor.FFontWeight, 1, 1000);
    os2->FWeightClass = static_cast<uint16_t>(weight);
    // OS/2 width classes start at 1 for the narrowest, so a stretch of 4 becomes class 5, normal
    // width.
    os2->FWidthClass = static_cast<uint16_t>(std::clamp<int>(descriptor.FFontStretch + 1, 1, 9));
    const double ascent = descriptor.GetActualAscent();
    const double descent = descriptor.GetActualDescent();
    const double height = ascent - descent;
    const double italicAngle = std::isfinite(descriptor.FItalicAngle) ? std::fabs(descriptor.FItalicAngle) : 0;
    // An ascent of 750 and a descent of -250 make the height 1000: scripts are 200 units in size,
    // superscripts rise by 600.
    os2->FSubscriptXSize = os2->FSubscriptYSize = ToShort(std::trunc(height / 5));
    os2->FSuperscriptXSize = os2->FSuperscriptYSize = ToShort(std::trunc(height / 5));
    os2->FSubscriptXOffset = os2->FSuperscriptXOffset = ToShort(std::trunc(height * SinDegrees(italicAngle)));
    os2->FSubscriptYOffset = 0;
    os2->FSuperscriptYOffset = ToShort(std::trunc(ascent * 4 / 5));
    os2->FStrikeoutSize = ToShort(std::trunc(height / 10));
    os2->FStrikeoutPosition = ToShort(std::trunc(ascent / 2));
    os2->FFamilyClass = 0;
    uint16_t selection = (descriptor.FFlags & PDFFontFlagItalic) ? 1 : 0;
    if (forceBold || weight == 700)
        selection |= 0x20;
    os2->FFsSelection = selection;
    os2->FTypoAscender = ToShort(std::trunc(ascent));
    os2->FTypoDescender = ToShort(std::trunc(descent));
    os2->FTypoLineGap = ToShort(std::trunc(1.2 * height));
    // Win metrics are unsigned: a negative ascender becomes 0, and a descent of -250 is stored as
    // 250.
    os2->FWinAscent = ToUShort(os2->FTypoAscender);
    os2->FWinDescent = ToUShort(std::trunc(std::fabs(descent)));
    os2->FXHeight = descriptor.FXHeight;
    os2->FCapHeight = descriptor.FCapHeight;
    os2->Changed();
    return os2;
}

std::unique_ptr<TFontFilePostTable> TFontFileHelper::CreatePostTable(TPDFCustomFont& font)
{
    auto post = std::make_unique<TFontFilePostTable>();
    post->FVersion = 0x00030000;
    if (font.HasFontDescriptor()) {
        const TPDFFontDescriptor& descriptor = *font.GetFontDescriptor();
        // 16.16 fixed: the angle is kept within what the field holds.
        const double angle = descriptor.FItalicAngle;
        // The sign is kept here, unlike in CreateHheaTable and CreateOS2Table, which use only the
        // size of the slant.
        post->FItalicAngle = std::isfinite(angle) ? std::clamp(angle, -32767.0, 32767.0) : 0;
        const TRectF box = descriptor.FFontBBox;
        post->FUnderlinePosition = box.IsEmpty() ? 0 : ToShort(std::trunc(box.Top / 2));
        post->FUnderlineThickness = ToShort(std::trunc(post->FUnderlinePosition / 5.0));
        post->FIsFixedPitch = (descriptor.FFlags & PDFFontFlagFixedPitch) ? 1 : 0;
    }
    post->Changed();
    return post;
}

std::unique_ptr<TFontFile> TFontFileHelper::CreateOpenTypeFile(TPDFCustomFont& font)
{
    const std::string_view cff = font.GetActualCompactFontFileData();
    if (cff.empty())
        return nullptr;
    std::unique_ptr<TFontFile> file = CreateOpenTypeTables(font);
    // The table gets its own copy of the program, so the file does not depend on the font's bytes.
    file->AddTable(std::make_unique<TFontFileCFFTable>(std::string(cff)));
    return file;
}

std::string TFontFileHelper::GetOpenTypeFileData(TPDFCustomFont& font)
{
    const std::string_view cff = font.GetActualCompactFontFileData();
    if (cff.empty())
        return {};
    // The view points into bytes it does not own, so they must stay unchanged until the output is
    // written.
    return CreateOpenTypeTables(font)->GetData({{"CFF ", cff}});
}

std::unique_ptr<TFontFile> TFontFileHelper::CreateOpenTypeTables(TPDFCustomFont& font)
{
    auto file = std::make_unique<TFontFile>(std::string_view(), true);
    static const std::map<uint16_t, uint16_t> noCharset;
    const std::map<uint16_t, uint16_t>* charset = font.GetCharset();
    std::unique_ptr<TFontFileCMapTable> cmap = TFontFileCMapTable::CreateFromCharset(charset ? *charset : noCharset);
    auto names = std::make_unique<TFontFileNameTable>();
    // The name must be added before the cmap is moved into the file, as its pointer is null
    // afterwards.
    names->AddName(cmap.get(), font.GetRegistrationName());
    file->AddTable(std::move(cmap));
    file->AddTable(std::move(names));
    file->AddTable(CreateHeadTable(font));
    file->AddTable(CreateHheaTable(font));
    // One count serves hmtx and maxp, capped because maxp stores it in 16 bits. CreateHheaTable
    // repeats the same formula, so both must change together.
    const uint16_t glyphCount = static_cast<uint16_t>(std::min<int32_t>(font.GetGlyphCount(), UINT16_MAX));
    file->AddTable(CreateHmtxTable(font, glyphCount));
    file->AddTable(TFontFileMaxpTable::Create(glyphCount));
    file->AddTable(CreateOS2Table(font));
    file->AddTable(CreatePostTable(font));
    return file;
}

} // namespace quillan
