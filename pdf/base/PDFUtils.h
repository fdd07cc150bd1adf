#pragma once

#include "pdf/common/PDFGeometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillan {

class TPDFBase;
class TPDFArray;
class TPDFTransformationMatrix;

// Marks a missing number, object number or coordinate throughout the engine.
inline constexpr int32_t PDFInvalidValue = -2147483647;
// The single-precision form of the invalid value.
inline constexpr float PDFInvalidSingle = -2147483648.0f;
// A date-time that is missing or cannot be parsed.
inline constexpr double PDFInvalidDate = -700000.0;

bool PDFIsDoubleValid(double value);
inline bool PDFIsIntegerValid(int64_t value) { return value != PDFInvalidValue; }

// Helpers used across the engine.
struct TPDFUtils {
    // An integer or real as a real; any other kind (or none) gives PDFInvalidValue.
    static double ConvertToDouble(const TPDFBase* object);
    // As ConvertToDouble in single precision; none or null gives PDFInvalidSingle.
    static float ConvertToSingle(const TPDFBase* object);

    // String bytes as UTF-8 text: UTF-16BE after an FE FF mark, otherwise Windows-1252.
    static std::string ConvertToStr(std::string_view bytes);
    // Text-string bytes as UTF-8 text: UTF-16BE after an FE FF mark, otherwise PDFDocEncoding.
    static std::string ConvertToText(std::string_view bytes);
    // A PDF date string as days counted from 30 December 1899, or PDFInvalidDate.
    static double ConvertToDate(std::string_view text);
    // The time-zone offset a PDF date string gives after its time ("Z", "+01'00'", "-0530"),
    // in minutes east of UTC; none when it gives none or one that cannot be read.
    static std::optional<int> ConvertToDateOffset(std::string_view text);
    // A date-time value as "YYYY-MM-DDTHH:MM:SS", followed by the offset as "+HH:MM" when one
    // is given; empty for PDFInvalidDate.
    static std::string DateToISO8601(double date, std::optional<int> offsetMinutes = std::nullopt);

    // A colour channel value (already scaled to 0..255) as a byte, rounding half to even
    // and keeping the low 8 bits.
    static uint8_t ConvertToByte(double value);
    // Rounds half to even; values outside the 32-bit range are clamped.
    static int32_t RoundToInteger(double value);

    // (x1, y1, x2, y2) as Left, Bottom, Right, Top with Top and Bottom ordered; Left and
    // Right stay as given.
    static TRectF MakeRectF(double x1, double y1, double x2, double y2);
    // [x1 y1 x2 y2] as Left, Bottom, Right, Top with Top and Bottom ordered; fewer than four
    // elements (or none) give the empty rectangle.
    static TRectF ArrayToRectF(const TPDFArray* array);
    // Elements index and index + 1; no array gives (0, 0).
    static TPointF ArrayToPointF(const TPDFArray* array, int index);
    // No array gives the identity; a length other than 6 raises "Incorrect matrix array size".
    static TPDFTransformationMatrix ArrayToMatrix(const TPDFArray* array);
    static int32_t NormalizeRotate(int32_t rotate);

    static bool IsWhiteSpace(uint8_t byte)
    {
        return byte == 0 || byte == 9 || byte == 10 || byte == 12 || byte == 13 || byte == 32;
    }
    static bool IsHexDigit(uint8_t byte)
    {
        return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'F') || (byte >= 'a' && byte <= 'f');
    }
    // The value of a hex digit; any other byte is a format error.
    static uint8_t ByteToHexDigit(uint8_t byte);

    // Raises EPDFAbortException.
    [[noreturn]] static void Abort();
    // Raises EPDFException with the message, or with the format-error sentence when empty.
    [[noreturn]] static void RaiseException(const std::string& message = {});
};

} // namespace quillan
