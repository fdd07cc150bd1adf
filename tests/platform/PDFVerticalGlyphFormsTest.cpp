/*
 * Checks that glyphs are swapped for their vertical forms, from the reading of the table to the
 * pixels drawn. Small substitution tables are built in memory and read on their own, whole and
 * damaged, to pin down which lookups count and in what order they apply. The last test puts such a
 * table into a tiny font, registers it and draws one character with and without asking for
 * vertical forms.
 */
#include "pdf/fontfiles/FontFileTesting.h"

#include "platform/PDFCairoCanvas.h"
#include "platform/PDFCanvas.h"
#include "platform/PDFFontRegistry.h"
#include "platform/PDFVerticalGlyphForms.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quillan {
namespace {

using test::GsubTable;
using test::TGsubLookup;

TEST(VerticalGlyphForms, AreTheSingleSubstitutionsOfTheVertFeature)
{
    struct TCase {
        const char* Name;
        // Built from scripts with their feature indices, features with their lookup indices, and
        // lookups with their glyph pairs. In the case about list order, 5 becomes 6 and then 7,
        // although the feature names lookup 1 first.
        std::string Table;
        std::map<uint32_t, uint32_t> Forms; // glyph -> form; every other glyph stays
    } cases[] = {
        {"a list of substitutes", GsubTable({{"hani", {0}}}, {{"vert", {0}}}, {{{{5, 9}, {7, 2}}}}), {{5, 9}, {7, 2}}},
        {"a delta over ranges, through an extension",
         GsubTable({{"DFLT", {0}}}, {{"vert", {0}}}, {{{{3, 13}, {4, 14}, {8, 18}}, true, true}}),
         {{3, 13}, {4, 14}, {8, 18}}},
        {"lookups apply in their list order, each to what the one before made",
         GsubTable({{"hani", {0}}}, {{"vert", {1, 0}}}, {{{{5, 6}}}, {{{6, 7}, {2, 3}}}}), {{5, 7}, {6, 7}, {2, 3}}},
        {"vert before vrt2, which also turns Latin",
         GsubTable({{"hani", {0, 1}}}, {{"vrt2", {0}}, {"vert", {1}}}, {{{{5, 6}, {40, 41}}}, {{{5, 9}}}}), {{5, 9}}},
        {"vrt2 in a font without vert", GsubTable({{"hani", {0}}}, {{"vrt2", {0}}}, {{{{5, 6}}}}), {{5, 6}}},
        {"Han before Latin, whatever the order of the list",
         GsubTable({{"latn", {0}}, {"hani", {1}}}, {{"vert", {0}}, {"vert", {1}}}, {{{{5, 6}}}, {{{5, 8}}}}), {{5, 8}}},
        {"another feature gives nothing", GsubTable({{"hani", {0}}}, {{"liga", {0}}}, {{{{5, 6}}}}), {}},
        {"no table", "", {}},
        {"another version", std::string("\x00\x02", 2) + GsubTable({{"hani", {0}}}, {{"vert", {0}}}, {{{{5, 6}}}}).substr(2), {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TVerticalGlyphForms forms = TVerticalGlyphForms::Read(c.Table);
        EXPECT_EQ(forms.GetCount(), c.Forms.size());
        // The range takes in 41, the highest glyph number in the tables, so a form that should not
        // be there is caught too.
        for (uint32_t glyph = 0; glyph < 50; ++glyph) {
            const auto found = c.Forms.find(glyph);
            EXPECT_EQ(forms.Map(glyph), found == c.Forms.end() ? glyph : found->second) << glyph;
        }
    }
}

TEST(VerticalGlyphForms, DamagedTablesAreReadSafely)
{
    // The feature names only lookup 0, so the whole table gives two forms; the second lookup adds
    // further bytes to damage.
    const std::string table =
        GsubTable({{"hani", {0}}}, {{"vert", {0}}}, {{{{5, 9}, {7, 2}}}, {{{3, 4}}, true, true}});
    // Every cut, and every byte set to 0xFF, stays inside the table (ASan watches) and gives at
    // most the forms of the whole table.
    for (size_t size = 0; size < table.size(); ++size)
        EXPECT_LE(TVerticalGlyphForms::Read(table.substr(0, size)).GetCount(), 2u) << size;
    // An FF in the high byte of a 16-bit count or offset raises it to at least 65280, far beyond
    // the table.
    for (size_t i = 0; i < table.size(); ++i) {
        std::string damaged = table;
        damaged[i] = '\xFF';
        TVerticalGlyphForms::Read(damaged);
    }
    EXPECT_EQ(TVerticalGlyphForms::Read(table).Map(5), 9u);
}

// A TrueType font whose glyph 1 is a small square low on the left of the em, reached by
// U+3001, and glyph 2 the same square high on the right: the first's vertical form.
std::vector<uint8_t> CommaFont(bool withForms)
{
    const std::string low = test::RectangleGlyph(100, 0, 300, 200), high = test::RectangleGlyph(700, 600, 900, 800);
    // 0x3001 plus the delta 1 - 0x3001 gives glyph 1, and 0xFFFF is the closing segment that
    // format 4 requires. Glyph 2 has no character code, so only a substitution reaches it. Glyph 0
    // is empty, its start and end offsets both being 0.
    std::vector<std::pair<std::string, std::string>> tables = {
        {"cmap", test::CmapTable({{3, 1, test::Format4({{0x3001, 0x3001, 1 - 0x3001, 0}, {0xFFFF, 0xFFFF, 1, 0}})}})},
        {"glyf", low + high},
        {"head", test::HeadTable(1000, 1, {0, 0, 1000, 1000})},
        {"hhea", test::HheaTable(800, -200, 0, 3)},
        // Each glyph's left side bearing is its left edge, so that it is drawn where it stands.
        {"hmtx", test::Words({1000, 0, 1000, 100, 1000, 700})},
        {"loca", test::LocaTable({0, 0, uint32_t(low.size()), uint32_t(low.size() + high.size())}, false)},
        {"maxp", test::MaxpTable(3)},
    };
    // An sfnt directory is sorted by tag, and capitals sort before small letters, so GSUB goes
    // first.
    if (withForms)
        tables.insert(tables.begin(), {"GSUB", GsubTable({{"hani", {0}}}, {{"vert", {0}}}, {{{{1, 2}}}})});
    const std::string font = test::BuildSfnt(tables);
    return {font.begin(), font.end()};
}

TEST(VerticalGlyphForms, RunsThatAskForThemDrawTheFormsOfTheFace)
{
    // The square of U+3001 at 100 pixels from (0, 100): low left, or high right as its form.
    struct TCase {
        bool FaceHasForms;
        bool RunAsks;
        bool High;
    };
    for (const TCase& c : {TCase{true, true, true}, TCase{true, false, false}, TCase{false, true, false}}) {
        SCOPED_TRACE(std::to_string(c.FaceHasForms) + " " + std::to_string(c.RunAsks));
        const std::string name = "VerticalForms" + std::to_string(c.FaceHasForms);
        auto& registry = TCanvasFontRegistry::Instance();
        // The first two cases share a name, and a case that stopped early may have left its font
        // registered.
        registry.Unregister(name);
        ASSERT_TRUE(registry.RegisterFontData(name, CommaFont(c.FaceHasForms)));
        TCanvasGlyphRun run;
        run.Font = TCanvasFont::Create({.FaceName = name, .Height = 100});
        run.Kind = TCanvasGlyphKind::CharacterCode;
        run.Glyphs = {0x3001};
        // At height 100 a font unit is a tenth of a pixel. From the baseline at 100 the low square
        // covers x 10 to 30 and y 80 to 100, the high one x 70 to 90 and y 20 to 40; the pixels
        // read below are their centres.
        run.Y = 100;
        run.VerticalForms = c.RunAsks;
        auto bitmap = std::make_shared<TCanvasBitmap>(100, 100);
        auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
        canvas->DrawGlyphRun(run);
        canvas->Flush();
        EXPECT_EQ(bitmap->GetPixel(80, 30).A != 0, c.High);
        EXPECT_EQ(bitmap->GetPixel(20, 90).A != 0, !c.High);
        EXPECT_TRUE(registry.Unregister(name));
    }
}

} // namespace
} // namespace quillan
