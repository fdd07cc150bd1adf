/*
 * Runs decoded content bytes through a small state machine into the target string. Write cuts a
 * chunk to the room left and Take handles it byte by byte. The state lives in fields, so a string,
 * comment or blank run may span several Write calls.
 */
#include "PDFContentDataSink.h"

#include "pdf/base/PDFUtils.h"

#include <algorithm>

namespace quillan {

bool TPDFContentDataSink::Write(const uint8_t* bytes, size_t count)
{
    // The inner min keeps the subtraction from wrapping. With limit 10, 8 taken and 5 offered, 2
    // bytes go in and Write returns false.
    const size_t taken = std::min(count, FLimit - std::min(FLimit, FTaken));
    for (size_t i = 0; i < taken; ++i)
        Take(bytes[i]);
    FTaken += taken;
    return !IsFull();
}

void TPDFContentDataSink::Take(uint8_t byte)
{
    switch (FState) {
    case csVerbatim:
        break;
    case csString:
        // An escaped parenthesis must not change the depth: (a\)b) ends at its last byte.
        if (FEscaped)
            FEscaped = false;
        else if (byte == '\\')
            FEscaped = true;
        else if (byte == '(')
            ++FStringDepth;
        else if (byte == ')' && --FStringDepth == 0)
            FState = csTokens;
        break;
    case csComment:
        if (byte == '\r' || byte == '\n')
            FState = csTokens;
        break;
    case csTokens:
        if (TPDFUtils::IsWhiteSpace(byte)) {
            if (FInWhiteSpace)
                return;
            FInWhiteSpace = true;
            FTarget += static_cast<char>(byte);
            FPrevious = byte;
            return;
        }
        FInWhiteSpace = false;
        if (byte == '(') {
            FState = csString;
            FStringDepth = 1;
        } else if (byte == '%') {
            FState = csComment;
        } else if (byte == 'I' && FPrevious == 'B') {
            // Inline image data follows BI's dictionary; it may hold any bytes.
            FState = csVerbatim;
        }
        break;
    }
    FInWhiteSpace = false;
    FTarget += static_cast<char>(byte);
    FPrevious = byte;
}

} // namespace quillan
