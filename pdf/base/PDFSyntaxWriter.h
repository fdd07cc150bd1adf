#pragma once

#include <string>
#include <string_view>

namespace quillan {

// PDF syntax for numbers, names and strings, shared by content streams and saved files.
// Numbers: integers as such, others in fixed notation with at most six decimals (readers
// accept no exponents); anything not finite as 0.
void PDFWriteNumber(std::string& stream, double value);
// A name with every byte outside the regular characters escaped as #XX.
void PDFWriteName(std::string& stream, std::string_view name);
// Bytes as a hexadecimal string.
void PDFWriteBytes(std::string& stream, std::string_view bytes);

} // namespace quillan
