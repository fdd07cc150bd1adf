#pragma once

#include "pdf/fontfiles/FontFile.h"
#include "pdf/fontfiles/FontFileBytes.h"
#include "pdf/common/PDFTransformationMatrix.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

class TPDFCustomFont;

// What patching a TrueType program gives the font that embeds it.
struct TFontFileInfo {
    // The patched file; empty when the data holds no usable font.
    TFontFileImage Data;
    // Glyph index by byte code (256 entries), or empty.
    std::vector<uint16_t> Encoding;
    // Glyph name -> code of the chosen cmap subtable; empty when the cmap was kept as it
    // was or the names cannot be trusted.
    std::map<std::string, uint16_t, std::less<>> GlyphMapping;
    // The chosen subtable's segments, start code << 16 | end code.
    std::vector<uint32_t> GlyphRanges;
};

// Turns embedded programs into sfnt files that the platform registers under the font's
// registration name: TrueType programs are patched, CFF programs are wrapped into OpenType.
class TFontFileHelper {
public:
    // Patches a TrueType (or glyph-based OpenType) program of the font: a Microsoft format 4
    // cmap the platform can look codes up in, names made from the registration name, and
    // line metrics that cover the descriptor's box.
    static TFontFileInfo GetFontFileInfo(TPDFCustomFont& font, const TFontFileBytes& fontData);
    // An OpenType file around the font's CFF program, every other table made from the PDF
    // font; none when the font has no CFF data.
    static std::unique_ptr<TFontFile> CreateOpenTypeFile(TPDFCustomFont& font);
    // That file written, the CFF program going from the font's bytes straight into it; empty
    // when the font has no CFF data.
    static std::string GetOpenTypeFileData(TPDFCustomFont& font);

    // The "CFF " table of OpenType data; empty for other data.
    static std::string GetCFFData(std::string_view data);
    // Data that starts with a CFF header as it is; otherwise the "CFF " table of OpenType
    // data when there is one, else the data unchanged.
    static std::string GetValidCFFData(std::string data);
    // The em a CFF font matrix draws outlines in: the inverse of its scale, within the
    // range sfnt files allow; 1000, the CFF default, for a matrix that says nothing usable.
    static uint16_t GetUnitsPerEm(const TPDFTransformationMatrix& fontMatrix);

    static std::unique_ptr<TFontFileHeadTable> CreateHeadTable(TPDFCustomFont& font);
    static std::unique_ptr<TFontFileHheaTable> CreateHheaTable(TPDFCustomFont& font);
    static std::unique_ptr<TFontFileOS2Table> CreateOS2Table(TPDFCustomFont& font);
    static std::unique_ptr<TFontFilePostTable> CreatePostTable(TPDFCustomFont& font);

private:
    // The OpenType file's tables but the CFF program.
    static std::unique_ptr<TFontFile> CreateOpenTypeTables(TPDFCustomFont& font);
};

} // namespace quillan
