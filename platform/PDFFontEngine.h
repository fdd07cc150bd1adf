#pragma once

#include "platform/PDFCanvas.h"
#include "platform/PDFFontRegistry.h"
#include "platform/PDFVerticalGlyphForms.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The libraries' handle types, declared as their own headers declare them, so that this
// header does not pull FreeType or cairo into the code that includes it.
struct FT_FaceRec_;
struct FT_CharMapRec_;
struct _cairo_font_face;
struct _cairo_scaled_font;

namespace quillan {

// One font's FreeType faces and the cairo faces made from them, shared by every font drawn
// with it. FreeType faces are not thread-safe, and cairo loads glyphs of its face while it
// draws on any thread without a lock that others could take: that face is cairo's alone. Our
// own questions (character maps, whether a glyph loads) go to a second face of the same
// font under FGlyphLock. Only the faces of the fonts asked most recently keep that second
// face open; the others reopen it when asked again.
class TFontFace : public std::enable_shared_from_this<TFontFace> {
public:
    // Marks a glyph that the face lacks or cannot load.
    static constexpr std::uint32_t NoGlyph = 0xFFFFFFFF;

    // A face over font data in memory (sfnt, or a Type 1 PFB) with, for Type 1, the PFM file
    // attached; none when FreeType cannot open the data or the face has no scalable outlines.
    static std::shared_ptr<TFontFace> FromData(std::shared_ptr<const std::vector<std::uint8_t>> data,
                                               const std::string& metricsFileName = {});
    // A face over font data held as parts (the file is the parts one after another) that
    // owner keeps alive: FreeType reads them where they are; none as FromData says.
    static std::shared_ptr<TFontFace> FromParts(std::shared_ptr<const void> owner, std::vector<std::string_view> parts);
    // A face of an installed font file; none when FreeType cannot open it.
    static std::shared_ptr<TFontFace> FromFile(const std::string& fileName, int index);

    ~TFontFace();
    TFontFace(const TFontFace&) = delete;
    TFontFace& operator=(const TFontFace&) = delete;

    // 100…1000, 400 regular.
    int GetWeight() const { return FWeight; }
    bool GetItalic() const { return FItalic; }
    // The average character width as a fraction of the em.
    double GetAverageWidth() const { return FAverageWidth; }

    // The advance of the glyph of a Unicode character as a fraction of the em; negative when
    // the face has no glyph for it.
    double GetCharacterAdvance(char32_t character);

    // The cairo face drawing the glyphs as they are, or emboldened; owned by this face. One
    // that has gone into error is replaced. Raises ECanvasException when cairo cannot make it.
    _cairo_font_face* GetCairoFace(bool syntheticBold);

    // The glyph indexes for a run's glyphs, NoGlyph where the face lacks the glyph or cannot
    // load it at the size of the scaled font, which must have been made from one of this
    // face's cairo faces.
    void ResolveGlyphs(_cairo_scaled_font* scaledFont, TCanvasGlyphKind kind, const std::vector<std::uint32_t>& glyphs,
                       std::vector<std::uint32_t>& indexes);
    // Replaces resolved glyph indexes by their vertical forms where the face has loadable
    // ones (see TVerticalGlyphForms); the forms are read from the face once.
    void SubstituteVerticalForms(_cairo_scaled_font* scaledFont, std::vector<std::uint32_t>& indexes);

private:
    struct TData;
    struct TPFMInfo;

    TFontFace(std::shared_ptr<TData> data, std::unique_ptr<TData> queryData, const TPFMInfo& pfm);
    static std::shared_ptr<TFontFace> FromMemory(std::shared_ptr<const void> owner, std::vector<std::string_view> parts,
                                                 const std::string& metricsFileName);
    // Opens the font a second time for our own questions; none when either face is not usable.
    static std::shared_ptr<TFontFace> Make(std::shared_ptr<TData> data, const TPFMInfo& pfm);
    // Under FGlyphLock. query is the query face once one of them has needed it, else none.
    std::uint32_t MapCode(std::uint32_t code, int charmap, FT_FaceRec_*& query);
    bool IsLoadable(_cairo_scaled_font* scaledFont, std::uint32_t index, FT_FaceRec_*& query);
    // Under FGlyphLock: the query face, opened again when it was closed. Raises
    // ECanvasException when it cannot be.
    FT_FaceRec_* GetQueryFace();
    // Makes this face the most recent one to keep its query face open, and closes the query
    // faces of the least recent beyond the limit (those not in use at that moment).
    void NoteQueryUse();
    // Closes the query face unless a question is being asked of it.
    void ReleaseQueryFace();

