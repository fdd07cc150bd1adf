#include "PDFDocumentContentRecognizer.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/common/PDFUnicode.h"

#include "pdf/content/images/PDFDocumentImage.h"
#include "pdf/fonts/PDFCharacterMapping.h"
#include "pdf/fonts/PDFFont.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace quillan {

namespace {

// Images beyond this many on one page are not listed: a page tiled with tiny images must not
// make recognition's memory grow without end.
constexpr size_t MaxImageCount = 10000;

} // namespace

TPDFDocumentContentRecognizer::TPDFDocumentContentRecognizer(TPDFRecognizedContent* content) : FContent(content) {}

TPDFDocumentContentRecognizer::~TPDFDocumentContentRecognizer() = default;

void TPDFDocumentContentRecognizer::InitializeTransformMatrix()
{
    // Page space: no rotation, no scaling, the crop box's lower-left corner at the origin.
    const TRectF& bounds = FParameters.Bounds;
    const double left = std::min(bounds.Left, bounds.Right), bottom = std::min(bounds.Top, bounds.Bottom);
    FGraphicsState->FTransformMatrix = TPDFTransformationMatrix(1, 0, 0, 1, -left, -bottom);
}

void TPDFDocumentContentRecognizer::BeforeExport()
{
    FParameters.ScaleFactor = 1;
    TPDFCustomCommandInterpreter::BeforeExport();
    FParser = std::make_unique<TPDFTextParser>(FParameters.Bounds);
}

void TPDFDocumentContentRecognizer::AfterExport()
{
    if (FParser && FContent) {
        // What was built before a failure stays.
        PDFAbsorbError("text", [&] { FParser->Parse(FContent->FTextLines); });
        FContent->FTruncated = FParser->GetIsTruncated();
        // Drawn last is topmost: the list begins with it.
        std::reverse(FContent->FImages.begin(), FContent->FImages.end());
    }
    FParser.reset();
    TPDFCustomCommandInterpreter::AfterExport();
}

void TPDFDocumentContentRecognizer::BeginMarkedContent(std::string_view tag, TPDFDictionary* properties)
{
    TPDFCustomCommandInterpreter::BeginMarkedContent(tag, properties);
    TMarkedSpan span{FParser ? FParser->GetBlockCount() : 0, std::nullopt};
    TPDFBase* actualText = nullptr;
    if (properties && properties->TryGetObject("ActualText", actualText) && actualText) {
        // Not a string: the glyphs keep their own text.
        span.ActualText = PDFAbsorbError(
            "marked content", [&] { return std::optional(PDFUTF8ToUTF16(properties->GetTextString("ActualText"))); },
            std::nullopt);
    }
    FMarkedSpans.push_back(std::move(span));
}

void TPDFDocumentContentRecognizer::EndMarkedContent()
{
    TPDFCustomCommandInterpreter::EndMarkedContent();
    if (FMarkedSpans.empty())
        return;
    TMarkedSpan span = std::move(FMarkedSpans.back());
    FMarkedSpans.pop_back();
    // An enclosing span's text replaces this one's glyphs as well.
    const bool enclosed = std::any_of(FMarkedSpans.begin(), FMarkedSpans.end(),
                                      [](const TMarkedSpan& outer) { return outer.ActualText.has_value(); });
    if (FParser && span.ActualText && !enclosed)
        FParser->ReplaceText(span.FirstBlock, std::move(*span.ActualText));
}

void TPDFDocumentContentRecognizer::DrawString(TPointF location, const TPDFStringData& stringData,
                                               const std::vector<double>& positions)
{
    if (!FParser || stringData.CharacterCodes.empty() || positions.empty())
        return;
    // Each glyph starts where the one before it ended.
    std::vector<double>& starts = FGlyphStarts;
    starts.assign(positions.size(), 0);
    for (size_t i = 1; i < positions.size(); ++i)
        starts[i] = positions[i - 1];
    // The angle includes the half turn of a negative font size (the glyphs advance the other
    // way and stand on their heads, as a page turned upside down draws upright text).
    FParser->AddBlock(stringData, GetTextState(), GetActualTextAngle(), location, starts, GetActualTextHeightFactor(),
                      GetActualTextWidthFactor());
}

void TPDFDocumentContentRecognizer::DrawImage(TPDFDocumentImage* image)
{
    if (!image || !FContent || FContent->FImages.size() >= MaxImageCount)
        return;
    const TPDFTransformationMatrix& ctm = GetTransformMatrix();
    const TPointF corners[4] = {ctm.TransformPoint({0, 0}), ctm.TransformPoint({0, 1}), ctm.TransformPoint({1, 0}),
                                ctm.TransformPoint({1, 1})};
    float left = corners[0].X, right = left, bottom = corners[0].Y, top = bottom;
    for (const TPointF& corner : corners) {
        left = std::min(left, corner.X);
        right = std::max(right, corner.X);
        bottom = std::min(bottom, corner.Y);
        top = std::max(top, corner.Y);
    }
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom))
        return;
    auto recognized = MakePDF<TPDFImage>();
    recognized->FBounds = {left, top, right, bottom};
    recognized->FDocumentImage = image;
    FContent->FImages.push_back(recognized);
}

} // namespace quillan
