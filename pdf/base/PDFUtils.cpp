/*
 * Converts PDF number objects and arrays into native numbers, rectangles, points and matrices, and
 * raises the parser's format errors. The array helpers read their elements through
 * ConvertToDouble, so an element that is not a number becomes PDFInvalidValue instead of an error.
 * A missing array gives a default value.
 */
#include "PDFUtils.h"

#include "PDFBase.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFTransformationMatrix.h"

#include <cmath>
#include <limits>
#include <utility>

namespace quillan {

double TPDFUtils::ConvertToDouble(const TPDFBase* object)
{
    if (object && (object->GetObjectType() == otInteger || object->GetObjectType() == otDouble))
        return object->GetDoubleValue();
    return PDFInvalidValue;
}

float TPDFUtils::ConvertToSingle(const TPDFBase* object)
{
    if (!object || object->GetObjectType() == otNull)
        return PDFInvalidSingle;
    // Other non-numbers match PDFInvalidSingle too: -2147483647 does not fit a float's precision
    // and rounds to -2147483648.
    return static_cast<float>(ConvertToDouble(object));
}

int32_t TPDFUtils::RoundToInteger(double value)
{
    // The negated test also catches NaN, which compares false with everything. Both limits are
    // handled before the cast, which is undefined for values out of range.
    if (!(value > std::numeric_limits<int32_t>::min()))
        return std::isnan(value) ? 0 : std::numeric_limits<int32_t>::min();
    if (value >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    // The default floating-point rounding mode rounds halves to even.
    return static_cast<int32_t>(std::nearbyint(value));
}

TRectF TPDFUtils::MakeRectF(double x1, double y1, double x2, double y2)
{
    TRectF rect;
    rect.Left = static_cast<float>(x1);
    rect.Bottom = static_cast<float>(y1);
    rect.Right = static_cast<float>(x2);
    rect.Top = static_cast<float>(y2);
    // Corners (10, 50) and (30, 20) give Bottom 20 and Top 50.
    if (rect.Top < rect.Bottom)
        std::swap(rect.Top, rect.Bottom);
    return rect;
}

TRectF TPDFUtils::ArrayToRectF(const TPDFArray* array)
{
    if (!array || array->Count() < 4)
        return {};
    return MakeRectF(ConvertToDouble(array->Elements(0)), ConvertToDouble(array->Elements(1)),
                     ConvertToDouble(array->Elements(2)), ConvertToDouble(array->Elements(3)));
}

// The index counts numbers, not points: the second point of [x1 y1 x2 y2] is at 2.
TPointF TPDFUtils::ArrayToPointF(const TPDFArray* array, int index)
{
    if (!array)
        return {};
    return {static_cast<float>(ConvertToDouble(array->Elements(index))),
            static_cast<float>(ConvertToDouble(array->Elements(index + 1)))};
}

TPDFTransformationMatrix TPDFUtils::ArrayToMatrix(const TPDFArray* array)
{
    if (!array)
        return {};
    // An empty array raises the error too; only a missing one is the identity.
    if (array->Count() != 6)
        throw EPDFException("Incorrect matrix array size");
    double values[6];
    for (int i = 0; i < 6; ++i)
        values[i] = ConvertToDouble(array->Elements(i));
    return {values[0], values[1], values[2], values[3], values[4], values[5]};
}

uint8_t TPDFUtils::ByteToHexDigit(uint8_t byte)
{
    if (byte >= '0' && byte <= '9')
        return byte - '0';
    if (byte >= 'A' && byte <= 'F')
        return byte - 'A' + 10;
    if (byte >= 'a' && byte <= 'f')
        return byte - 'a' + 10;
    // Abort does not return, so no value is needed here.
    Abort();
}

void TPDFUtils::Abort()
{
    throw EPDFAbortException();
}

void TPDFUtils::RaiseException(const std::string& message)
{
    throw EPDFException(message.empty() ? std::string(SPDFFormatNotRecognized) : message);
}

} // namespace quillan
