/*
 * Turns the entries of one markup annotation into a form XObject that draws it. Build chooses a
 * branch by the annotation's subtype, and the helpers append PDF operators to the one command
 * constructor it passes to them. Those commands rely on a resource dictionary made beside them,
 * which holds the opacity state and, for free text, the fonts. Most kinds write their commands
 * first and wrap them in a form at the end. Free text creates its form first, because the font
 * that measures the text is fetched from that form's resources, and sets the stream afterwards.
 */
#include "PDFMarkupAppearanceBuilder.h"

#include "PDFAppearanceForm.h"
#include "PDFCommandConstructor.h"
#include "PDFFieldFallbackFont.h"
#include "PDFFieldFont.h"
#include "PDFFieldTextState.h"
#include "PDFTextFieldAppearanceBuilder.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/document/PDFInteractiveForm.h"
#include "pdf/document/PDFResources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace quillan {

namespace {

// Each name is both a key in the resource dictionaries and an operand of gs or Tf in the commands.
// The two must match, or the operator finds no resource.
constexpr std::string_view StateName = "QuillanGS";
constexpr std::string_view FontName = "QuillanF";

struct TPoint {
    double X = 0;
    double Y = 0;
};

TPDFBasePtr Number(double value)
{
    return TPDFBasePtr(new TPDFNumericObject(value));
}

TPDFBasePtr Name(std::string_view value)
{
    return TPDFBasePtr(new TPDFName(std::string(value)));
}

// The quadrilaterals of QuadPoints (four corners each, in the order viewers use: the two
// upper corners, then the two lower ones); the rectangle when there are none.
std::vector<std::array<TPoint, 4>> Quadrilaterals(const TPDFMarkupAnnotation& annotation)
{
    std::vector<std::array<TPoint, 4>> quads;
    const std::vector<double>& q = annotation.FQuadPoints;
    // An incomplete group at the end is ignored: 10 numbers give one quadrilateral, and 7 give
    // none, so the rectangle is used. The result thus has at least one element.
    for (size_t i = 0; i + 8 <= q.size(); i += 8)
        quads.push_back({TPoint{q[i], q[i + 1]}, TPoint{q[i + 2], q[i + 3]}, TPoint{q[i + 4], q[i + 5]},
                         TPoint{q[i + 6], q[i + 7]}});
    if (quads.empty()) {
        const TRectF& r = annotation.GetRect();
        quads.push_back({TPoint{r.Left, r.Top}, TPoint{r.Right, r.Top}, TPoint{r.Left, r.Bottom}, TPoint{r.Right, r.Bottom}});
    }
    return quads;
}

double Distance(TPoint a, TPoint b)
{
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

// t = 0 gives a and t = 1 gives b; t is not clamped. Build passes the lower corner first, so t is
// there the fraction of the height above the lower edge.
TPoint Lerp(TPoint a, TPoint b, double t)
{
    return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
}

// One line ending at tip, pointing away from from.
void LineEnding(TPDFCommandConstructor& c, const std::string& name, TPoint tip, TPoint from, double width, bool fill)
{
    const double length = Distance(tip, from);
    // Coinciding points give no direction and would divide by zero below, so such an ending is
    // skipped.
    if (name.empty() || name == "None" || length <= 0)
        return;
    const double ux = (tip.X - from.X) / length, uy = (tip.Y - from.Y) / length;
    const double size = std::max(3.0, width * 3);
    // Maps a position relative to the tip into page space: along runs in the line's direction, so
    // negative values lie back over the line, and across runs to its left. With a width of 1 the
    // size is 3; for a line from (0, 50) to (100, 50), at(-6, 3) is (94, 53), one barb of an
    // arrow.
    auto at = [&](double along, double across) {
        return TPoint{tip.X + ux * along - uy * across, tip.Y + uy * along + ux * across};
    };
    const char* paint = fill ? "B" : "S";
    // A closed figure through the corners, painted as the ending's fill says.
    auto figure = [&](std::initializer_list<TPoint> corners) {
        bool first = true;
        for (TPoint corner : corners) {
            if (first)
                c.MoveTo(corner.X, corner.Y);
            else
                c.LineTo(corner.X, corner.Y);
            first = false;
        }
        c.Operator("h");
        c.Operator(paint);
    };
    // Names that match no branch draw nothing. Each branch that draws paints its own path, so the
    // caller must have painted the line before.
    if (name == "OpenArrow") {
        TPoint p1 = at(-size * 2, size), p2 = at(-size * 2, -size);
        c.MoveTo(p1.X, p1.Y);
        c.LineTo(tip.X, tip.Y);
        c.LineTo(p2.X, p2.Y);
        c.Operator("S");
    } else if (name == "ClosedArrow") {
        figure({at(-size * 2, size), tip, at(-size * 2, -size)});
    } else if (name == "Square") {
        figure({at(-size, -size), at(size, -size), at(size, size), at(-size, size)});
    } else if (name == "Circle") {
        c.Ellipse(TRectF{float(tip.X - size), float(tip.Y + size), float(tip.X + size), float(tip.Y - size)});
        c.Operator(paint);
    } else if (name == "Diamond") {
        figure({at(-size, 0), at(0, -size), at(size, 0), at(0, size)});
    } else if (name == "Butt") {
        TPoint p = at(0, size), q = at(0, -size);
        c.MoveTo(p.X, p.Y);
        c.LineTo(q.X, q.Y);
        c.Operator("S");
    }
}

// A path through the points of a flat x, y list.
bool PolyPath(TPDFCommandConstructor& c, const std::vector<double>& points, bool close)
{
    // Fewer than two points make no path. Nothing has been written then, so the caller can give up
    // or go on to the next path.
    if (points.size() < 4)
        return false;
    c.MoveTo(points[0], points[1]);
    // The bound i + 1 leaves out an odd number at the end of the list.
    for (size_t i = 2; i + 1 < points.size(); i += 2)
        c.LineTo(points[i], points[i + 1]);
    if (close)
        c.Operator("h");
    return true;
}

// The text of a free-text note, laid out in the rectangle with its DA.
bool FreeText(TPDFCommandConstructor& c, TPDFMarkupAnnotation& annotation, TPDFCustomFont* font, const TRectF& box,
              const TPDFInteractiveFormFieldTextState& state, TPDFFieldFallbackFont& fallback)
{
    TPDFFieldFont fieldFont(font, &fallback);
    // Returns before any command is written, so a note without text or without a usable font still
    // keeps the border that Build has drawn.
    if (!fieldFont.IsUsable() || annotation.FContents.empty())
        return false;
    // A size of zero in DA asks for an automatic size; here it becomes 12.
    const double size = state.FFontSize > 0 ? state.FFontSize : 12;
    const double padding = 2 + (annotation.FBorderStyle ? annotation.FBorderStyle->FWidth : 0);
    const double left = box.Left + padding, right = box.Right - padding, top = box.Top - padding;
    TPDFLineFormatter formatter(fieldFont, size, state);
    // The padding comes off both sides: a box 100 wide with a border of 1 has a padding of 3 and
    // wraps at 94. The lower limit of 1 keeps the wrapping width positive in very narrow boxes.
    std::vector<TPDFFieldLine> lines = formatter.Format(annotation.FContents, std::max(1.0, right - left), true);
    const double ascent = fieldFont.GetAscent() * size;
    const double lineSpacing = (fieldFont.GetAscent() - fieldFont.GetDescent()) * size;
    c.SaveState();
    // Clips the text to the whole box; n ends the path without painting it. The saved state keeps
    // the clip and the text colour from outlasting the text.
    c.Rectangle(box);
    c.Operator("W").Operator("n");
    // Without commands from DA the text is painted black, whatever fill colour was set before.
    if (state.FCommandsAsBytes.empty())
        c.Number(0).Operator("g");
    else
        c.Raw(state.FCommandsAsBytes);
    c.Operator("BT");
    c.Name(FontName).Number(size).Operator("Tf");
    // Td moves relative to the start of the current line, so differences are written. BT puts that
    // start at the origin, hence the zeros for the first line.
    double previousX = 0, previousY = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        double x = left;
        if (annotation.FQuadding == 1)
            x = (left + right) / 2 - lines[i].Width / 2;
        else if (annotation.FQuadding == 2)
            x = right - lines[i].Width;
        const double y = top - ascent - double(i) * lineSpacing;
        // Stops at the first line whose top is below the box; the lines after it lie lower still.
        // A line partly inside is written and cut by the clip.
        if (y + ascent < box.Bottom)
            break;
        c.Number(x - previousX).Number(y - previousY).Operator("Td");
        previousX = x;
        previousY = y;
        PDFWriteFieldGlyphs(c, lines[i].Glyphs, FontName, size);
    }
    c.Operator("ET");
    c.RestoreState();
    return true;
}

// A note icon: a folded sheet with three lines of writing, in the upper-left corner.
void NoteIcon(TPDFCommandConstructor& c, const TRectF& box, const std::vector<double>& color)
{
    // The icon is designed on a grid of 20 units and shrinks to fit a smaller box: one 10 wide and
    // 30 high gives a size of 10 and a scale s of 0.5.
    const double size = std::min({20.0, double(box.Right) - box.Left, double(box.Top) - box.Bottom});
    if (size <= 0)
        return;
    const double x = box.Left, y = box.Top - size, s = size / 20;
    if (!c.SetColor(color, false))
        c.Number(1).Number(0.82).Number(0).Operator("rg");
    c.Number(0).Operator("G");
    c.SetLineWidth(std::max(0.5, s));
    c.Rectangle(TRectF{float(x + s), float(y + 19 * s), float(x + 19 * s), float(y + s)});
    // The sheet is painted before the writing is begun, so its fill cannot cover the lines.
    c.Operator("B");
    for (int line = 0; line < 3; ++line) {
        c.MoveTo(x + 4 * s, y + (14 - 4 * line) * s);
        c.LineTo(x + 16 * s, y + (14 - 4 * line) * s);
    }
    c.Operator("S");
}

} // namespace

