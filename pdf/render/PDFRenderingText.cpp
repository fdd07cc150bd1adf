#include "PDFRenderingInterpreter.h"

#include "pdf/common/PDFScopeGuard.h"
#include "pdf/content/commands/PDFCommandStreamParser.h"
#include "pdf/content/commands/PDFCommandsText.h"

#include "pdf/fonts/PDFCompositeFonts.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fonts/PDFFontDescriptor.h"
#include "pdf/fonts/PDFFontDataStorage.h"
#include "pdf/fonts/PDFSimpleFonts.h"
#include "pdf/fonts/PDFType3Font.h"
#include "platform/PDFFontRegistry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace quillan {

namespace {

// Wider pens than this outline text in nothing a page could show.
constexpr double MaxTextStrokeWidth = 10000;

// A family name without spaces, in lower case: how substitution names are matched against
// the installed families.
std::string FamilyKey(std::string_view name)
{
    std::string key;
    for (char c : name)
        if (c != ' ')
            key += char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Installed family names by their key.
const std::map<std::string, std::string, std::less<>>& GetInstalledFamilyNames()
{
    static const std::map<std::string, std::string, std::less<>> names = [] {
        std::map<std::string, std::string, std::less<>> result;
        for (const std::string& family : TCanvasFontRegistry::Instance().GetInstalledFamilies())
            result.try_emplace(FamilyKey(family), family);
        return result;
    }();
    return names;
}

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
    TPDFCustomCommandInterpreter::BeginText();
    FTextClip.reset();
    BeginSemitransparentText();
}

void TPDFRenderingInterpreter::EndText()
{
    TPDFCustomCommandInterpreter::EndText();
    EndSemitransparentText();
    ApplyTextClip();
}

void TPDFRenderingInterpreter::BeginSemitransparentText()
{
    const std::uint8_t alpha = GetFillAlphaByte();
    if (!FGraphics || FPrevGraphics || alpha == 255)
        return;
    // Glyphs of one text object that overlap must not darken each other: they are drawn
    // opaque on a layer, and the layer is laid on the page with the alpha.
    FSemitransparentTextBitmap = std::make_shared<TCanvasBitmap>(FGraphics->GetWidth(), FGraphics->GetHeight());
    FSemitransparentTextCanvas = CreateOffscreenCanvas(FSemitransparentTextBitmap);
    FSemitransparentTextCanvas->SetSmoothing(FGraphics->GetSmoothing());
    FSemitransparentTextCanvas->SetClip(FClipRegion);
    FPrevGraphics = FGraphics;
    FPrevAlpha = alpha;
    FGraphics = FSemitransparentTextCanvas.get();
}

void TPDFRenderingInterpreter::EndSemitransparentText()
{
    if (!FPrevGraphics)
        return;
    FGraphics = FPrevGraphics;
    FPrevGraphics = nullptr;
    std::shared_ptr<TCanvasBitmap> layer = std::move(FSemitransparentTextBitmap);
    std::unique_ptr<TCanvas> canvas = std::move(FSemitransparentTextCanvas);
    canvas->Flush();
    const TPDFTransformationMatrix transform = FGraphics->GetWorldTransform();
    FGraphics->ResetWorldTransform();
    const float width = float(layer->GetWidth()), height = float(layer->GetHeight());
    FGraphics->DrawImage(*layer, {TPointF{0, 0}, TPointF{width, 0}, TPointF{0, height}}, FPrevAlpha / 255.0);
    FGraphics->SetWorldTransform(transform);
}

// ---------------------------------------------------------------------------------------
// Glyphs

void TPDFRenderingInterpreter::DrawString(TPointF location, const TPDFStringData& stringData,
                                          const std::vector<double>& positions)
{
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

    std::vector<std::uint32_t> glyphs = GetGlyphCodes(realised, stringData);
    if (glyphs.empty())
        return;
    TPointF origin = ToDevicePoint(location);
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
    run.Glyphs = std::move(glyphs);
    run.Advances.resize(run.Glyphs.size());
    double drawn = 0;
    for (size_t i = 0; i < run.Advances.size(); ++i) {
        const double position = i < positions.size() ? positions[i] * advanceScale : drawn;
        const double target = std::isfinite(position) ? std::clamp(position, -1e9, 1e9) : drawn;
        run.Advances[i] = std::clamp(target - drawn, -1e6, 1e6);
        drawn += run.Advances[i];
    }
    const double x0 = origin.X, y0 = origin.Y;
    run.X = x0 - FGateOffset.X;
    run.Y = y0 - FGateOffset.Y;
    const double skew = FActualTextSkewAngle;
    if (horizontalScale != 1 || (std::isfinite(skew) && std::fabs(skew) > 0.001)) {
        const double k = std::isfinite(skew) ? std::clamp(skew, -100.0, 100.0) : 0;
        const double x = run.X, y = run.Y;
        run.Transform = vertical ? TPDFTransformationMatrix(1, -k, 0, horizontalScale, 0, k * x)
                                 : TPDFTransformationMatrix(horizontalScale, 0, k, 1, -k * y, 0);
    }
    if (const TPDFColor* color = FGraphicsState->FNonStrokingColor.Get()) {
        const TPDFARGBColor rgb(*color);
        run.Color = {255, TruncateToByte(rgb.FRed), TruncateToByte(rgb.FGreen), TruncateToByte(rgb.FBlue)};
    }

    const double extent = std::fabs(double(drawn)) * std::max(1.0, horizontalScale) + 2 * pixelSize;
    const TRectF bounds = PDFInflateRect({float(x0), float(y0), float(x0), float(y0)}, extent);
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
        PerformRendering(bounds, [&] { FGraphics->DrawGlyphRun(run); });
    }
    if (strokes)
        StrokeGlyphRun(run, bounds);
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
        // The outline is in device pixels already.
        const TPDFTransformationMatrix transform = FGraphics->GetWorldTransform();
        FGraphics->ResetWorldTransform();
        TPDFScopeGuard restore([&] { FGraphics->SetWorldTransform(transform); });
        FGraphics->StrokePath(outline, pen);
    });
}

