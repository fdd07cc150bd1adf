#pragma once

#include "PDFCharacterMapping.h"

#include <functional>
#include <string_view>

namespace quillan {

// Reads the text of a CMap (an embedded CMap or ToUnicode stream's decoded data, or a
// predefined CMap file) into a character mapping.
//
// Read: begincodespacerange, begincidchar/begincidrange, beginbfchar/beginbfrange (single
// destinations, arrays, multi-unit UTF-16 destinations), beginnotdefchar/beginnotdefrange,
// usecmap, /CMapName and /WMode. Everything else (the PostScript around the mappings) is
// skipped token by token, without nesting, so deep brackets cost nothing. Blocks end at their
// end keyword; the counts before them are not trusted.
class TPDFCMapStreamParser {
public:
    // usecmap chains deeper than this are cut, so CMaps that use each other cannot loop.
    static constexpr int MaxUseCMapDepth = 8;

    // Finds the CMap a usecmap names; depth is how many CMaps use it already.
    using TResolver = std::function<TPDFCharacterMappingPtr(std::string_view name, int depth)>;

    // The mapping of the CMap text, or none when it cannot be read: a damaged or unterminated
    // hexadecimal string, an empty destination in a range, a range array shorter than its
    // range, or a text without any code space or mapping. Never throws. Without a resolver,
    // usecmap names are looked up among the predefined CMaps. parent is a CMap this one
    // builds on from outside its text (the UseCMap entry of an embedded CMap's dictionary);
    // a usecmap inside the text takes its place.
    static TPDFCharacterMappingPtr Parse(std::string_view data, const TResolver& resolver = {}, int depth = 0,
                                         TPDFCharacterMappingPtr parent = nullptr);
};

} // namespace quillan
