/*
 * Draws a GUID as two random 64-bit halves and prints them high half first, zero-padded to a fixed
 * length.
 */
#include "PDFRandomIdentifier.h"

#include <cstdio>
#include <random>

namespace quillan {

TPDFGUID PDFNewGUID()
{
    // Seeded once per thread, on its first call, so drawing needs no lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    TPDFGUID guid;
    guid.High = (generator() & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
    // The top two bits become 10, so the fourth printed group starts with 8, 9, A or B.
    guid.Low = (generator() & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    return guid;
}

std::string PDFGUIDToHex(const TPDFGUID& guid)
{
    char text[40];
    std::snprintf(text, sizeof text, "%016llX%016llX", static_cast<unsigned long long>(guid.High),
                  static_cast<unsigned long long>(guid.Low));
    return text;
}

std::string PDFGUIDToText(const TPDFGUID& guid)
{
    // 32 digits, four hyphens and two braces take 38 characters, 39 with the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(guid.High >> 32),
                  static_cast<unsigned>((guid.High >> 16) & 0xFFFF), static_cast<unsigned>(guid.High & 0xFFFF),
                  static_cast<unsigned>(guid.Low >> 48), static_cast<unsigned long long>(guid.Low & 0xFFFFFFFFFFFFull));
    return text;
}

} // namespace quillan