void TPDFRenderingInterpreter::AddToTextClip(const TCanvasGlyphRun& run)
{
    // The clip is made on the page's canvas: undo the offset of any offscreen gate.
    TCanvasGlyphRun placed = run;
    placed.X += FGateOffset.X;
    placed.Y += FGateOffset.Y;
    if (placed.Transform)
        placed.Transform = TPDFTransformationMatrix::MultiplyMatrix(
            TPDFTransformationMatrix(1, 0, 0, 1, -FGateOffset.X, -FGateOffset.Y),
            TPDFTransformationMatrix::MultiplyMatrix(*placed.Transform, TPDFTransformationMatrix(1, 0, 0, 1, FGateOffset.X, FGateOffset.Y)));
    if (!FTextClip)
        FTextClip.emplace(TCanvasFillRule::Winding);
    FTextClip->Append(FGraphics->GetGlyphRunPath(placed));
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
        auto intersection = std::make_shared<TCanvasRegion>(*FCurrentClipRegion);
        intersection->Intersect(region);
        FCurrentClipRegion = std::move(intersection);
    } else {
        FCurrentClipRegion = std::make_shared<const TCanvasRegion>(region);
    }
    UpdateClip();
}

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
        if (!registration.UseEmbeddedEncoding) {
            const auto& installed = GetInstalledFamilyNames();
            if (auto found = installed.find(FamilyKey(registration.Name)); found != installed.end())
                actual = found->second;
        }
        cached = FActualFontNameCache.emplace(registration.Name, std::move(actual)).first;
    }

    TCanvasFontSpec request;
    request.FaceName = cached->second;
    request.Height = static_cast<int>(std::lround(std::min(pixelHeight * FActualTextHeightFactor, 1e6)));
    request.Width =
        static_cast<int>(std::lround(std::min(pixelHeight * registration.WidthFactor * FActualTextWidthFactor, 1e6)));
    request.Escapement = static_cast<int>(std::lround(FActualTextAngle * 1800 / std::numbers::pi));
    request.Weight = registration.Weight;
    request.Italic = registration.Italic;
    request.Antialias = FFontQuality;
    if (FCurrentFont.Font == font && FCurrentFont.Request == request)
        return FCurrentFont;

    FCurrentFont.Font = font;
    FCurrentFont.Request = request;
    FCurrentFont.UseEmbeddedEncoding = registration.UseEmbeddedEncoding;
    FCurrentFont.Drawable = request.Height > 0;
    FCurrentFont.CanvasFont.reset();
    if (!FCurrentFont.Drawable)
        return FCurrentFont;
    std::shared_ptr<const TCanvasFont> canvasFont = GetCanvasFont(request);
    const double ratio = FActualTextHeightFactor > 0 ? FActualTextWidthFactor / FActualTextHeightFactor : 1;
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
                                                                   const TPDFStringData& stringData)
{
    std::vector<uint16_t> glyphs = stringData.Glyphs;
    TPDFCustomFont* font = realised.Font;
    if (auto* composite = dynamic_cast<TPDFCompositeFont*>(font)) {
        // An installed family cannot know the CIDs of a program it is not: its glyphs are
        // found by the Unicode character each CID stands for.
        if (!realised.UseEmbeddedEncoding)
            return composite->GetSubstituteCharacters(stringData);
        font->UpdateGlyphs(glyphs);
    } else {
        const auto* trueType = dynamic_cast<TPDFTrueTypeFont*>(font);
        const bool symbolic = trueType && font->GetFontDescriptor() &&
                              (font->GetFontDescriptor()->FFlags & PDFFontFlagSymbolic) != 0;
        if (realised.UseEmbeddedEncoding || (symbolic && !font->GetUseGlyphIndexes()))
            font->UpdateGlyphs(glyphs);
        else
            TPDFTrueTypeFont::UpdateSubstituteGlyphs(glyphs, font->GetEncoding());
    }
    return {glyphs.begin(), glyphs.end()};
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
    TPDFTransformationMatrix current = initial;
    for (size_t i = 0; i < stringData.Glyphs.size() && !IsCancelled(); ++i) {
        if (TPDFCommandListPtr procedure = PDFGetGlyphProcedure(*font, font->GetGlyphName(stringData.Glyphs[i]))) {
            const size_t depth = static_cast<size_t>(GetStateStackDepth());
            TPDFScopeGuard restoreState([&] {
                while (static_cast<size_t>(GetStateStackDepth()) > depth)
                    RestoreState();
            });
            SaveState();
            FGraphicsState->FTransformMatrix = current;
            const bool uncoloured = procedure->Count() > 0 && dynamic_cast<TPDFSetCacheDeviceCommand*>(procedure->Items(0));
            const bool wasUncoloured = std::exchange(FInUncolouredGlyph, FInUncolouredGlyph || uncoloured);
            TPDFScopeGuard restoreColouring([&] { FInUncolouredGlyph = wasUncoloured; });
            ExecuteCommand(*procedure);
        }
        const double position = i < positions.size() ? positions[i] : 0;
        current = TPDFTransformationMatrix::TranslateMatrix(
            initial, {static_cast<float>(position * cosA), static_cast<float>(position * sinA)});
    }
}

} // namespace quillan