    // cairo's face: handed to cairo and never asked anything by us after that.
    std::shared_ptr<TData> FData;
    // The face our questions go to, or none while it is closed.
    std::unique_ptr<TData> FQueryData;
    long FGlyphCount = 0;
    // Indexes of the query face's charmaps, or -1.
    int FUnicodeMap = -1;
    int FSymbolMap = -1;
    // The map used for codes when the face has neither of the others.
    int FOtherMap = -1;
    // Its place among the faces keeping a query face open; guarded by that list's lock.
    bool FQueryListed = false;
    std::list<std::weak_ptr<TFontFace>>::iterator FQueryPosition;
    int FWeight = 400;
    bool FItalic = false;
    double FAverageWidth = 0.5;

    std::mutex FLock;
    _cairo_font_face* FPlainFace = nullptr;
    _cairo_font_face* FBoldFace = nullptr;
    // Guards the query face and what follows.
    std::mutex FGlyphLock;
    // Per glyph: 0 not tried yet, 1 loads, 2 does not load. cairo passes over a glyph that
    // FreeType fails to load and draws whatever of its outline was read; such glyphs are
    // skipped instead, as glyphs the face lacks are.
    std::vector<std::uint8_t> FGlyphStates;
    std::optional<TVerticalGlyphForms> FVerticalForms;
    // The scale factors the query face is set to, none yet.
    double FQueryScaleX = 0;
    double FQueryScaleY = 0;
};

// The font engine's realised font: a face at one size, width, slant and orientation.
class TCairoFont final : public TCanvasFont {
public:
    TCairoFont(const TCanvasFontSpec& spec, std::shared_ptr<TFontFace> face);
    ~TCairoFont() override;
    TCairoFont(const TCairoFont&) = delete;
    TCairoFont& operator=(const TCairoFont&) = delete;

    const TCanvasFontSpec& GetSpec() const override { return FSpec; }
    int GetAverageCharWidth() const override { return FAverageCharWidth; }
    double GetCharacterAdvance(char32_t character) const override;

    TFontFace& GetFace() const { return *FFace; }
    // The unit vector along the baseline in device pixels (y grows downward).
    TPointF GetBaselineDirection() const { return FDirection; }
    // Maps the em square (y downward) to device pixels about the glyph origin.
    const TPDFTransformationMatrix& GetGlyphMatrix() const { return FGlyphMatrix; }

    // A new reference to the scaled font drawing this font under the linear part of the
    // transform, or as it is without one; the caller releases it with
    // cairo_scaled_font_destroy. Raises ECanvasException when the glyphs would be larger than
    // FreeType can scale them or cairo cannot make the font.
    _cairo_scaled_font* AcquireScaledFont(const TPDFTransformationMatrix* transform) const;
    // Forgets a scaled font that has gone into error, so that the next run makes a new one.
    void DiscardScaledFont(_cairo_scaled_font* scaledFont) const;

private:
    TCanvasFontSpec FSpec;
    std::shared_ptr<TFontFace> FFace;
    bool FSyntheticBold = false;
    TPDFTransformationMatrix FGlyphMatrix;
    TPointF FDirection;
    int FAverageCharWidth = 0;
    // Pixels across per em fraction: the height times the width stretch.
    double FAdvanceScale = 0;
    // Advances asked for so far: text asks for the same few characters again and again.
    mutable std::unordered_map<char32_t, double> FAdvances;

    // The scaled fonts of the last two transforms asked for (runs of one text object share
    // theirs), each holding one reference.
    mutable std::mutex FLock;
    mutable _cairo_scaled_font* FPlainFont = nullptr;
    mutable _cairo_scaled_font* FTransformedFont = nullptr;
    mutable TPDFTransformationMatrix FTransformedKey;
};

} // namespace quillan
