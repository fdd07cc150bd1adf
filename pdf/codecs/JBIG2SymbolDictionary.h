#pragma once

#include <string_view>
#include <vector>

#include "pdf/codecs/JBIG2Image.h"

namespace quillan {

class TJBIG2HuffmanTable;
class TJBIG2WorkBudget;

// A symbol dictionary segment (T.88 6.5 and 7.4.2), arithmetic or Huffman coded, with
// refinement and aggregation.
class TJBIG2SymbolDictionary {
public:
    // Decodes the segment's data at once. inputSymbols are the exported symbols of the
    // dictionaries it refers to; customTables the tables of the table segments it refers
    // to, in order.
    TJBIG2SymbolDictionary(std::string_view data, const std::vector<TJBIG2ImageRef>& inputSymbols,
                           const std::vector<const TJBIG2HuffmanTable*>& customTables, TJBIG2WorkBudget& budget);

    const std::vector<TJBIG2ImageRef>& GetExportedSymbols() const { return FExportedSymbols; }

    // More new symbols than any real dictionary holds are a sign of damage.
    static constexpr uint32_t MaxSymbols = 1 << 20;

private:
    std::vector<TJBIG2ImageRef> FExportedSymbols;
};

} // namespace quillan
