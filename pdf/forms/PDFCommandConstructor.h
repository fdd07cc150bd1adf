#pragma once

#include "pdf/common/PDFGeometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillan {

// Writes content operators as content-stream text: operands separated by single spaces,
// numbers as reals, names with a leading slash, text as hexadecimal strings, one operator a
// line.
class TPDFCommandConstructor {
public:
    // Numbers are written with up to this many decimals.
    static constexpr int Decimals = 4;

    TPDFCommandConstructor& Number(double value);
    TPDFCommandConstructor& Name(std::string_view name);
    TPDFCommandConstructor& HexString(std::string_view bytes);
    // An operator after the operands written since the last one.
    TPDFCommandConstructor& Operator(std::string_view name);
    // Bytes copied as they stand (operators kept from a default appearance).
    TPDFCommandConstructor& Raw(std::string_view bytes);

    // Common sequences.
    void SaveState() { Operator("q"); }
    void RestoreState() { Operator("Q"); }
    void Rectangle(const TRectF& rect);
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    // A colour of 1 (grey), 3 (RGB) or 4 (CMYK) components for filling or stroking; other
    // counts set nothing and return false.
    bool SetColor(const std::vector<double>& components, bool stroking);
    void SetLineWidth(double width);
    void SetDash(const std::vector<double>& pattern, double phase);
    // An ellipse inscribed in the rectangle, as four Bezier curves.
    void Ellipse(const TRectF& rect);

    const std::string& GetCommands() const { return FStream; }

private:
    void Separate();
    std::string FStream;
    bool FLineStart = true;
};

} // namespace quillan
