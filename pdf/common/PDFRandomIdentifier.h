#pragma once

#include <cstdint>
#include <string>

namespace quillan {

// A version-4 GUID: 122 random bits (drawn from a generator of the calling thread, seeded from
// the system) with the version and variant bits set.
struct TPDFGUID {
    uint64_t High = 0;
    uint64_t Low = 0;
};

TPDFGUID PDFNewGUID();
// The GUID as 32 upper-case hexadecimal digits, without braces or hyphens.
std::string PDFGUIDToHex(const TPDFGUID& guid);
// The GUID in its usual braced form, {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
std::string PDFGUIDToText(const TPDFGUID& guid);

} // namespace quillan
