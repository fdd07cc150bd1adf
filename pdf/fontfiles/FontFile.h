#pragma once

#include "FontFileBytes.h"
#include "FontFileCmap.h"
#include "FontFileImage.h"
#include "FontFileGlyphTables.h"
#include "FontFileMetricTables.h"
#include "FontFileNamingTables.h"
#include "FontFileTable.h"
#include "pdf/common/PDFGeometry.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

// An sfnt font file (TrueType outlines in "glyf", or OpenType with a "CFF " table) in memory:
// read from bytes, inspected, repaired, given new tables and written back. Reading never
// fails: malformed records are dropped and inconsistent loca/glyf data is repaired.
class TFontFile {
public:
    // An empty file when data is empty, else the tables read from data. isOpenType selects
    // the version tag that is written ("OTTO", else 00 01 00 00).
    explicit TFontFile(std::string_view data = {}, bool isOpenType = false);

    // Adds the table under its tag, replacing a table of that tag.
    void AddTable(std::unique_ptr<TFontFileBinaryTable> table);
    TFontFileBinaryTable* GetTable(std::string_view tag) const;
    std::vector<std::string> GetTableTags() const;

    // Every table written to a file.
    std::string GetData();
    // The same with more tables, given as their bytes and written from there (replacing
    // tables of the same tags): a large table need not be copied into the model first.
    std::string GetData(const std::map<std::string, std::string_view>& tables);
    // The file GetData writes, as an image whose tables that are the tables of source byte
    // for byte are views of source rather than copies.
    TFontFileImage GetImage(const TFontFileBytes& source);
    // A file of the glyphs of glyphs and the components they use, with only the tables that
    // outlines need; other glyphs keep their indices but have no outline. Empty without
    // glyph data.
    std::string CreateSubset(const std::set<uint16_t>& glyphs);

    // The advance of a glyph in thousandths of an em; 0 without hmtx/hhea or out of range.
    double GetCharacterWidth(uint32_t glyphIndex);
    bool IsTrueTypeFont() const { return GetTable("glyf") != nullptr; }
    // Compares the sizes of the data the files were read from.
    bool IsEqual(const TFontFile& other) const { return FInitalFontSize == other.FInitalFontSize; }
    double GetTTFToFontFileFactor() const { return FTTFToFontFileFactor; }

    // The bytes of the "CFF " table of OpenType data; empty for any other data.
    static std::string GetCFFData(std::string_view data);
    // The tables of a single sfnt file by tag, each a view of data. False for any other data,
    // and for a file with a record that reading would drop or mend (outside the data, empty,
    // a tag listed twice, "EBLC").
    static bool ReadTableRecords(std::string_view data, std::map<std::string, std::string_view, std::less<>>& tables);

    TFontFileHeadTable* GetHeadTable() const { return GetTypedTable<TFontFileHeadTable>("head"); }
    TFontFileHheaTable* GetHheaTable() const { return GetTypedTable<TFontFileHheaTable>("hhea"); }
    TFontFileMaxpTable* GetMaxpTable() const { return GetTypedTable<TFontFileMaxpTable>("maxp"); }
    TFontFileOS2Table* GetOS2Table() const { return GetTypedTable<TFontFileOS2Table>("OS/2"); }
    TFontFilePostTable* GetPostTable() const { return GetTypedTable<TFontFilePostTable>("post"); }
    TFontFileNameTable* GetNameTable() const { return GetTypedTable<TFontFileNameTable>("name"); }
    TFontFileLocaTable* GetLocaTable() const { return GetTypedTable<TFontFileLocaTable>("loca"); }
    TFontFileGlyphTable* GetGlyphTable() const { return GetTypedTable<TFontFileGlyphTable>("glyf"); }
    TFontFileCMapTable* GetCMapTable() const { return GetTypedTable<TFontFileCMapTable>("cmap"); }
    TFontFileKernTable* GetKernTable() const { return GetTypedTable<TFontFileKernTable>("kern"); }
    TFontFileHmtxTable* GetHmtxTable() const { return GetTypedTable<TFontFileHmtxTable>("hmtx"); }

    // The table object for a tag: the class registered for it, or raw bytes.
    static std::unique_ptr<TFontFileBinaryTable> CreateTable(const std::string& tag, std::string data);

    static constexpr uint32_t TrueTypeVersion = 0x00010000;
    static constexpr uint32_t OpenTypeVersion = 0x4F54544F; // "OTTO"
    // The sum of a whole file once checkSumAdjustment is in place.
    static constexpr uint32_t FileChecksum = 0xB1B0AFBA;

    uint32_t FVersion = TrueTypeVersion;
    std::map<std::string, std::unique_ptr<TFontFileBinaryTable>> FTableDictionary;
    size_t FInitalFontSize = 0;
    double FTTFToFontFileFactor = 1000.0 / 2048;

private:
    template <class T>
    T* GetTypedTable(std::string_view tag) const
    {
        return dynamic_cast<T*>(GetTable(tag));
    }
    // Calls use for each table record of data that reading keeps (inside the data, not
    // empty, not "EBLC", the first of its tag, within the copy budget), a collection's first
    // font standing for the collection.
    static void ForEachTable(std::string_view data, const std::function<void(std::string tag, std::string_view bytes)>& use);
    void ReadTables(std::string_view data);
    // Short loca offsets hold at most 0x1FFFE; a larger layout switches loca and head to
    // long offsets.
    void UpdateLocaFormat();
    // Where the tables of a file go: its directory, the tables' bytes in file order (each
    // to be padded to 4 bytes) and the value of head's checkSumAdjustment.
    struct TLayout {
        struct TTable {
            std::string Tag;
            std::string_view Data;
        };
        std::string Directory;
        std::vector<TTable> Tables;
        uint32_t Adjustment = 0;

        // A table's bytes padded, with the adjustment in place when it is head.
        std::string WithAdjustment(const TTable& table) const;
    };
    // The layout of the listed tags (those present), with replacement bytes for some tables.
    TLayout LayOut(std::vector<std::string> tags, const std::map<std::string, std::string_view>& replaced);
    // The file of that layout.
    std::string InternalGetData(std::vector<std::string> tags, const std::map<std::string, std::string_view>& replaced);
};

// Line metrics of a font file, from OS/2, hhea and head.
struct TFontFileFontMetrics {
    TFontFileFontMetrics() = default;
    explicit TFontFileFontMetrics(const TFontFile& fontFile);

    double GetAscent(double fontSize) const { return FAscent * fontSize; }
    double GetDescent(double fontSize) const { return FDescent * fontSize; }
    double GetLineSpacing(double fontSize) const { return FLineSpacing * fontSize; }
    double GetEmAscent() const { return FAscent * 1000; }
    double GetEmDescent() const { return FDescent * 1000; }

    // In em units.
    double FAscent = 0;
    double FDescent = 0;
    double FLineSpacing = 0;
    // In thousandths of an em.
    TRectF FEmBBox;
};

} // namespace quillan
