#include "PDFTextFieldAppearanceBuilder.h"

#include "PDFAppearanceForm.h"
#include "PDFFieldFallbackFont.h"
#include "pdf/common/PDFUnicode.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/base/PDFUtils.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFInteractiveForm.h"
#include "pdf/document/PDFResources.h"
#include "pdf/fonts/PDFFont.h"

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

// The resource name of the font used when the default appearance names none that can be
// measured.
constexpr std::string_view FallbackFontName = "QuillanHelv";
// Text longer than this is not laid out: no field shows it.
constexpr size_t MaxValueLength = 65536;
// An automatic font size is never larger than this in multiline fields, as viewers do.
constexpr double AutomaticMultilineSize = 12;

// Infinite and NaN values are refused, because callers convert the result to an integer, which is
// undefined for them.
bool IsNumber(const TPDFBase* object)
{
    return object && (object->GetObjectType() == otInteger || object->GetObjectType() == otDouble) &&
           std::isfinite(object->GetDoubleValue());
}

std::string TextOf(const TPDFBasePtr& value)
{
    // A value may be a string or a name. Anything else, a missing value included, reads as empty
    // text, which gives an appearance without a text object.
    if (!value)
        return {};
    if (value->GetObjectType() == otString)
        return TPDFUtils::ConvertToText(static_cast<TPDFString*>(value.Get())->FValue);
    if (value->GetObjectType() == otName)
        return static_cast<TPDFName*>(value.Get())->FValue;
    return {};
}

TPDFPtr<TPDFReaderDictionary> MakeFallbackFont(TPDFCustomRepository* repository)
{
    // Helvetica is one of the standard PDF fonts, which viewers supply themselves, so no font file
    // or width table is added.
    auto font = MakePDF<TPDFReaderDictionary>(repository);
    font->Add("Type", static_cast<TPDFBase*>(new TPDFName("Font")));
    font->Add("Subtype", static_cast<TPDFBase*>(new TPDFName("Type1")));
    font->Add("BaseFont", static_cast<TPDFBase*>(new TPDFName("Helvetica")));
    font->Add("Encoding", static_cast<TPDFBase*>(new TPDFName("WinAnsiEncoding")));
    return font;
}

// Whether the font dictionary names a simple font, which the layout can measure.
bool IsSimpleFontDictionary(TPDFDictionary* fonts, std::string_view name)
{
    // Composite fonts (Type0) fail this test, since TPDFFieldFont measures simple fonts only. The
    // caller then turns to the fallback font.
    if (!fonts || name.empty())
        return false;
    TPDFBase* entry = fonts->GetObject(name);
    if (!entry || entry->GetObjectType() != otDictionary)
        return false;
    const std::string subtype = PDFGetNameValue(static_cast<TPDFDictionary*>(entry), "Subtype");
    return subtype == "Type1" || subtype == "TrueType" || subtype == "MMType1" || subtype == "Type3";
}

} // namespace

// ---------------------------------------------------------------------------------------
// TPDFLineFormatter

double TPDFLineFormatter::Advance(const TPDFFieldGlyph& glyph) const
{
    // Word spacing belongs to the single-byte code 32 and not to the space character, as PDF
    // viewers apply it.
    const double spacing = FState.FCharacterSpacing + (glyph.Code == 32 ? FState.FWordSpacing : 0);
    // The advance a viewer makes for Tj, with the scaling applied to the spacing as well. Width
    // 0.5, size 12, character spacing 1 and scaling 50 give (6 + 1) * 50 / 100 = 3.5.
    return (glyph.Width * FFontSize + spacing) * FState.FHorizontalScaling / 100;
}

