/*
 * Records the calls that content commands make on an interpreter, one line of text per call, with
 * operands as they arrive and no geometry applied. RecordContent is the short way through:
 * ParseContent builds a command list, Record runs it on a fresh TCommandRecorder, and the joined
 * Log comes back as text. No graphics state is kept, so a line depends on its call alone. The
 * helpers that format numbers, points, bytes and colours are static and shared by the overrides.
 */
#pragma once

#include "pdf/base/PDFColor.h"
#include "pdf/content/colorspaces/PDFColorSpace.h"
#include "pdf/content/commands/PDFCommand.h"
#include "pdf/content/commands/PDFCommandStreamParser.h"
#include "pdf/content/images/PDFDocumentImage.h"
#include "support/PDFCallLog.h"

#include <sstream>
#include <string>
#include <vector>

namespace quillan::test {

// An interpreter that writes every call it receives as a line of text, so that tests can
// compare what content does with what it should do. Nested groups are shown as
// Group[...] around the calls of their commands.
class TCommandRecorder : public IPDFCommandInterpreter, public TCallLog {
public:
    // The resources the last PaintXObject was given.
    TPDFResources* PaintResources = nullptr;

    // Appends to whatever the log already holds; ExecuteCommand relies on this after emptying it.
    void Run(const TPDFCommandList& commands)
    {
        for (const TPDFCommandPtr& command : commands)
            command->Execute(*this);
    }

