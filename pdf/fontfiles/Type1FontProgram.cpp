/*
 * Writes doubles as compact text through std::to_chars: one function keeps a number of significant
 * digits and picks fixed or scientific form, the other keeps a set number of decimals, and values
 * that are not finite come out as zero.
 */
#include "Type1FontProgram.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace quillan {

TType1CustomFontProgram::TType1CustomFontProgram() = default;
TType1CustomFontProgram::~TType1CustomFontProgram() = default;

namespace {

void StripTrailingZeros(std::string& text)
{
    // Without a point the zeros belong to the integer part: stripping "100" would leave "1".
    if (text.find('.') == std::string::npos)
        return;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
}

} // namespace

std::string PDFFormatNumberText(double value, int digits)
{
    if (!std::isfinite(value) || value == 0)
        return "0";
    digits = std::clamp(digits, 1, 17);
    char buffer[64];
    // Rounding to the significant digits first tells the exponent of the rounded value.
    auto scientific = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits - 1);
    std::string mantissa(buffer, scientific.ptr);
    size_t mark = mantissa.find('e');
    int exponent = std::atoi(mantissa.c_str() + mark + 1);
    mantissa.resize(mark);
    if (exponent < digits && std::fabs(value) >= 0.00001) {
        // With 6 digits, 1234.5 has exponent 3, so 2 decimals give "1234.50", stripped to
        // "1234.5".
        int decimals = std::max(0, digits - 1 - exponent);
        auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
        std::string text(buffer, fixed.ptr);
        StripTrailingZeros(text);
        return text == "-0" ? "0" : text;
    }
    StripTrailingZeros(mantissa);
    return mantissa + "E" + std::to_string(exponent);
}

std::string PDFFormatFixedText(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    // The largest double has 309 integer digits; with sign, point and 20 decimals it still fits.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::clamp(decimals, 0, 20));
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

} // namespace quillan
