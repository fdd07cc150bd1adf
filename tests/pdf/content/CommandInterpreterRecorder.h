/*
 * Turns the drawing calls that reach an interpreter into lines of text in the inherited Log. Path
 * points go through the current transformation matrix and then into device pixels, so the lines
 * show where things land instead of the operands. Groups and the end of the export are noted and
 * then handed on to the base class, which does the real work.
 */
#pragma once

#include "pdf/content/interpreter/PDFCustomCommandInterpreter.h"
#include "pdf/content/images/PDFDocumentImage.h"
#include "pdf/document/PDFPage.h"
#include "support/PDFCallLog.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace quillan::test {

// An interpreter that writes down what it is asked to draw, every point already in device
// pixels, so that tests can compare geometry as text.
class TRecordingInterpreter : public TPDFCustomCommandInterpreter, public TCallLog {
public:
    int AfterExportCalls = 0;

    static std::string Number(double value)
    {
        // Two decimals are plenty for page geometry; -0 reads as 0.
        double rounded = std::round(value * 100) / 100;
        // Minus zero equals zero, so this assignment drops its sign: -0.001 rounds to -0 and would
        // otherwise print as "-0".
        if (rounded == 0)
            rounded = 0;
        char buffer[32];
        // %g keeps six significant digits, so large values lose decimals: 12345.67 prints as
        // 12345.7.
        std::snprintf(buffer, sizeof buffer, "%g", rounded);
        return buffer;
    }

    std::string Point(TPointF point) const
    {
        TPointF device = ToDevicePoint(GetTransformMatrix().TransformPoint(point));
        return Number(device.X) + " " + Number(device.Y);
    }

    void BeginPath(TPointF point) override { Log.push_back("m " + Point(point)); }
    void AppendPathLineSegment(TPointF point) override { Log.push_back("l " + Point(point)); }
    void AppendPathBezierSegment(TPointF p1, TPointF p2, TPointF p3) override
    {
        Log.push_back("c " + Point(p1) + " " + Point(p2) + " " + Point(p3));
    }
    void AppendRectangle(float x, float y, float width, float height) override
    {
        // Writes two opposite corners after the transformation, so a flip or rotation shows in
        // their order and position instead of as a width and height.
        Log.push_back("re " + Point({x, y}) + " " + Point({x + width, y + height}));
    }
    void FillPaths(bool /*nonzero*/) override { Log.push_back("fill"); }
    void StrokePaths() override { Log.push_back("stroke"); }
    void DrawImage(TPDFDocumentImage* /*image*/) override { Log.push_back("image"); }
    void DrawTransparencyGroup(TPDFGroupForm* form, TPDFResources* resources) override
    {
        // Logged before the base class runs, so that lines from the group's own content follow
        // this one.
        Log.push_back("group");
        TPDFCustomCommandInterpreter::DrawTransparencyGroup(form, resources);
    }

protected:
    void ClipPaths(bool nonzero) override { Log.push_back(nonzero ? "clip" : "clip evenodd"); }
    void AfterExport() override
    {
        ++AfterExportCalls;
        TPDFCustomCommandInterpreter::AfterExport();
    }
    void DrawString(TPointF location, const TPDFStringData& data, const std::vector<double>& positions) override
    {
        // The location skips the transformation matrix that Point applies and is converted to
        // device pixels alone. Two glyphs 5 and 6 at 0 and 7.5 read "text 10 20 [5 6] @ 0 7.5" for
        // a device point of (10, 20).
        TPointF device = ToDevicePoint(location);
        std::string line = "text " + Number(device.X) + " " + Number(device.Y) + " [";
        for (size_t i = 0; i < data.Glyphs.size(); ++i)
            line += (i ? " " : "") + std::to_string(data.Glyphs[i]);
        line += "] @";
        for (double position : positions)
            line += " " + Number(position);
        Log.push_back(line);
    }
};

} // namespace quillan::test
