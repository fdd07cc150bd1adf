/*
 * Builds content-stream text by appending to one string. Operands go in first and Operator closes
 * the line, with FLineStart telling Separate whether a space is due before the next token. The
 * path, colour and line helpers are put together from these basic calls, so callers must keep the
 * order of operands before operator.
 */
#include "PDFCommandConstructor.h"

#include <cmath>
#include <cstdio>

namespace quillan {

// Each token writer calls this first. It puts the space before a token rather than after it, so
// lines have no trailing space.
void TPDFCommandConstructor::Separate()
{
    if (!FLineStart)
        FStream += ' ';
    FLineStart = false;
}

TPDFCommandConstructor& TPDFCommandConstructor::Number(double value)
{
    Separate();
    // Content streams have no notation for infinity or NaN, so such values are written as 0.
    if (!std::isfinite(value))
        value = 0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", Decimals, value);
    std::string text = buffer;
    // Trailing zeros say nothing.
    if (text.find('.') != std::string::npos) {
        // 12.5000 becomes 12.5, and 3.0000 loses its zeros and then its point.
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    // Tested after trimming, since a small negative value such as -0.00001 is printed as -0.0000
    // and is "-0" only now.
    if (text == "-0")
        text = "0";
    FStream += text;
    return *this;
}

TPDFCommandConstructor& TPDFCommandConstructor::Name(std::string_view name)
{
    Separate();
    FStream += '/';
    static const char* hex = "0123456789ABCDEF";
    // "A B" is written as /A#20B. The number sign is escaped too, as it would otherwise start an
    // escape itself.
    for (unsigned char c : name) {
        // Delimiters, white space and bytes outside the printable range are escaped.
        if (c <= 32 || c >= 127 || std::string_view("()<>[]{}/%#").find(char(c)) != std::string_view::npos) {
            FStream += '#';
            FStream += hex[c >> 4];
            FStream += hex[c & 15];
        } else {
            FStream += char(c);
        }
    }
    return *this;
}

TPDFCommandConstructor& TPDFCommandConstructor::HexString(std::string_view bytes)
{
    Separate();
    static const char* hex = "0123456789ABCDEF";
    FStream += '<';
    for (unsigned char c : bytes) {
        FStream += hex[c >> 4];
        FStream += hex[c & 15];
    }
    FStream += '>';
    return *this;
}

TPDFCommandConstructor& TPDFCommandConstructor::Operator(std::string_view name)
{
    Separate();
    FStream += name;
    FStream += '\n';
    FLineStart = true;
    return *this;
}

TPDFCommandConstructor& TPDFCommandConstructor::Raw(std::string_view bytes)
{
    // Empty input must not leave a stray space or an empty line.
    if (bytes.empty())
        return *this;
    Separate();
    FStream += bytes;
    FStream += '\n';
    FLineStart = true;
    return *this;
}

void TPDFCommandConstructor::Rectangle(const TRectF& rect)
{
    // Corners become origin, width and height: Left 10, Bottom 20, Right 110, Top 50 gives "10 20
    // 100 30 re".
    Number(rect.Left).Number(rect.Bottom).Number(double(rect.Right) - rect.Left).Number(double(rect.Top) - rect.Bottom);
    Operator("re");
}

void TPDFCommandConstructor::MoveTo(double x, double y)
{
    Number(x).Number(y).Operator("m");
}

void TPDFCommandConstructor::LineTo(double x, double y)
{
    Number(x).Number(y).Operator("l");
}

void TPDFCommandConstructor::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    Number(x1).Number(y1).Number(x2).Number(y2).Number(x3).Number(y3).Operator("c");
}

bool TPDFCommandConstructor::SetColor(const std::vector<double>& components, bool stroking)
{
    static const char* grey[2] = {"g", "G"};
    static const char* rgb[2] = {"rg", "RG"};
    static const char* cmyk[2] = {"k", "K"};
    const char* op = nullptr;
    // The operator is chosen before any component is written, so an unsupported count returns
    // false with the stream untouched. The bool serves as index: 0 for filling, 1 for stroking.
    switch (components.size()) {
    case 1:
        op = grey[stroking];
        break;
    case 3:
        op = rgb[stroking];
        break;
    case 4:
        op = cmyk[stroking];
        break;
    default:
        return false;
    }
    for (double component : components)
        Number(component);
    Operator(op);
    return true;
}

void TPDFCommandConstructor::SetLineWidth(double width)
{
    Number(width).Operator("w");
}

void TPDFCommandConstructor::SetDash(const std::vector<double>& pattern, double phase)
{
    Separate();
    FStream += '[';
    // Pretends to be at a line start so that no space follows the bracket. Pattern {3, 2} with
    // phase 0 gives "[3 2] 0 d"; an empty pattern gives "[] 0 d", a solid line.
    FLineStart = true;
    for (double length : pattern)
        Number(length);
    FStream += ']';
    FLineStart = false;
    Number(phase).Operator("d");
}

void TPDFCommandConstructor::Ellipse(const TRectF& rect)
{
    // The usual four-arc approximation: control points at 0.5523 of each half axis.
    constexpr double k = 0.5522847498;
    const double cx = (double(rect.Left) + rect.Right) / 2, cy = (double(rect.Bottom) + rect.Top) / 2;
    const double rx = (double(rect.Right) - rect.Left) / 2, ry = (double(rect.Top) - rect.Bottom) / 2;
    // Starts at the middle of the right side and goes through top, left and bottom back to it. For
    // a box from (0, 0) to (200, 100) the start is (200, 50) and the first control point (200,
    // 77.6142). The path is closed but not painted; that is left to the caller.
    MoveTo(cx + rx, cy);
    CurveTo(cx + rx, cy + ry * k, cx + rx * k, cy + ry, cx, cy + ry);
    CurveTo(cx - rx * k, cy + ry, cx - rx, cy + ry * k, cx - rx, cy);
    CurveTo(cx - rx, cy - ry * k, cx - rx * k, cy - ry, cx, cy - ry);
    CurveTo(cx + rx * k, cy - ry, cx + rx, cy - ry * k, cx + rx, cy);
    Operator("h");
}

} // namespace quillan