std::vector<TPDFFieldLine> TPDFLineFormatter::Format(std::string_view text, double width, bool wrap) const
{
    std::vector<TPDFFieldLine> lines;
    // Paragraphs end at every CR and every LF. Line breaks have no code in most fonts, so the
    // text is split before it is laid out.
    size_t start = 0;
    std::u32string characters = PDFDecodeUTF8(text.substr(0, MaxValueLength));
    for (size_t i = 0; i <= characters.size() && lines.size() < MaxLineCount; ++i) {
        if (i == characters.size() || characters[i] == U'\r' || characters[i] == U'\n') {
            std::string piece;
            for (size_t k = start; k < i; ++k) {
                // Back to UTF-8 for the font's layout.
                PDFAppendUTF8(piece, characters[k]);
            }
            FormatParagraph(FFont.Layout(piece), width, wrap, lines);
            start = i + 1;
        }
    }
    // A trailing empty line is not returned.
    while (!lines.empty() && lines.back().Glyphs.empty() && lines.size() > 1)
        lines.pop_back();
    if (lines.size() > MaxLineCount)
        lines.resize(MaxLineCount);
    return lines;
}

void TPDFLineFormatter::FormatParagraph(const std::vector<TPDFFieldGlyph>& glyphs, double width, bool wrap,
                                        std::vector<TPDFFieldLine>& lines) const
{
    auto isOpening = [](char32_t c) { return c == U'(' || c == U'[' || c == U'{'; };
    auto isClosing = [](char32_t c) { return c == U')' || c == U']' || c == U'}' || c == U'?' || c == U'!'; };
    // Words: a break is allowed before a space or an opening bracket, after a closing bracket,
    // "?" or "!", and on either side of a tab or "%"; never after a space or an opening
    // bracket, never before a closing one. A space thus starts the word after it.
    std::vector<std::vector<TPDFFieldGlyph>> words;
    std::vector<TPDFFieldGlyph> word;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        // Splits before glyph i when the pair around that point allows it. "a (b) c" gives the
        // words "a", " (b)" and " c".
        if (i > 0 && !word.empty()) {
            const char32_t previous = glyphs[i - 1].Character;
            const char32_t next = glyphs[i].Character;
            bool allowed = false;
            if (next == U' ' || isOpening(next) || isClosing(previous) || previous == U'\t' || next == U'\t' ||
                previous == U'%' || next == U'%')
                allowed = true;
            // The prohibitions come last and win. In "a (b" the bracket would allow a break before
            // it, but the space in front forbids it, so the space and the bracket stay together.
            if (previous == U' ' || isOpening(previous) || isClosing(next))
                allowed = false;
            if (allowed) {
                words.push_back(std::move(word));
                word.clear();
            }
        }
        word.push_back(glyphs[i]);
    }
    if (!word.empty())
        words.push_back(std::move(word));
    // Trailing spaces of the last word are dropped.
    if (!words.empty()) {
        while (!words.back().empty() && words.back().back().Character == U' ')
            words.back().pop_back();
    }

    // The width of a run is the plain sum of its advances, so a line's width can be kept up to
    // date by adding those of its words.
    auto measure = [&](const std::vector<TPDFFieldGlyph>& run) {
        double total = 0;
        for (const TPDFFieldGlyph& glyph : run)
            total += Advance(glyph);
        return total;
    };
    TPDFFieldLine line;
    // Fills lines greedily: a word goes on the current line if it fits, else the line is closed
    // and the word starts the next one. Without wrap all words end up on a single line, whatever
    // its width.
    for (std::vector<TPDFFieldGlyph>& w : words) {
        if (lines.size() >= MaxLineCount)
            return;
        double wordWidth = measure(w);
        if (wrap && !line.Glyphs.empty() && line.Width + wordWidth > width) {
            lines.push_back(std::move(line));
            // Moving the line out does not reset its width, so it is set back before more is
            // added.
            line = {};
        }
        if (wrap && line.Glyphs.empty() && !lines.empty()) {
            // A word that starts a new line loses its leading spaces.
            size_t spaces = 0;
            while (spaces < w.size() && w[spaces].Character == U' ')
                ++spaces;
            w.erase(w.begin(), w.begin() + long(spaces));
            // Measured again because the removed spaces counted in the first width, and the word
            // may fit now.
            wordWidth = measure(w);
        }
        if (wrap && line.Glyphs.empty() && wordWidth > width) {
            // Too wide for any line: broken between glyphs.
            for (const TPDFFieldGlyph& glyph : w) {
                const double advance = Advance(glyph);
                // A glyph is always accepted on an empty line, even one wider than the limit, so
                // the loop cannot stall. With width 10 and five glyphs of 4 each, two lines of two
                // are closed and the fifth stays in the open line, where the next word may follow
                // it.
                if (!line.Glyphs.empty() && line.Width + advance > width) {
                    lines.push_back(std::move(line));
                    line = {};
                    if (lines.size() >= MaxLineCount)
                        return;
                }
                line.Glyphs.push_back(glyph);
                line.Width += advance;
            }
            continue;
        }
        line.Glyphs.insert(line.Glyphs.end(), w.begin(), w.end());
        line.Width += wordWidth;
    }
    // Done even for a paragraph without glyphs, so that an empty line of the text keeps its place
    // in the layout.
    lines.push_back(std::move(line));
}

