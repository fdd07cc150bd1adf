#include "PDFUtils.h"

#include <cmath>

namespace quillan {

bool PDFIsDoubleValid(double value)
{
    return !PDFSameValue(value, PDFInvalidValue);
}

uint8_t TPDFUtils::ConvertToByte(double value)
{
    // Round half to even, then keep the low 8 bits (two's complement for negative values):
    // 255.5 wraps to 0 and -0.7 to 255. Reducing modulo 256 first keeps the integer
    // conversion defined for any magnitude; the parity of the truncated part, which decides
    // halves, does not change because 256 is even. Values that are not finite give 0.
    if (!std::isfinite(value))
        return 0;
    const double reduced = std::fmod(value, 256.0);
    const double whole = std::trunc(reduced);
    const double fraction = reduced - whole;
    int32_t rounded = static_cast<int32_t>(whole);
    const bool odd = (rounded & 1) != 0;
    if (fraction > 0.5 || (fraction == 0.5 && odd))
        ++rounded;
    else if (fraction < -0.5 || (fraction == -0.5 && odd))
        --rounded;
    return static_cast<uint8_t>(rounded & 0xFF);
}

int32_t TPDFUtils::NormalizeRotate(int32_t rotate)
{
    // Into [0, 360) first, then a value above 270 turns negative: a multiple of 90 ends in
    // 0, 90, 180 or 270. The remainder avoids stepping by 360 from a huge value.
    int32_t result = rotate % 360;
    if (result < 0)
        result += 360;
    if (result > 270)
        result -= 360;
    return result;
}

} // namespace quillan
