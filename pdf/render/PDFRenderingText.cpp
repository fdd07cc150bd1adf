#include "PDFRenderingInterpreter.h"
#include "pdf/common/PDFWarnings.h"

#include "pdf/common/PDFScopeGuard.h"
#include "pdf/content/commands/PDFCommandStreamParser.h"
#include "pdf/content/commands/PDFCommandsText.h"
#include "PDFGraphicsDevice.h"

#include "pdf/fonts/PDFCompositeFonts.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fonts/PDFFontDescriptor.h"
#include "pdf/fonts/PDFFontDataStorage.h"
#include "pdf/fonts/PDFSimpleFonts.h"
#include "pdf/fonts/PDFType3Font.h"
#include "platform/PDFFontRegistry.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <utility>

namespace quillan {

namespace {

// Wider pens than this outline text in nothing a page could show.
constexpr double MaxTextStrokeWidth = 10000;

// What each shown code stands for, as the font says (its ToUnicode map or its encoding's
// names); a code the font cannot map gives no text rather than stopping the drawing.
std::vector<std::string> GlyphTexts(const TPDFCustomFont& font, const TPDFStringData& stringData)
{
    std::vector<std::string> texts(stringData.Glyphs.size());
    for (size_t i = 0; i < texts.size() && i < stringData.CharacterCodes.size(); ++i)
        texts[i] = PDFAbsorbError(
            "font", [&] { return font.GetUnicodeText(stringData.CharacterCodes[i], stringData.Glyphs[i]); }, std::string());
    return texts;
}

// A family name without spaces, in lower case: how substitution names are matched against
// the installed families.
std::string FamilyKey(std::string_view name)
{
    std::string key;
    // Only the space character is dropped, so "Times New Roman" and "TimesNewRoman" share a key
    // while a hyphen still tells two names apart. The cast matters because std::tolower is
    // undefined for negative char values, which bytes above 127 can give.
    for (char c : name)
        if (c != ' ')
            key += char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Installed family names by their key.
const std::map<std::string, std::string, std::less<>>& GetInstalledFamilyNames()
{
    // Built on first use and kept for the life of the process, so families installed later are not
    // seen.
    static const std::map<std::string, std::string, std::less<>> names = [] {
        std::map<std::string, std::string, std::less<>> result;
        // When two families reduce to the same key, try_emplace keeps the first one listed.
        for (const std::string& family : TCanvasFontRegistry::Instance().GetInstalledFamilies())
            result.try_emplace(FamilyKey(family), family);
        return result;
    }();
    return names;
}

// Clamps to 0..1 and cuts off the fraction: 0.5 gives 127, 0.999 gives 254, and 255 needs a full
// 1.0. NaN and infinities give 0, because converting them to an integer would be undefined.
std::uint8_t TruncateToByte(double component)
{
    return std::isfinite(component) ? static_cast<std::uint8_t>(std::trunc(std::clamp(component, 0.0, 1.0) * 255)) : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Text objects and semitransparent text

std::uint8_t TPDFRenderingInterpreter::GetFillAlphaByte() const
{
    return TruncateToByte(FGraphicsState->FParameters->FNonStrokingColorAlpha);
}

void TPDFRenderingInterpreter::BeginText()
{
    // The clip left by an earlier text object is dropped before any glyph of this one can be added
    // to it.
    TPDFCustomCommandInterpreter::BeginText();
    FTextClip.reset();
    BeginSemitransparentText();
}

void TPDFRenderingInterpreter::EndText()
{
    // The layer has to be closed before the clip is applied, so that FGraphics is the page's
    // canvas again when UpdateClip runs.
    TPDFCustomCommandInterpreter::EndText();
    EndSemitransparentText();
    ApplyTextClip();
}

void TPDFRenderingInterpreter::BeginSemitransparentText()
{
    const std::uint8_t alpha = GetFillAlphaByte();
    // A set FPrevGraphics means a layer is in use already, and starting another would lose the
    // pointer to the real canvas. Opaque text needs no layer.
    if (!FGraphics || FPrevGraphics || alpha == 255)
        return;
    // Glyphs of one text object that overlap must not darken each other: they are drawn
    // opaque on a layer, and the layer is laid on the page with the alpha.
    FSemitransparentTextBitmap = std::make_shared<TCanvasBitmap>(FGraphics->GetWidth(), FGraphics->GetHeight());
    // The layer has the canvas's size, smoothing and clip, so a glyph lands on the same pixels as
    // it would if drawn directly.
    FSemitransparentTextCanvas = CreateOffscreenCanvas(FSemitransparentTextBitmap);
    FSemitransparentTextCanvas->SetSmoothing(FGraphics->GetSmoothing());
    FSemitransparentTextCanvas->SetClip(FClipRegion);
    FPrevGraphics = FGraphics;
    // The alpha is read once, when the text object begins, and kept for EndSemitransparentText.
    FPrevAlpha = alpha;
    FGraphics = FSemitransparentTextCanvas.get();
}

void TPDFRenderingInterpreter::EndSemitransparentText()
{
    if (!FPrevGraphics)
        return;
    // FGraphics must leave the layer before the layer's canvas is destroyed at the end of this
    // method. Moving both members into locals also empties them for the next text object.
    FGraphics = FPrevGraphics;
    FPrevGraphics = nullptr;
    std::shared_ptr<TCanvasBitmap> layer = std::move(FSemitransparentTextBitmap);
    // Declared after the bitmap, so it is destroyed before the local reference to the bitmap it
    // draws on.
    std::unique_ptr<TCanvas> canvas = std::move(FSemitransparentTextCanvas);
    // Pending drawing has to reach the bitmap before it is read as an image.
    canvas->Flush();
    // The layer already holds device pixels, so a world transform would move it a second time. It
    // is reset for the copy and then put back.
    const TPDFTransformationMatrix transform = FGraphics->GetWorldTransform();
    FGraphics->ResetWorldTransform();
    const float width = float(layer->GetWidth()), height = float(layer->GetHeight());
    // The three points are the top left, top right and bottom left corners, which gives a copy at
    // one to one. An alpha byte of 127 becomes an opacity of about 0.498.
    FGraphics->DrawImage(*layer, {TPointF{0, 0}, TPointF{width, 0}, TPointF{0, height}}, FPrevAlpha / 255.0);
    FGraphics->SetWorldTransform(transform);
}

// ---------------------------------------------------------------------------------------
// Glyphs

void TPDFRenderingInterpreter::DrawString(TPointF location, const TPDFStringData& stringData,
                                          const std::vector<double>& positions)
{
    // The cast gives null both for no font and for a font of another kind, and either way nothing
    // is drawn.
    auto* font = dynamic_cast<TPDFCustomFont*>(FGraphicsState->FTextState.FFont.Get());
    if (!font || !FGraphics || stringData.Glyphs.empty())
        return;
    if (auto* type3 = dynamic_cast<TPDFType3Font*>(font))
        DrawType3Glyphs(type3, location, stringData, positions);
    else
        DrawGlyphs(location, stringData, positions);
}

void TPDFRenderingInterpreter::DrawGlyphs(TPointF location, const TPDFStringData& stringData,
                                          const std::vector<double>& positions)
{
    const TPDFTextState& text = FGraphicsState->FTextState;
    auto* font = static_cast<TPDFCustomFont*>(text.FFont.Get());
    const double scale = FParameters.ScaleFactor;
    const double pixelSize = text.GetAbsoluteFontSize() * scale * FActualTextHeightFactor;
    if (!(pixelSize >= 0.5))
        return;
    const TRealisedFont& realised = UpdateCurrentFont(font, text.GetAbsoluteFontSize() * scale);
    if (!realised.Drawable)
        return;

    bool unicode = false;
    std::vector<std::uint32_t> glyphs = GetGlyphCodes(realised, stringData, unicode);
    if (glyphs.empty())
        return;
    // Vertical writing: each glyph is drawn from its horizontal origin, off the column by its
    // position vector. The run starts at the first glyph's and sets the others by shifts.
    auto* columnFont = GetActualTextIsVertical() ? dynamic_cast<TPDFCompositeFont*>(font) : nullptr;
    std::vector<TPointF> columnOrigins;
    if (columnFont) {
        const TPointF down = GetActualColumnDirection();
        const TPointF top = location;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const double along = i == 0 || i > positions.size() ? 0 : positions[i - 1];
            const uint16_t cid = i < stringData.Glyphs.size() ? stringData.Glyphs[i] : 0;
            const TPointF shift = GetVerticalOriginShift(columnFont->GetVerticalMetrics(cid));
            const TPointF glyphOrigin{static_cast<float>(top.X + along * down.X + shift.X),
                                      static_cast<float>(top.Y + along * down.Y + shift.Y)};
            if (i == 0)
                location = glyphOrigin;
            columnOrigins.push_back(ToDevicePoint(glyphOrigin));
        }
    }
    TPointF origin = ToDevicePoint(location);
    // Where the run stands on the device; origin may be given before the run's scaling.
    const TPointF deviceOrigin = origin;
    double advanceScale = scale;
    const double horizontalScale = text.GetAbsoluteHorizontalScaling() / 100;
    if (!(horizontalScale > 0) || !std::isfinite(horizontalScale))
        return;
    const double angle = std::fabs(FActualTextAngle);
    const bool vertical = angle > std::numbers::pi / 4 && angle < 3 * std::numbers::pi / 4;
    if (horizontalScale != 1) {
        // The run is scaled about the device origin by the transform below, so the origin
        // and the advances are given before that scaling.
        advanceScale /= horizontalScale;
        if (vertical)
            origin.Y = static_cast<float>(origin.Y / horizontalScale);
        else
            origin.X = static_cast<float>(origin.X / horizontalScale);
    }
    if (!std::isfinite(origin.X) || !std::isfinite(origin.Y) || std::fabs(origin.X) > 1e7 || std::fabs(origin.Y) > 1e7)
        return;

    TCanvasGlyphRun run;
    run.Font = realised.CanvasFont;
    run.Kind = realised.UseEmbeddedEncoding && font->GetUseGlyphIndexes() ? TCanvasGlyphKind::GlyphIndex
                                                                          : TCanvasGlyphKind::CharacterCode;
    if (unicode)
        run.Scales = GetSubstituteGlyphScales(realised, stringData, glyphs);
    run.Glyphs = std::move(glyphs);
    if (FGraphics->KeepsText() && run.Glyphs.size() == stringData.Glyphs.size())
        run.Texts = GlyphTexts(*font, stringData);
    run.Advances.resize(run.Glyphs.size());
    double drawn = 0;
    for (size_t i = 0; i < run.Advances.size() && !columnFont; ++i) {
        const double position = i < positions.size() ? positions[i] * advanceScale : drawn;
        const double target = std::isfinite(position) ? std::clamp(position, -1e9, 1e9) : drawn;
        run.Advances[i] = std::clamp(target - drawn, -1e6, 1e6);
        drawn += run.Advances[i];
    }
    const double x0 = origin.X, y0 = origin.Y;
    run.X = x0;
    run.Y = y0;
    const double skew = FActualTextSkewAngle;
    if (horizontalScale != 1 || (std::isfinite(skew) && std::fabs(skew) > 0.001)) {
        const double k = std::isfinite(skew) ? std::clamp(skew, -100.0, 100.0) : 0;
        const double x = run.X, y = run.Y;
        run.Transform = vertical ? TPDFTransformationMatrix(1, -k, 0, horizontalScale, 0, k * x)
                                 : TPDFTransformationMatrix(horizontalScale, 0, k, 1, -k * y, 0);
    }
    if (columnFont) {
        run.VerticalForms = run.Kind == TCanvasGlyphKind::CharacterCode;
        if (!PlaceDownTheColumn(run, columnOrigins, drawn))
            return;
    }
    if (const TPDFColor* color = FGraphicsState->FNonStrokingColor.Get()) {
        const TPDFARGBColor rgb(*color);
        run.Color = {255, TruncateToByte(rgb.FRed), TruncateToByte(rgb.FGreen), TruncateToByte(rgb.FBlue)};
    }

    const double extent = std::fabs(double(drawn)) * std::max(1.0, horizontalScale) + 2 * pixelSize;
    const TRectF bounds = PDFInflateRect({deviceOrigin.X, deviceOrigin.Y, deviceOrigin.X, deviceOrigin.Y}, extent);
    const TPDFTextRenderingMode mode = text.FRenderingMode;
    if (mode >= trmFillAndClip)
        AddToTextClip(run);
    const bool fills = mode == trmFill || mode == trmFillAndStroke || mode == trmFillAndClip || mode == trmFillStrokeAndClip;
    const bool strokes =
        mode == trmStroke || mode == trmFillAndStroke || mode == trmStrokeAndClip || mode == trmFillStrokeAndClip;
    if (fills && !FNonStrokingBrush) {
        // A pattern colour: the glyphs' shapes let the pattern through.
        const TBrush brush = CreatePatternBrush(false, bounds);
        if (brush)
            PerformRendering(bounds, [&] { DrawGlyphRunWithBrush(run, bounds, *brush); });
    } else if (fills) {
        PerformRendering(bounds, [&] { FGraphics->DrawGlyphRun(PlaceInGate(run)); });
    }
    if (strokes)
        StrokeGlyphRun(run, bounds);
}

bool TPDFRenderingInterpreter::PlaceDownTheColumn(TCanvasGlyphRun& run, const std::vector<TPointF>& origins, double& extent)
{
    // The shifts are taken before the run's transform, which maps them onto the device.
    const TPDFTransformationMatrix toRun =
        run.Transform ? TPDFTransformationMatrix::Invert(*run.Transform) : TPDFTransformationMatrix();
    run.Shifts.resize(origins.size());
    extent = 0;
    for (size_t i = 0; i < origins.size(); ++i) {
        const TPointF inRun = toRun.TransformPoint(origins[i]);
        const double x = inRun.X - run.X, y = inRun.Y - run.Y;
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e7 || std::fabs(y) > 1e7)
            return false;
        run.Shifts[i] = {static_cast<float>(x), static_cast<float>(y)};
        extent = std::max({extent, std::fabs(double(origins[i].X) - origins[0].X), std::fabs(double(origins[i].Y) - origins[0].Y)});
    }
    return true;
}

void TPDFRenderingInterpreter::StrokeGlyphRun(const TCanvasGlyphRun& run, const TRectF& bounds)
{
    TCanvasPath outline = FGraphics->GetGlyphRunPath(run);
    if (outline.IsEmpty())
        return;
    const TPDFGraphicsStateParameters& state = *FGraphicsState->FParameters;
    // The line width is in user space: the CTM scales it, the text matrix does not.
    const double scale = std::sqrt(std::fabs(FGraphicsState->FTransformMatrix.GetDeterminant())) * FParameters.ScaleFactor;
    const double width = state.FLineWidth < 0.1 ? 1.0 : state.FLineWidth * scale;
    if (!std::isfinite(width))
        return;
    const TBrush brush = GetPaintBrush(true, bounds);
    if (!brush)
        return;
    const TCanvasPen pen = CreatePen(*brush, std::min(width, MaxTextStrokeWidth));
    PerformRendering(PDFInflateRect(bounds, pen.Width), [&] {
        // The outline is in the page's device pixels already; an offscreen gate starts at its
        // offset.
        const TPDFTransformationMatrix transform = FGraphics->GetWorldTransform();
        FGraphics->SetWorldTransform(TPDFTransformationMatrix(1, 0, 0, 1, -FGateOffset.X, -FGateOffset.Y));
        TPDFScopeGuard restore([&] { FGraphics->SetWorldTransform(transform); });
        FGraphics->StrokePath(outline, pen);
    });
}

TCanvasGlyphRun TPDFRenderingInterpreter::PlaceInGate(const TCanvasGlyphRun& run) const
{
    // Runs are placed in the page's device pixels; an offscreen gate (masked paint drawn
    // apart) starts at its offset, and glyph runs are drawn in device pixels, past the gate's
    // world transform.
    if (FGateOffset.X == 0 && FGateOffset.Y == 0)
        return run;
    TCanvasGlyphRun placed = run;
    placed.X -= FGateOffset.X;
    placed.Y -= FGateOffset.Y;
    if (placed.Transform)
        placed.Transform = TPDFTransformationMatrix::MultiplyMatrix(
            TPDFTransformationMatrix(1, 0, 0, 1, FGateOffset.X, FGateOffset.Y),
            TPDFTransformationMatrix::MultiplyMatrix(*placed.Transform, TPDFTransformationMatrix(1, 0, 0, 1, -FGateOffset.X, -FGateOffset.Y)));
    return placed;
}

void TPDFRenderingInterpreter::AddToTextClip(const TCanvasGlyphRun& run)
{
    if (!FTextClip)
        FTextClip.emplace(TCanvasFillRule::Winding);
    FTextClip->Append(FGraphics->GetGlyphRunPath(run));
}

void TPDFRenderingInterpreter::ApplyTextClip()
{
    if (!FTextClip)
        return;
    // Text that clips adds its glyphs to the clip when the text object ends; a text object
    // in a clipping mode that showed no glyph leaves nothing visible.
    const TCanvasRegion region = TCanvasRegion::FromPath(*FTextClip);
    FTextClip.reset();
    if (FCurrentClipRegion) {
        // The region is held by shared pointer, so a copy is intersected and swapped in; changing
        // it in place would alter it for every other holder.
        auto intersection = std::make_shared<TCanvasRegion>(*FCurrentClipRegion);
        intersection->Intersect(region);
        FCurrentClipRegion = std::move(intersection);
    } else {
        FCurrentClipRegion = std::make_shared<const TCanvasRegion>(region);
    }
    UpdateClip();
}

// Returns a reference to FCurrentFont, which the next call may overwrite. Callers must check
// Drawable first, because CanvasFont is null when it is false.
const TPDFRenderingInterpreter::TRealisedFont& TPDFRenderingInterpreter::UpdateCurrentFont(TPDFCustomFont* font,
                                                                                            double pixelHeight)
{
    auto known = FRegistrations.find(font);
    if (known == FRegistrations.end()) {
        // The document's storage registers each font once; a font outside any document can
        // only be substituted.
        TPDFFontDataStorage* storage = TPDFFontDataStorage::GetInstance(font->GetRepository());
        known = FRegistrations
                    .emplace(font, storage ? storage->Add(font) : TPDFFontDataStorage::CreateSubstituteFontData(*font))
                    .first;
    }
    const TPDFFontRegistrationData& registration = known->second;
    auto cached = FActualFontNameCache.find(registration.Name);
    if (cached == FActualFontNameCache.end()) {
        // A registered program is found by its own name; asking for the installed families
        // would start the system's font configuration for nothing.
        std::string actual = registration.Name;
        // If no installed family matches the key, the registered name is requested as it stands.
        if (!registration.UseEmbeddedEncoding) {
            const auto& installed = GetInstalledFamilyNames();
            if (auto found = installed.find(FamilyKey(registration.Name)); found != installed.end())
                actual = found->second;
        }
        cached = FActualFontNameCache.emplace(registration.Name, std::move(actual)).first;
    }

    TCanvasFontSpec request;
    request.FaceName = cached->second;
    // The cap of 1e6 keeps the rounded value within int. A height that rounds to 0 makes the font
    // undrawable.
    request.Height = static_cast<int>(std::lround(std::min(pixelHeight * FActualTextHeightFactor, 1e6)));
    request.Width =
        static_cast<int>(std::lround(std::min(pixelHeight * registration.WidthFactor * FActualTextWidthFactor, 1e6)));
    // Escapement is in tenths of a degree: an angle of pi / 2 gives 900.
    request.Escapement = static_cast<int>(std::lround(FActualTextAngle * 1800 / std::numbers::pi));
    request.Weight = registration.Weight;
    request.Italic = registration.Italic;
    request.Antialias = FFontQuality;
    if (FCurrentFont.Font == font && FCurrentFont.Request == request)
        return FCurrentFont;

    FCurrentFont.Font = font;
    // The request is stored before any narrowing below, so the same string settings compare equal
    // next time and the work is skipped.
    FCurrentFont.Request = request;
    FCurrentFont.UseEmbeddedEncoding = registration.UseEmbeddedEncoding;
    FCurrentFont.Drawable = request.Height > 0;
    FCurrentFont.CanvasFont.reset();
    if (!FCurrentFont.Drawable)
        return FCurrentFont;
    std::shared_ptr<const TCanvasFont> canvasFont = GetCanvasFont(request);
    const double ratio = FActualTextHeightFactor > 0 ? FActualTextWidthFactor / FActualTextHeightFactor : 1;
    // No explicit width was asked for, yet the text is stretched. The natural average width is
    // known only once a font exists, so a second one is made from it: an average of 10 with a
    // ratio of 1.2 asks for 12.
    if (request.Width == 0 && std::isfinite(ratio) && std::fabs(ratio - 1) > 1e-6) {
        const int average = canvasFont->GetAverageCharWidth();
        const int width = static_cast<int>(std::lround(std::min(average * ratio, 1e6)));
        if (width != average && width > 0) {
            TCanvasFontSpec narrowed = request;
            narrowed.Width = width;
            canvasFont = GetCanvasFont(narrowed);
        }
    }
    FCurrentFont.CanvasFont = std::move(canvasFont);
    return FCurrentFont;
}

std::shared_ptr<const TCanvasFont> TPDFRenderingInterpreter::GetCanvasFont(const TCanvasFontSpec& request)
{
    // The key must hold each field in which two requests can differ. A field added to the spec but
    // not here would make different fonts share one entry.
    auto key = std::make_tuple(request.FaceName, request.Height, request.Width, request.Escapement, request.Weight,
                               request.Italic, request.Antialias);
    auto found = FCanvasFonts.find(key);
    if (found != FCanvasFonts.end())
        return found->second;
    std::shared_ptr<const TCanvasFont> font = TCanvasFont::Create(request);
    FCanvasFonts.emplace(std::move(key), font);
    return font;
}

std::vector<std::uint32_t> TPDFRenderingInterpreter::GetGlyphCodes(const TRealisedFont& realised,
                                                                   const TPDFStringData& stringData, bool& unicode)
{
    unicode = false;
    std::vector<uint16_t> glyphs = stringData.Glyphs;
    TPDFCustomFont* font = realised.Font;
    if (auto* composite = dynamic_cast<TPDFCompositeFont*>(font)) {
        // An installed family cannot know the CIDs of a program it is not: its glyphs are
        // found by the Unicode character each CID stands for.
        if (!realised.UseEmbeddedEncoding) {
            unicode = true;
            return composite->GetSubstituteCharacters(stringData);
        }
        font->UpdateGlyphs(glyphs);
    } else if (const TPDFGlyphNameTable* builtIn = realised.UseEmbeddedEncoding
                                                      ? nullptr
                                                      : TFontFamilyInfos::GetCloneEncoding(realised.Request.FaceName)) {
        // A symbolic clone has no Unicode map: each glyph is the code its name has in the
        // clone's own encoding. A name that encoding lacks leaves the code to it.
        const auto* simple = dynamic_cast<TPDFSimpleFont*>(font);
        for (uint16_t& glyph : glyphs) {
            const std::string name = simple ? simple->GetGlyphName(glyph) : std::string();
            const auto found = std::find_if(builtIn->begin(), builtIn->end(),
                                            [&](const char* entry) { return entry && name == entry; });
            if (found != builtIn->end())
                glyph = static_cast<uint16_t>(found - builtIn->begin());
        }
    } else {
        const auto* trueType = dynamic_cast<TPDFTrueTypeFont*>(font);
        const bool symbolic = trueType && font->GetFontDescriptor() &&
                              (font->GetFontDescriptor()->FFlags & PDFFontFlagSymbolic) != 0;
        if (realised.UseEmbeddedEncoding || (symbolic && !font->GetUseGlyphIndexes())) {
            font->UpdateGlyphs(glyphs);
        } else {
            TPDFTrueTypeFont::UpdateSubstituteGlyphs(glyphs, font->GetEncoding());
            unicode = true;
        }
    }
    return {glyphs.begin(), glyphs.end()};
}

std::vector<double> TPDFRenderingInterpreter::GetSubstituteGlyphScales(const TRealisedFont& realised,
                                                                       const TPDFStringData& stringData,
                                                                       const std::vector<std::uint32_t>& characters) const
{
    // Stretches this close to 1 are a face with the font's own metrics; stretches beyond the
    // range come from widths no stand-in could follow and would only deform the letters.
    constexpr double Tolerance = 0.005, MinScale = 0.25, MaxScale = 4;
    const TPDFTextState& text = FGraphicsState->FTextState;
    const TPDFCustomFont& font = *realised.Font;
    // Text-space widths to the pixels the run's advances are in (before horizontal scaling).
    const double pixels =
        font.GetWidthFactor() * text.GetAbsoluteFontSize() * FActualTextWidthFactor * FParameters.ScaleFactor;
    if (!realised.CanvasFont || characters.size() != stringData.Glyphs.size() || !(pixels > 0) || !std::isfinite(pixels))
        return {};
    std::vector<double> scales(characters.size(), 1.0);
    bool stretched = false;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        double width = 0;
        if (!font.TryGetWidth(stringData.Glyphs[i], width) || !(width > 0))
            continue;
        const double advance = realised.CanvasFont->GetCharacterAdvance(char32_t(characters[i]));
        if (!(advance > 0))
            continue;
        const double scale = width * pixels / advance;
        if (std::isfinite(scale) && std::fabs(scale - 1) > Tolerance && scale >= MinScale && scale <= MaxScale) {
            scales[i] = scale;
            stretched = true;
        }
    }
    if (!stretched)
        return {};
    return scales;
}

// ---------------------------------------------------------------------------------------
// Type 3 glyphs: each glyph is a small content stream drawn in glyph space.

void TPDFRenderingInterpreter::DrawType3Glyphs(TPDFType3Font* font, TPointF /*location*/,
                                               const TPDFStringData& stringData, const std::vector<double>& positions)
{
    if (FType3Depth >= MaxType3Depth)
        return;
    TPDFTextState& text = FGraphicsState->FTextState;
    const double size = text.FFontSize;
    const TPDFTransformationMatrix glyphSpace(size * text.FHorizontalScaling / 100, 0, 0, size, 0, text.FRise);
    const double firstOffset = stringData.Offsets.empty() ? 0 : stringData.Offsets[0];
    const TPDFTransformationMatrix textSpace = TPDFTransformationMatrix::MultiplyMatrix(
        TPDFTransformationMatrix(1, 0, 0, 1, -firstOffset * size / 1000, 0), text.FTextMatrix);
    const TPDFTransformationMatrix savedCtm = FGraphicsState->FTransformMatrix;
    const TPDFTransformationMatrix savedTextMatrix = text.FTextMatrix;
    const TPDFTransformationMatrix savedLineMatrix = text.FTextLineMatrix;
    const TPDFTransformationMatrix initial = TPDFTransformationMatrix::MultiplyMatrix(
        TPDFTransformationMatrix::MultiplyMatrix(TPDFTransformationMatrix::MultiplyMatrix(font->FMatrix, glyphSpace), textSpace),
        savedCtm);
    const double cosA = std::cos(FActualTextAngle), sinA = std::sin(FActualTextAngle);

    ++FType3Depth;
    auto restore = [&] {
        --FType3Depth;
        TPDFTextState& current = FGraphicsState->FTextState;
        current.FTextMatrix = savedTextMatrix;
        current.FTextLineMatrix = savedLineMatrix;
        FGraphicsState->FTransformMatrix = savedCtm;
    };
    TPDFScopeGuard restoreText(restore);
    // Masks are painted with the fill colour's brush; other modes, patterns and knockout groups
    // draw the procedures.
    const bool cacheable = text.FRenderingMode == trmFill && FNonStrokingBrush && !FNonStrokingBrush->IsTexture() &&
                           !FKnockout;
    TPDFTransformationMatrix current = initial;
    for (size_t i = 0; i < stringData.Glyphs.size() && !IsCancelled(); ++i) {
        if (TPDFCommandListPtr procedure = GetType3Procedure(font, font->GetGlyphName(stringData.Glyphs[i]))) {
            const size_t depth = static_cast<size_t>(GetStateStackDepth());
            TPDFScopeGuard restoreState([&] {
                while (static_cast<size_t>(GetStateStackDepth()) > depth)
                    RestoreState();
            });
            if (!cacheable || !DrawType3GlyphMask(procedure, current)) {
                SaveState();
                FGraphicsState->FTransformMatrix = current;
                const bool uncoloured =
                    procedure->Count() > 0 && dynamic_cast<TPDFSetCacheDeviceCommand*>(procedure->Items(0));
                const bool wasUncoloured = std::exchange(FInUncolouredGlyph, FInUncolouredGlyph || uncoloured);
                TPDFScopeGuard restoreColouring([&] { FInUncolouredGlyph = wasUncoloured; });
                ExecuteCommand(*procedure);
            }
        }
        const double position = i < positions.size() ? positions[i] : 0;
        current = TPDFTransformationMatrix::TranslateMatrix(
            initial, {static_cast<float>(position * cosA), static_cast<float>(position * sinA)});
    }
}

TPDFCommandListPtr TPDFRenderingInterpreter::GetType3Procedure(TPDFType3Font* font, const std::string& glyphName)
{
    TPDFResources* inherited = FGraphicsState->FTextState.FFontResources.Get();
    if (font->GetResources() || !inherited)
        return PDFGetGlyphProcedure(*font, glyphName);
    auto key = std::make_tuple(static_cast<const void*>(font), static_cast<const void*>(inherited), glyphName);
    auto found = FInheritedType3Procedures.find(key);
    if (found == FInheritedType3Procedures.end()) {
        TInheritedType3Procedure entry{font, inherited, PDFParseGlyphProcedure(*font, glyphName, inherited)};
        found = FInheritedType3Procedures.emplace(std::move(key), std::move(entry)).first;
    }
    return found->second.Procedure;
}

namespace {

// Whether the procedure only shapes: it declares d1 and holds nothing but filled paths and
// their geometry. Such a glyph is the same
// picture wherever it is shown at one size.
bool IsShapeOnlyProcedure(const TPDFCommandList& procedure)
{
    // Strokes are left out: their width would come from the state the text is shown in.
    static constexpr std::string_view Allowed[] = {"f", "F", "f*", "n", "h", "W", "W*", "m", "l", "c", "v",
                                                   "y", "re", "q", "Q", "cm", "i", "ri", "d0", "d1"};
    if (procedure.Count() == 0 || procedure.Items(0)->GetName() != TPDFSetCacheDeviceCommand::ClassName)
        return false;
    for (const TPDFCommandPtr& command : procedure)
        if (std::find(std::begin(Allowed), std::end(Allowed), command->GetName()) == std::end(Allowed))
            return false;
    return true;
}

bool HasCoverage(const TCanvasBitmap& bitmap, int x, int y)
{
    return bitmap.GetPixel(x, y).A != 0;
}

// Whether anything was drawn on the bitmap's outermost pixels: the glyph then reaches past
// the box it declared, and a mask of that box would cut it.
bool TouchesBorder(const TCanvasBitmap& bitmap)
{
    const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
    for (int x = 0; x < width; ++x)
        if (HasCoverage(bitmap, x, 0) || HasCoverage(bitmap, x, height - 1))
            return true;
    for (int y = 0; y < height; ++y)
        if (HasCoverage(bitmap, 0, y) || HasCoverage(bitmap, width - 1, y))
            return true;
    return false;
}

} // namespace

bool TPDFRenderingInterpreter::DrawType3GlyphMask(const TPDFCommandListPtr& procedure,
                                                  const TPDFTransformationMatrix& glyphToUser)
{
    const TPDFTransformationMatrix toDevice =
        TPDFTransformationMatrix::MultiplyMatrix(glyphToUser, GetDeviceTransformationMatrix());
    if (!std::isfinite(toDevice.e) || !std::isfinite(toDevice.f) || std::fabs(toDevice.e) > 1e7 ||
        std::fabs(toDevice.f) > 1e7)
        return false;
    // The origin's whole pixel and its phase in quarters of a pixel.
    double originX = std::floor(toDevice.e), originY = std::floor(toDevice.f);
    int phaseX = static_cast<int>(std::lround((toDevice.e - originX) * 4));
    int phaseY = static_cast<int>(std::lround((toDevice.f - originY) * 4));
    if (phaseX == 4)
        phaseX = 0, originX += 1;
    if (phaseY == 4)
        phaseY = 0, originY += 1;
    TType3MaskKey key{procedure, {toDevice.a, toDevice.b, toDevice.c, toDevice.d}, phaseX, phaseY};
    auto found = FType3Masks.find(key);
    if (found == FType3Masks.end()) {
        TType3Mask entry;
        if (FType3MaskPixels < MaxType3MaskCachePixels && IsShapeOnlyProcedure(*procedure)) {
            // The declared box in pixels from the origin's whole pixel, with room for the
            // edges' anti-aliasing and for a box drawn a little too small.
            const TRectF box = static_cast<const TPDFSetCacheDeviceCommand&>(*procedure->Items(0)).FBoundingBox;
            const TPDFTransformationMatrix local(toDevice.a, toDevice.b, toDevice.c, toDevice.d, phaseX / 4.0, phaseY / 4.0);
            double left = std::numeric_limits<double>::max(), top = left;
            double right = std::numeric_limits<double>::lowest(), bottom = right;
            for (TPointF corner : {TPointF{box.Left, box.Top}, TPointF{box.Right, box.Top}, TPointF{box.Left, box.Bottom},
                                   TPointF{box.Right, box.Bottom}}) {
                const TPointF p = local.TransformPoint(corner);
                left = std::min(left, double(p.X)), right = std::max(right, double(p.X));
                top = std::min(top, double(p.Y)), bottom = std::max(bottom, double(p.Y));
            }
            const bool hasArea = right - left >= 0.5 && bottom - top >= 0.5;
            const double margin = 2 + std::max(right - left, bottom - top) / 8;
            left = std::floor(left - margin), top = std::floor(top - margin);
            right = std::ceil(right + margin), bottom = std::ceil(bottom + margin);
            const double width = right - left, height = bottom - top;
            if (hasArea && std::isfinite(width) && std::isfinite(height) && width * height <= double(MaxType3MaskPixels)) {
                // The offscreen device's space has y up from the bitmap's bottom.
                const TPDFTransformationMatrix ctm = TPDFTransformationMatrix::MultiplyMatrix(
                    TPDFTransformationMatrix(local.a, local.b, local.c, local.d, local.e - left, local.f - top),
                    TPDFTransformationMatrix(1, 0, 0, -1, 0, height));
                std::shared_ptr<TCanvasBitmap> mask =
                    DrawOffscreen(int(width), int(height), {},
                                  [&](TPDFGraphicsDevice& device, const TPDFRenderParameters& parameters) {
                                      device.ExportCommands(*procedure, parameters, ctm, this);
                                  });
                if (mask && !TouchesBorder(*mask)) {
                    entry = {mask, int(left), int(top)};
                    FType3MaskPixels += std::int64_t(width * height);
                }
            }
        }
        found = FType3Masks.emplace(std::move(key), std::move(entry)).first;
    }
    const TType3Mask& entry = found->second;
    if (!entry.Mask)
        return false;
    const float x = float(originX + entry.Left), y = float(originY + entry.Top);
    const float width = float(entry.Mask->GetWidth()), height = float(entry.Mask->GetHeight());
    const TPDFTransformationMatrix placement(width, 0, 0, height, x, y);
    PerformRendering({x, y, x + width, y + height}, [&] {
        FImagePainter.Fill(*FGraphics, *entry.Mask, placement, *FNonStrokingBrush, TImagePainter::TMode::Nearest);
    });
    return true;
}

} // namespace quillan