// ---------------------------------------------------------------------------------------
// TPDFTextFormFieldAppearanceBuilder

TPDFFormXObjectPtr TPDFTextFormFieldAppearanceBuilder::Build(TPDFWidgetAnnotation& widget, TPDFInteractiveForm* form,
                                                             TPDFFormXObject* existing)
{
    auto* repository = dynamic_cast<TPDFDocumentRepository*>(widget.GetRepository());
    if (!repository)
        return nullptr;

    // The field's entries, inherited through its parents, then the form's.
    std::string defaultAppearance;
    if (TPDFBasePtr da = widget.GetInheritedValue("DA"); da && da->GetObjectType() == otString)
        defaultAppearance = static_cast<TPDFString*>(da.Get())->FValue;
    else if (form)
        defaultAppearance = form->FDefaultAppearance;
    const TPDFInteractiveFormFieldTextState state = TPDFInteractiveFormFieldTextState::Parse(defaultAppearance);
    int32_t quadding = form ? form->FQuadding : 0;
    if (TPDFBasePtr q = widget.GetInheritedValue("Q"); IsNumber(q.Get()))
        quadding = std::clamp(int32_t(q->GetDoubleValue()), 0, 2);
    std::string value = TextOf(widget.GetInheritedValue("V"));
    int32_t maxLength = 0;
    if (TPDFBasePtr maxLen = widget.GetInheritedValue("MaxLen"); IsNumber(maxLen.Get()))
        maxLength = int32_t(std::clamp(maxLen->GetDoubleValue(), 0.0, 10000.0));
    const int32_t flags = widget.GetFieldFlags();
    if (flags & ffPassword) {
        // A password is never shown; each character stands as an asterisk.
        value = std::string(PDFDecodeUTF8(value).size(), '*');
    }

    // The box and matrix: the existing form's, else the rectangle turned by MK's rotation.
    const TRectF& rect = widget.GetRect();
    const double w = double(rect.Right) - rect.Left;
    const double h = double(rect.Top) - rect.Bottom;
    TRectF box;
    TPDFTransformationMatrix matrix;
    if (existing && existing->GetHasBBox()) {
        box = existing->GetBBox();
        matrix = existing->GetMatrix();
    } else {
        const int32_t rotation = widget.FAppearanceCharacteristics.FRotation;
        // Turned a quarter, the text runs along the rectangle's height.
        const bool turned = rotation == 90 || rotation == 270;
        box = TRectF{0, float(turned ? w : h), float(turned ? h : w), 0};
        switch (rotation) {
        case 90:
            matrix = TPDFTransformationMatrix(0, 1, -1, 0, w, 0);
            break;
        case 180:
            matrix = TPDFTransformationMatrix(-1, 0, 0, -1, w, h);
            break;
        case 270:
            matrix = TPDFTransformationMatrix(0, -1, 1, 0, 0, h);
            break;
        default:
            break;
        }
    }

    // The resources: the form's DR, with a standard font added when DA names none usable.
    TPDFReaderDictionary* dr = form ? form->FResources.Get() : nullptr;
    auto resources = MakePDF<TPDFReaderDictionary>(repository);
    auto fonts = MakePDF<TPDFReaderDictionary>(repository);
    if (dr) {
        for (const auto& [key, entry] : dr->GetObjects())
            if (key != "Font")
                resources->Add(key, entry);
        if (TPDFDictionary* drFonts = dr->GetDictionary("Font"))
            for (const auto& [key, entry] : drFonts->GetObjects())
                fonts->Add(key, entry);
    }
    std::string fontName = state.FFontName;
    if (!IsSimpleFontDictionary(fonts.Get(), fontName)) {
        fontName = std::string(FallbackFontName);
        fonts->Add(fontName, MakeFallbackFont(repository));
    }
    // Filled once the value is laid out, with the characters the field's font cannot show.
    auto fallbackDictionary = MakePDF<TPDFReaderDictionary>(repository);
    fonts->Add(TPDFFieldFallbackFont::ResourceName, fallbackDictionary);
    resources->Add("Font", fonts);

    TPDFFormXObjectPtr result = PDFCreateGeneratedForm(repository, box, matrix, resources.Get(), {}, widget.FNumber);
    TPDFResourcesPtr formResources = result->GetResources();
    auto font = formResources ? PDFCast<TPDFCustomFont>(formResources->GetFont(fontName)) : nullptr;
    TPDFFieldFallbackFont fallback;
    TPDFFieldFont fieldFont(font.Get(), &fallback);
    if (!fieldFont.IsUsable())
        return nullptr;

    const double boxWidth = double(box.Right) - box.Left;
    const double boxHeight = std::fabs(double(box.Top) - box.Bottom);
    // The content rectangle: inset by the border width on the left and lower sides.
    const double b = widget.GetBorderWidth();
    const double contentLeft = box.Left + b;
    const double contentBottom = box.Bottom + b;
    const double contentWidth = boxWidth - b > b ? boxWidth - b : b + 1;
    const double contentHeight = boxHeight - b > b ? boxHeight - b : b + 1;
    const double contentTop = contentBottom + contentHeight;

    TPDFCommandConstructor c;
    c.SaveState();
    const TPDFAppearanceCharacteristics& mk = widget.FAppearanceCharacteristics;
    if (mk.FBackgroundColor && c.SetColor(*mk.FBackgroundColor, false)) {
        c.Rectangle(box);
        c.Operator("f");
    }
    if (mk.FBorderColor && b > 0 && c.SetColor(*mk.FBorderColor, true)) {
        c.SetLineWidth(b);
        const std::optional<TPDFAnnotationBorderStyle>& style = widget.FBorderStyle;
        if (style && style->FLineStyle == alsDashed)
            c.SetDash(style->FDashPattern, 0);
        else if (!style && widget.FBorder.FLineStyle == alsDashed)
            c.SetDash(widget.FBorder.FDashPattern, 0);
        if (style && style->FStyleName == "U") {
            c.MoveTo(box.Left, box.Bottom + b / 2);
            c.LineTo(box.Right, box.Bottom + b / 2);
        } else {
            c.Rectangle(TRectF{float(box.Left + b / 2), float(box.Top - b / 2), float(box.Right - b / 2),
                               float(box.Bottom + b / 2)});
        }
        c.Operator("S");
    }
    c.RestoreState();
    c.Name("Tx").Operator("BMC");
    c.SaveState();
    // The text is clipped to the field's box, not to the box within the border: a value set
    // in a size close to the field's height would lose the foot of its letters to the border's
    // width.
    c.Rectangle(box);
    c.Operator("W").Operator("n");

    const double ascent = fieldFont.GetAscent();
    const double descent = -fieldFont.GetDescent();
    const bool multiline = (flags & ffMultiline) != 0;
    double size = state.FFontSize;
    if (size <= 0) {
        // Automatic size: the line fills the height, then shrinks to fit the width.
        if (multiline) {
            size = AutomaticMultilineSize;
        } else {
            size = contentHeight / ((ascent + descent) * 1.15);
            TPDFLineFormatter probe(fieldFont, size, state);
            const std::vector<TPDFFieldLine> lines = probe.Format(value, contentWidth, false);
            if (!lines.empty() && lines[0].Width > contentWidth - 4 && lines[0].Width > 0)
                size *= std::max(contentWidth - 4, 1.0) / lines[0].Width;
        }
        size = std::clamp(size, 1.0, 1000.0);
    }
    const double a = ascent * size;
    const double d = descent * size;

    if (!value.empty()) {
        TPDFLineFormatter formatter(fieldFont, size, state);
        auto writeFontState = [&] {
            c.Name(fontName).Number(size).Operator("Tf");
            if (state.FCharacterSpacing != 0)
                c.Number(state.FCharacterSpacing).Operator("Tc");
            if (state.FWordSpacing != 0)
                c.Number(state.FWordSpacing).Operator("Tw");
            if (state.FHorizontalScaling != 100)
                c.Number(state.FHorizontalScaling).Operator("Tz");
        };
        if ((flags & ffComb) && maxLength > 0 && !multiline) {
            const double lineSpacing = a + d;
            std::vector<TPDFFieldLine> lines = formatter.Format(value, contentWidth, false);
            std::vector<TPDFFieldGlyph> glyphs = lines.empty() ? std::vector<TPDFFieldGlyph>() : lines[0].Glyphs;
            const int32_t n = std::min<int32_t>(int32_t(glyphs.size()), maxLength);
            const double step = boxWidth / maxLength;
            c.Operator("BT");
            c.Raw(state.FCommandsAsBytes);
            writeFontState();
            double x = 0;
            if (n > 0)
                x = (step - glyphs[0].Width * size) / 2;
            if (quadding == tjCentered)
                x += step * (maxLength / 2 - n / 2);
            else if (quadding == tjRightJustified)
                x += step * (maxLength - n);
            const double y = (contentHeight - lineSpacing) / 2 + contentBottom + d;
            for (int32_t i = 0; i < n; ++i) {
                if (i == 0)
                    c.Number(x).Number(y).Operator("Td");
                else
                    c.Number((glyphs[size_t(i - 1)].Width - glyphs[size_t(i)].Width) * size / 2 + step).Number(0).Operator("Td");
                PDFWriteFieldGlyphs(c, {glyphs[size_t(i)]}, fontName, size);
            }
            c.Operator("ET");
        } else {
            double lineSpacing = (ascent + descent) * size;
            if (multiline && fieldFont.GetBBoxHeight() * size < contentHeight)
                lineSpacing = fieldFont.GetBBoxHeight() * size;
            std::vector<TPDFFieldLine> lines = formatter.Format(value, contentWidth, multiline);
            if (!multiline && lines.size() > 1)
                lines.resize(1);
            c.Raw(state.FCommandsAsBytes);
            c.Operator("BT");
            writeFontState();
            double previousX = 0, previousY = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                const TPDFFieldLine& line = lines[i];
                double x = contentLeft;
                if (quadding == tjCentered)
                    x = contentLeft + contentWidth / 2 - line.Width / 2;
                else if (quadding == tjRightJustified)
                    x = contentLeft + contentWidth - line.Width;
                double y;
                if (i == 0)
                    y = multiline ? contentTop - a : contentTop - (contentHeight - (a + d)) / 2 - a;
                else
                    y = previousY - lineSpacing;
                // Lines wholly below the field show nothing.
                if (y + a < contentBottom)
                    break;
                c.Number(x - previousX).Number(y - previousY).Operator("Td");
                previousX = x;
                previousY = y;
                PDFWriteFieldGlyphs(c, line.Glyphs, fontName, size);
            }
            c.Operator("ET");
        }
    }
    c.RestoreState();
    c.Operator("EMC");
    fallback.Fill(*fallbackDictionary);
    result->FStream = MakePDF<TPDFStream>(result->FDictionary.Get(), c.GetCommands());
    return result;
}

} // namespace quillan