    static std::string Number(double value)
    {
        // A default stream writes up to six significant digits and no trailing zeros: 0.50 gives
        // 0.5, and 1234567 gives 1.23457e+06.
        std::ostringstream stream;
        stream << value;
        return stream.str();
    }
    static std::string Point(TPointF point) { return Number(point.X) + " " + Number(point.Y); }
    static std::string Bytes(std::string_view bytes)
    {
        std::string text;
        for (char ch : bytes) {
            // Where char is signed, bytes from 0x80 up are negative; without the cast the shift
            // below would give a negative index into Hex.
            auto byte = static_cast<uint8_t>(ch);
            if (byte >= 32 && byte < 127) {
                text += ch;
            } else {
                static constexpr char Hex[] = "0123456789ABCDEF";
                // The high half of the byte comes first: 0x8A gives Hex[8] and Hex[10], written as
                // \x8A.
                text += "\\x";
                text += Hex[byte >> 4];
                text += Hex[byte & 15];
            }
        }
        return text;
    }
    // Lets decoded byte arrays share the formatting above. The view is valid just for this call,
    // which returns a string of its own.
    static std::string Bytes(const TPDFBytes& bytes)
    {
        return Bytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    static std::string Rule(bool nonzero) { return nonzero ? "nz" : "eo"; }
    // Null is a legal input and reads as "none". Components are separated by blanks, so 0.5 and 1
    // give "0.5 1"; a pattern without components gives " +pattern" with its leading blank.
    static std::string Color(const TPDFColor* color)
    {
        if (!color)
            return "none";
        std::string text;
        for (double component : color->FComponents)
            text += (text.empty() ? "" : " ") + Number(component);
        if (color->FPattern)
            text += " +pattern";
        return text;
    }
    static std::string Space(const TPDFCustomColorSpace* space) { return space ? space->GetTypeName() : "none"; }

    void ExecuteCommand(const TPDFCommandList& commands) override
    {
        // Sets the caller's lines aside so that Log collects just this group. The text must be
        // taken before the second swap, which brings the caller's lines back and leaves the
        // group's own in outer. As outer is local to the call, groups nest: a fill inside two
        // groups reads Group[Group[Fill(nz)]].
        std::vector<std::string> outer;
        outer.swap(Log);
        Run(commands);
        std::string inner = Text();
        outer.swap(Log);
        Log.push_back("Group[" + inner + "]");
    }
    void UnknownCommand(std::string_view name) override { Log.push_back("Unknown(" + std::string(name) + ")"); }
    // Marked content shows as the Group[...] of its commands.
    void BeginMarkedContent(std::string_view, TPDFDictionary*) override {}
    void EndMarkedContent() override {}
    // Reports content as visible, so commands that ask are not told to skip their drawing.
    bool GetIsContentHidden() const override { return false; }

    // The recorder tracks no current point, so it cannot supply the first control point here. Two
    // points instead of three in the line tell the overloads apart.
    void AppendPathBezierSegment(TPointF p2, TPointF p3) override { Log.push_back("Curve(" + Point(p2) + ", " + Point(p3) + ")"); }
    void AppendPathBezierSegment(TPointF p1, TPointF p2, TPointF p3) override
    {
        Log.push_back("Curve(" + Point(p1) + ", " + Point(p2) + ", " + Point(p3) + ")");
    }
    void AppendPathLineSegment(TPointF point) override { Log.push_back("Line(" + Point(point) + ")"); }
    void AppendRectangle(float x, float y, float width, float height) override
    {
        Log.push_back("Rect(" + Number(x) + " " + Number(y) + " " + Number(width) + " " + Number(height) + ")");
    }
    void BeginPath(TPointF point) override { Log.push_back("Move(" + Point(point) + ")"); }
    void ClosePath() override { Log.push_back("Close"); }
    void Clip(bool nonzero) override { Log.push_back("Clip(" + Rule(nonzero) + ")"); }
    void FillPaths(bool nonzero) override { Log.push_back("Fill(" + Rule(nonzero) + ")"); }
    void StrokePaths() override { Log.push_back("Stroke"); }
    void TransformPaths() override { Log.push_back("Transform"); }
    void RecreatePaths() override { Log.push_back("Recreate"); }

    void PaintXObject(TPDFObject* xobject, TPDFResources* resources) override
    {
        // Stored ahead of the image test so that both branches set it. The pointer is borrowed and
        // is usable just as long as the caller's resources live.
        PaintResources = resources;
        // The cast gives null for a null object as well, which then falls through to
        // "Paint(none)".
        if (auto* image = dynamic_cast<TPDFDocumentImage*>(xobject)) {
            std::string filters;
            for (const TPDFStreamFilterPtr& filter : image->GetFilters())
                filters += (filters.empty() ? "" : ",") + std::string(filter->GetName());
            // An 8-bit masked image of 2 by 1 pixels with no colour space, no filters and the data
            // AB reads "Image(2x1 bpc8 mask none [] 'AB')".
            Log.push_back("Image(" + std::to_string(image->FWidth) + "x" + std::to_string(image->FHeight) + " bpc" +
                          std::to_string(image->FBitsPerComponent) + (image->FHasMask ? " mask" : "") + " " +
                          Space(image->GetColorSpace()) + " [" + filters + "] '" + Bytes(image->GetData()) + "')");
            // Keeps an image from being logged a second time as a plain Paint line.
            return;
        }
        Log.push_back("Paint(" + (xobject ? xobject->GetTypeName() : std::string("none")) + ")");
    }
    // Needs a real object: unlike PaintXObject, this has no text for null.
    void DrawShading(TPDFObject* shading) override { Log.push_back("Shading(" + shading->GetTypeName() + ")"); }

    void SetColorForNonStrokingOperations(TPDFColor* color) override { Log.push_back("FillColor(" + Color(color) + ")"); }
    void SetColorForStrokingOperations(TPDFColor* color) override { Log.push_back("StrokeColor(" + Color(color) + ")"); }
    void SetColorSpaceForNonStrokingOperations(TPDFCustomColorSpace* space) override { Log.push_back("FillSpace(" + Space(space) + ")"); }
    void SetColorSpaceForStrokingOperations(TPDFCustomColorSpace* space) override { Log.push_back("StrokeSpace(" + Space(space) + ")"); }

    void SetFlatnessTolerance(double value) override { Log.push_back("Flatness(" + Number(value) + ")"); }
    // Written as the enumerator's number. This relies on the enum converting to an integer
    // implicitly, as do the join, rendering mode and intent lines.
    void SetLineCapStyle(TPDFLineCapStyle style) override { Log.push_back("Cap(" + std::to_string(style) + ")"); }
    void SetLineJoinStyle(TPDFLineJoinStyle style) override { Log.push_back("Join(" + std::to_string(style) + ")"); }
    // The brackets stay even when there are no dashes: lengths 3 and 1 with phase 0 give "Dash([3
    // 1] 0)", a solid line gives "Dash([] 0)".
    void SetLineStyle(TPDFLineStyle* style) override
    {
        std::string pattern;
        for (double length : style->FPattern)
            pattern += (pattern.empty() ? "" : " ") + Number(length);
        Log.push_back("Dash([" + pattern + "] " + Number(style->FPhase) + ")");
    }
    void SetLineWidth(double value) override { Log.push_back("Width(" + Number(value) + ")"); }
    void SetMiterLimit(double value) override { Log.push_back("Miter(" + Number(value) + ")"); }

    void BeginText() override { Log.push_back("BT"); }
    void EndText() override { Log.push_back("ET"); }
    void SetCharacterSpacing(double value) override { Log.push_back("Tc(" + Number(value) + ")"); }
    // A missing font is recorded as "none", so tests can see that the call was still made. The
    // resources do not show in the line.
    void SetTextFont(TPDFObject* font, double size, TPDFResources* /*resources*/) override
    {
        Log.push_back("Font(" + (font ? font->GetTypeName() : std::string("none")) + " " + Number(size) + ")");
    }
    void SetTextLeading(double value) override { Log.push_back("TL(" + Number(value) + ")"); }
    void SetTextHorizontalScaling(double value) override { Log.push_back("Tz(" + Number(value) + ")"); }
    // Shares its name with the overload for a full matrix; the prefixes Td and Tm show which of
    // the two was called.
    void SetTextMatrix(TPointF offset) override { Log.push_back("Td(" + Point(offset) + ")"); }
    void SetTextMatrix(const TPDFTransformationMatrix& m) override
    {
        Log.push_back("Tm(" + Number(m.a) + " " + Number(m.b) + " " + Number(m.c) + " " + Number(m.d) + " " +
                      Number(m.e) + " " + Number(m.f) + ")");
    }
    void SetTextRenderingMode(TPDFTextRenderingMode mode) override { Log.push_back("Tr(" + std::to_string(mode) + ")"); }
    void SetTextRise(double value) override { Log.push_back("Ts(" + Number(value) + ")"); }
    void SetWordSpacing(double value) override { Log.push_back("Tw(" + Number(value) + ")"); }
    void DrawString(const TPDFBytes& bytes) override { Log.push_back("Show(" + Bytes(bytes) + ")"); }
    // The bytes come as one run with the offsets after the bar, as received: AB with 0 and 120
    // gives "ShowTJ(AB | 0 120)".
    void DrawString(const TPDFBytes& bytes, const std::vector<double>& offsets) override
    {
        std::string numbers;
        for (double offset : offsets)
            numbers += (numbers.empty() ? "" : " ") + Number(offset);
        Log.push_back("ShowTJ(" + Bytes(bytes) + " | " + numbers + ")");
    }
    void MoveToNextLine() override { Log.push_back("T*"); }

    void ApplyGraphicsStateParameters(TPDFObject* parameters) override { Log.push_back("gs(" + parameters->GetTypeName() + ")"); }
    void ModifyTransformationMatrix(const TPDFTransformationMatrix& m) override
    {
        Log.push_back("cm(" + Number(m.a) + " " + Number(m.b) + " " + Number(m.c) + " " + Number(m.d) + " " +
                      Number(m.e) + " " + Number(m.f) + ")");
    }
    // Saves and restores are just noted, so an unbalanced pair shows up as lines and has no other
    // effect here.
    void SaveState() override { Log.push_back("q"); }
    void RestoreState() override { Log.push_back("Q"); }
    void SetRenderingIntent(TPDFRenderingIntent intent) override { Log.push_back("Intent(" + std::to_string(intent) + ")"); }
};

// The commands of the content, parsed without a repository.
inline TPDFCommandListPtr ParseContent(std::string_view content, TPDFResources* resources = nullptr)
{
    // The parser fills a list that already exists, and the caller receives shared access to it
    // through the returned pointer.
    auto commands = MakePDF<TPDFCommandList>();
    TPDFCommandStreamParser::Parse(nullptr, content, resources, *commands);
    return commands;
}

// What executing the commands does, as text.
inline std::string Record(const TPDFCommandList& commands)
{
    // A new recorder per call keeps earlier lines out of the result. It is gone afterwards, so a
    // test that needs PaintResources has to run a recorder of its own.
    TCommandRecorder recorder;
    recorder.Run(commands);
    return recorder.Text();
}

inline std::string RecordContent(std::string_view content, TPDFResources* resources = nullptr)
{
    // The temporary list pointer lives until the end of the full expression, so the commands exist
    // while Record runs them.
    return Record(*ParseContent(content, resources));
}

} // namespace quillan::test
