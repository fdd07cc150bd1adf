#pragma once

#include <cstdint>
#include <vector>

#include "pdf/codecs/JBIG2Image.h"

namespace quillan {

class TJBIG2Decoder;
class TJBIG2HuffmanTable;
class TJBIG2StreamReader;
class TJBIG2WorkBudget;
struct TArithmeticContext;

enum TJBIG2Corner : uint8_t {
    jbcBottomLeft = 0,
    jbcTopLeft = 1,
    jbcBottomRight = 2,
    jbcTopRight = 3,
};

// The parameters of the text region decoding procedure (T.88 6.4).
struct TJBIG2TextRegionParameters {
    bool FHuffman = false;
    bool FRefine = false;
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    uint32_t FNumInstances = 0;
    int32_t FLogStrips = 0;
    const std::vector<TJBIG2ImageRef>* FSymbols = nullptr;
    // Huffman coding: the symbol ID table, or none for IDs of FSymbolCodeLength bits.
    const TJBIG2HuffmanTable* FSymbolIdTable = nullptr;
    uint32_t FSymbolCodeLength = 0;
    int FDefaultPixel = 0;
    TJBIG2ComposeOperator FCombinationOperator = jcoOr;
    bool FTransposed = false;
    TJBIG2Corner FReferenceCorner = jbcTopLeft;
    int32_t FDsOffset = 0;
    const TJBIG2HuffmanTable* FTableFS = nullptr;
    const TJBIG2HuffmanTable* FTableDS = nullptr;
    const TJBIG2HuffmanTable* FTableDT = nullptr;
    const TJBIG2HuffmanTable* FTableRDW = nullptr;
    const TJBIG2HuffmanTable* FTableRDH = nullptr;
    const TJBIG2HuffmanTable* FTableRDX = nullptr;
    const TJBIG2HuffmanTable* FTableRDY = nullptr;
    const TJBIG2HuffmanTable* FTableRSize = nullptr;
    int FRefinementTemplate = 0;
    int32_t FRefinementAT[4] = {-1, -1, -1, -1};
};

// Decodes a text region. Arithmetic coding reads from decoder (whose symbol ID contexts
// must cover the symbols); Huffman coding reads from reader, and refinements inside it
// use their own arithmetic decoders with refinementContexts.
TJBIG2Image DecodeTextRegion(const TJBIG2TextRegionParameters& parameters, TJBIG2Decoder* decoder,
                             TJBIG2StreamReader* reader, std::vector<TArithmeticContext>& refinementContexts,
                             TJBIG2WorkBudget& budget);

} // namespace quillan