// Returns null when there is nothing to draw, for instance when a needed colour is absent, there
// are too few points or the border leaves no room. The form may be null; it is read just for the
// fonts of free text.
TPDFFormXObjectPtr TPDFMarkupAppearanceBuilder::Build(TPDFMarkupAnnotation& annotation, TPDFInteractiveForm* form)
{
    auto* repository = dynamic_cast<TPDFDocumentRepository*>(annotation.GetRepository());
    if (!repository)
        return nullptr;
    const std::string& kind = annotation.GetSubtype();
    const TRectF& box = annotation.GetRect();
    const std::vector<double> black = {0};
    const std::optional<std::vector<double>>& given = annotation.FColor;
    // C missing: black lines (yellow for highlights and notes); C empty: no colour at all.
    std::vector<double> color = given ? *given : (kind == "Highlight" ? std::vector<double>{1, 1, 0} : black);
    // A missing C has its default by now, so this is false just when C is present and empty.
    const bool hasColor = !color.empty();
    const std::vector<double> interior = annotation.FInteriorColor ? *annotation.FInteriorColor : std::vector<double>();
    const double width = annotation.GetBorderWidth();
    // Points into the annotation's own border style, so it owns nothing. It stays null for solid
    // lines and when there is no border style.
    const std::vector<double>* dash = nullptr;
    if (annotation.FBorderStyle && annotation.FBorderStyle->FLineStyle == alsDashed)
        dash = &annotation.FBorderStyle->FDashPattern;

    auto resources = MakePDF<TPDFReaderDictionary>(repository);
    auto graphicsState = MakePDF<TPDFReaderDictionary>(repository);
    // CA applies to strokes and ca to fills; both are set because a shape may use either or both.
    graphicsState->Add("CA", Number(annotation.FOpacity));
    graphicsState->Add("ca", Number(annotation.FOpacity));
    // Multiplying darkens what lies beneath instead of covering it, so text under a highlight
    // stays readable.
    if (kind == "Highlight")
        graphicsState->Add("BM", Name("Multiply"));
    auto states = MakePDF<TPDFReaderDictionary>(repository);
    states->Add(StateName, graphicsState);
    resources->Add("ExtGState", states);

    TPDFCommandConstructor c;
    c.Name(StateName).Operator("gs");
    bool drawn = true;
    auto stroke = [&](double lineWidth) {
        c.SetColor(color, true);
        c.SetLineWidth(lineWidth);
        if (dash)
            c.SetDash(*dash, 0);
    };

    if (kind == "Highlight" || kind == "Underline" || kind == "StrikeOut" || kind == "Squiggly") {
        if (!hasColor)
            return nullptr;
        // Shared by all quadrilaterals of the annotation. One wave takes at most 2000 steps, so
        // ten of the longest use it up. It is tested before the subtraction and may end below
        // zero.
        int waveBudget = 20000;
        for (const auto& q : Quadrilaterals(annotation)) {
            // q[0], q[1] the upper edge, q[2], q[3] the lower edge.
            const double height = (Distance(q[0], q[2]) + Distance(q[1], q[3])) / 2;
            if (kind == "Highlight") {
                c.SetColor(color, false);
                c.MoveTo(q[0].X, q[0].Y);
                c.LineTo(q[1].X, q[1].Y);
                // The lower corners are taken in reverse, q[3] before q[2], to go round the
                // outline. In stored order the sides would cross and fill a bow tie.
                c.LineTo(q[3].X, q[3].Y);
                c.LineTo(q[2].X, q[2].Y);
                c.Operator("h").Operator("f");
                continue;
            }
            const double lineWidth = std::max(0.5, height / 14);
            // Set anew for each quadrilateral because the width follows its height: a height of 28
            // gives 2, and heights under 7 give the minimum of 0.5.
            stroke(lineWidth);
            if (kind == "StrikeOut") {
                // With a height of 10 the line lies 4.2 above the lower edge. Interpolating at
                // both ends keeps it parallel to the text when the quadrilateral is rotated.
                TPoint a = Lerp(q[2], q[0], 0.42), b = Lerp(q[3], q[1], 0.42);
                c.MoveTo(a.X, a.Y);
                c.LineTo(b.X, b.Y);
            } else if (kind == "Underline") {
                TPoint a = Lerp(q[2], q[0], 0.07), b = Lerp(q[3], q[1], 0.07);
                c.MoveTo(a.X, a.Y);
                c.LineTo(b.X, b.Y);
            } else {
                // A wave along the lower edge.
                const TPoint a = Lerp(q[2], q[0], 0.02), b = Lerp(q[3], q[1], 0.02);
                // The direction from the lower to the upper edge, of length 1 for a rectangle, so
                // that the wave rises towards the text at any rotation. The small minimum prevents
                // a division by zero when the height is zero.
                const TPoint up = {(q[0].X - q[2].X) / std::max(height, 1e-6), (q[0].Y - q[2].Y) / std::max(height, 1e-6)};
                const double length = Distance(a, b);
                const double period = std::max(1.0, height / 6);
                // Waves beyond the budget are drawn straight: a file with thousands of long
                // quadrilaterals must not make a content stream of millions of segments.
                const int steps = waveBudget > 0 ? int(std::min(2000.0, std::ceil(length / period))) : 1;
                waveBudget -= steps;
                c.MoveTo(a.X, a.Y);
                for (int i = 1; i <= steps; ++i) {
                    TPoint p = Lerp(a, b, std::min(1.0, i * period / std::max(length, 1e-6)));
                    // Odd points are lifted by one period and even ones stay on the base line,
                    // which makes a zigzag. With a height of 12 and a length of 60 the period is
                    // 2: 30 steps, the first point 2 along and 2 up, the second 4 along and not
                    // lifted.
                    const double lift = (i % 2) ? period : 0;
                    c.LineTo(p.X + up.X * lift, p.Y + up.Y * lift);
                }
            }
            c.Operator("S");
        }
    } else if (kind == "Square" || kind == "Circle") {
        TRectF inner = box;
        const std::vector<double>& rd = annotation.FRectDifferences;
        // The differences are taken in the order left, top, right, bottom, and are ignored unless
        // there are exactly four.
        if (rd.size() == 4) {
            inner.Left += float(rd[0]);
            inner.Top -= float(rd[1]);
            inner.Right -= float(rd[2]);
            inner.Bottom += float(rd[3]);
        }
        // A stroke is centred on its path, so the path moves in by half the width to keep the ink
        // inside. With a left edge of 10 and a width of 4 the path runs at 12 and the ink from 10
        // to 14.
        const float half = float(width / 2);
        inner = TRectF{inner.Left + half, inner.Top - half, inner.Right - half, inner.Bottom + half};
        if (inner.Right <= inner.Left || inner.Top <= inner.Bottom)
            return nullptr;
        // Colours are set before the path is begun, since colour operators may not stand between a
        // path's construction and its painting.
        const bool fill = !interior.empty() && c.SetColor(interior, false);
        const bool line = hasColor && width > 0;
        if (!fill && !line)
            return nullptr;
        if (line)
            stroke(width);
        if (kind == "Square")
            c.Rectangle(inner);
        else
            c.Ellipse(inner);
        c.Operator(fill && line ? "B" : (fill ? "f" : "S"));
    } else if (kind == "Line" || kind == "PolyLine" || kind == "Polygon" || kind == "Ink") {
        if (!hasColor || width <= 0)
            return nullptr;
        stroke(width);
        // Round caps and joins. The caps are also what makes a single ink point visible, as a line
        // of no length shows nothing with butt caps.
        c.Number(1).Operator("J").Number(1).Operator("j");
        const bool fill = !interior.empty() && c.SetColor(interior, false);
        if (kind == "Ink") {
            for (const std::vector<double>& path : annotation.FInkList) {
                if (path.size() == 2) {
                    // A single point is a dot.
                    c.MoveTo(path[0], path[1]);
                    c.LineTo(path[0], path[1]);
                } else {
                    // The result is not needed: a path too short to draw adds nothing, and the
                    // others are still drawn. All paths are stroked together by the one S below,
                    // so crossing strokes do not darken each other when the opacity is below 1.
                    PolyPath(c, path, false);
                }
            }
            c.Operator("S");
        } else if (kind == "Polygon") {
            if (!PolyPath(c, annotation.FVertices, true))
                return nullptr;
            c.Operator(fill ? "B" : "S");
        } else {
            const std::vector<double>& points = kind == "Line" ? annotation.FLine : annotation.FVertices;
            if (!PolyPath(c, points, false))
                return nullptr;
            c.Operator("S");
            // PolyPath has made sure of at least four numbers, so n is 2 or more and the indices
            // below are valid. An odd last number is dropped here too: 7 numbers give n = 3, with
            // the last point at 4 and 5.
            const size_t n = points.size() / 2;
            const std::vector<std::string>& endings = annotation.FLineEndings;
            if (!endings.empty())
                LineEnding(c, endings[0], {points[0], points[1]}, {points[2], points[3]}, width, fill);
            if (endings.size() > 1)
                LineEnding(c, endings[1], {points[2 * n - 2], points[2 * n - 1]}, {points[2 * n - 4], points[2 * n - 3]},
                           width, fill);
        }
    } else if (kind == "Text") {
        // Reads C directly, because color is black here when C is missing.
        NoteIcon(c, box, given ? *given : std::vector<double>{1, 0.82, 0});
    } else if (kind == "FreeText") {
        const TPDFInteractiveFormFieldTextState state = TPDFInteractiveFormFieldTextState::Parse(annotation.FDefaultAppearance);
        // The note's own font when the form's resources have it, else a standard one.
        TPDFReaderDictionary* dr = form ? form->FResources.Get() : nullptr;
        TPDFBasePtr fontDictionary;
        if (dr && !state.FFontName.empty()) {
            if (TPDFDictionary* fonts = dr->GetDictionary("Font")) {
                TPDFBase* entry = fonts->GetObject(state.FFontName);
                const std::string subtype = entry && entry->GetObjectType() == otDictionary
                                                ? PDFGetNameValue(static_cast<TPDFDictionary*>(entry), "Subtype")
                                                : std::string();
                // Other subtypes, composite Type0 fonts among them, are replaced by Helvetica
                // below.
                if (subtype == "Type1" || subtype == "TrueType")
                    fontDictionary = entry;
            }
        }
        if (!fontDictionary) {
            auto font = MakePDF<TPDFReaderDictionary>(repository);
            font->Add("Type", Name("Font"));
            font->Add("Subtype", Name("Type1"));
            font->Add("BaseFont", Name("Helvetica"));
            font->Add("Encoding", Name("WinAnsiEncoding"));
            fontDictionary = font;
        }
        auto fonts = MakePDF<TPDFReaderDictionary>(repository);
        // Whichever font was chosen is stored under this one name, which the Tf operator in
        // FreeText and the lookup with GetFont both use.
        fonts->Add(FontName, fontDictionary);
        // Filled once the text is laid out, with the characters the note's font cannot show.
        auto fallbackDictionary = MakePDF<TPDFReaderDictionary>(repository);
        fonts->Add(TPDFFieldFallbackFont::ResourceName, fallbackDictionary);
        resources->Add("Font", fonts);
        // Drawn before the text and outside its clip. Like the squares, the border moves in by
        // half its width.
        if (annotation.FBorderStyle && annotation.FBorderStyle->FWidth > 0 && hasColor) {
            stroke(annotation.FBorderStyle->FWidth);
            const float half = float(annotation.FBorderStyle->FWidth / 2);
            c.Rectangle(TRectF{box.Left + half, box.Top - half, box.Right - half, box.Bottom + half});
            c.Operator("S");
        }
        // Created with an empty stream, which is replaced once the text has been laid out.
        TPDFFormXObjectPtr result = PDFCreateGeneratedForm(repository, box, {}, resources.Get(), {}, annotation.FNumber);
        TPDFResourcesPtr formResources = result->GetResources();
        auto font = formResources ? PDFCast<TPDFCustomFont>(formResources->GetFont(FontName)) : nullptr;
        TPDFFieldFallbackFont fallback;
        // The order matters: the layout must come before Fill, and the stream takes the commands
        // only after the text has been added to them.
        FreeText(c, annotation, font.Get(), box, state, fallback);
        fallback.Fill(*fallbackDictionary);
        result->FStream = MakePDF<TPDFStream>(result->FDictionary.Get(), c.GetCommands());
        return result;
    } else {
        drawn = false;
    }
    if (!drawn)
        return nullptr;
    // The box is in page space, so the commands use the annotation's coordinates without shifting
    // them.
    return PDFCreateGeneratedForm(repository, box, {}, resources.Get(), c.GetCommands(), annotation.FNumber);
}

} // namespace quillan
