/*
 * Decodes a JBIG2 symbol dictionary segment completely in the constructor and keeps only the
 * exported symbols. The header fixes the coding mode, and after it either the Huffman reader or
 * the arithmetic decoder supplies the values; both start at the same byte, but only the one in use
 * moves on. New symbols come in height classes and are appended to a list that begins with the
 * input symbols, so later symbols can refine or combine earlier ones by index. Run lengths at the
 * end of the data then pick the exported symbols from that list. Damaged input raises
 * ECodecException, and the budget is charged as the work proceeds.
 */
#include "pdf/codecs/JBIG2SymbolDictionary.h"

#include "pdf/codecs/CodecException.h"
#include "pdf/codecs/JBIG2Decoder.h"
#include "pdf/codecs/JBIG2GenericRegion.h"
#include "pdf/codecs/JBIG2HuffmanTable.h"
#include "pdf/codecs/JBIG2StreamReader.h"
#include "pdf/codecs/JBIG2TextRegion.h"

namespace quillan {

namespace {

// Hands out the custom tables one after another through the caller's index. The order of the calls
// therefore decides which table serves which purpose: if only the width and the aggregate count
// select custom tables, they get tables 0 and 1.
const TJBIG2HuffmanTable* NextCustomTable(const std::vector<const TJBIG2HuffmanTable*>& tables, size_t& index)
{
    if (index >= tables.size())
        throw ECodecException("JBIG2 data: missing custom Huffman table");
    return tables[index++];
}

} // namespace

// The order of reading is fixed by the format: flags, adaptive pixels, the two counts, coded
// symbols, export runs. An exception at any point leaves no object behind, so a partly decoded
// dictionary is not seen by callers.
TJBIG2SymbolDictionary::TJBIG2SymbolDictionary(std::string_view data, const std::vector<TJBIG2ImageRef>& inputSymbols,
                                               const std::vector<const TJBIG2HuffmanTable*>& customTables,
                                               TJBIG2WorkBudget& budget)
{
    TJBIG2StreamReader header(data);
    // For example, flags 0x1802 mean arithmetic coding with refinement, generic template 2 and
    // refinement template 1. Two adaptive pixel bytes then follow for the generic template and
    // none for the refinement.
    const uint16_t flags = header.ReadUInt16();
    const bool huffman = flags & 1;
    const bool refineAggregate = flags & 2;
    const int selectDH = (flags >> 2) & 3;
    const int selectDW = (flags >> 4) & 3;
    const int selectBMSize = (flags >> 6) & 1;
    const int selectAggInst = (flags >> 7) & 1;
    const int generic = (flags >> 10) & 3;
    const int refinementTemplate = (flags >> 12) & 1;
    int32_t at[8] = {3, -1, -3, -1, 2, -2, -2, -2};
    if (!huffman) {
        // Template 0 has four adaptive pixels, stored as x, y pairs, and the others have one. The
        // bytes are absent with Huffman coding, so reading them there would shift the counts that
        // follow.
        const int count = generic == 0 ? 8 : 2;
        for (int i = 0; i < count; ++i)
            at[i] = header.ReadInt8();
    }
    int32_t refinementAT[4] = {-1, -1, -1, -1};
    if (refineAggregate && refinementTemplate == 0) {
        for (int32_t& value : refinementAT)
            value = header.ReadInt8();
    }
    const uint32_t exportedCount = header.ReadUInt32();
    const uint32_t newCount = header.ReadUInt32();
    // Checked before anything is sized by these counts. The sum is also kept in 64 bits further
    // down, so adding the input symbols can't wrap.
    if (newCount > MaxSymbols || exportedCount > MaxSymbols + inputSymbols.size())
        throw ECodecException("JBIG2 data: too many symbols");

    // Huffman tables, standard or from the referred-to table segments in this order.
    size_t customIndex = 0;
    const TJBIG2HuffmanTable* tableDH = nullptr;
    const TJBIG2HuffmanTable* tableDW = nullptr;
    const TJBIG2HuffmanTable* tableBMSize = nullptr;
    const TJBIG2HuffmanTable* tableAggInst = nullptr;
    if (huffman) {
        // Selection 2 has no table assigned for either value; 0 and 1 choose standard tables and 3
        // takes the next custom one.
        if (selectDH == 2 || selectDW == 2)
            throw ECodecException("JBIG2 data: reserved Huffman table selection");
        tableDH = selectDH == 3 ? NextCustomTable(customTables, customIndex)
                                : &TJBIG2HuffmanTable::Standard(selectDH == 0 ? 4 : 5);
        tableDW = selectDW == 3 ? NextCustomTable(customTables, customIndex)
                                : &TJBIG2HuffmanTable::Standard(selectDW == 0 ? 2 : 3);
        tableBMSize = selectBMSize ? NextCustomTable(customTables, customIndex) : &TJBIG2HuffmanTable::Standard(1);
        tableAggInst = selectAggInst ? NextCustomTable(customTables, customIndex) : &TJBIG2HuffmanTable::Standard(1);
    }

    // The coded data begin right after the counts, so each optional header field above must have
    // been consumed exactly.
    const std::string_view coded = data.substr(header.GetPosition());
    TJBIG2Decoder decoder(coded);
    TJBIG2StreamReader reader(coded);
    const uint64_t totalCount = uint64_t(inputSymbols.size()) + newCount;
    // The ID contexts and the code length cover the input symbols plus all announced new ones, not
    // just those decoded so far. An ID can thus name a symbol that doesn't exist yet, which the
    // range check on the ID below catches.
    decoder.SetSymbolCount(totalCount);
    const uint32_t symbolCodeLength = JBIG2CodeLength(totalCount);
    // Used by refinements inside Huffman-coded data. It lives outside the loop so that the adapted
    // statistics carry over from one symbol to the next, although each such refinement starts a
    // new arithmetic state.
    std::vector<TArithmeticContext> refinementContexts(1 << 13);

    // All symbols so far: the input symbols, then the new ones as they are decoded.
    std::vector<TJBIG2ImageRef> symbols(inputSymbols);
    symbols.reserve(size_t(totalCount));
    std::vector<int32_t> newWidths;

    // Reads one integer from whichever source is active. False means the out-of-band value, which
    // ends a height class but is an error elsewhere. The table pointers are null with arithmetic
    // coding and are not touched then.
    auto readValue = [&](TJBIG2ArithmeticIntContext TJBIG2Decoder::*context, const TJBIG2HuffmanTable* table,
                         int32_t& value) {
        if (huffman)
            return table->Decode(reader, value);
        return (decoder.*context).Decode(decoder.FArithState, value);
    };

    int64_t heightClass = 0;
    uint32_t decoded = 0;
    while (decoded < newCount) {
        // A class may end without holding a symbol, which leaves decoded unchanged, so the charge
        // is made per class and not just per symbol.
        budget.Spend(64);
        int32_t deltaHeight = 0;
        if (!readValue(&TJBIG2Decoder::FIadh, tableDH, deltaHeight))
            throw ECodecException("JBIG2 data: out-of-band height class");
        // Heights are coded as differences from the previous class. With differences of 10 and 3,
        // the classes are 10 and 13 high.
        heightClass += deltaHeight;
        if (heightClass < 0 || heightClass > INT32_MAX)
            throw ECodecException("JBIG2 data: negative symbol height");
        int64_t symbolWidth = 0;
        int64_t totalWidth = 0;
        const uint32_t firstInClass = decoded;
        // Only the out-of-band width ends the class. It is read after the last announced symbol
        // too; leaving earlier would make the next read start at the wrong place.
        for (;;) {
            int32_t deltaWidth = 0;
            if (!readValue(&TJBIG2Decoder::FIadw, tableDW, deltaWidth))
                break;
            if (decoded >= newCount)
                throw ECodecException("JBIG2 data: more symbols than announced");
            symbolWidth += deltaWidth;
            if (symbolWidth < 0 || symbolWidth > INT32_MAX)
                throw ECodecException("JBIG2 data: negative symbol width");
            // Each width fits 31 bits and there are at most 2^20 new symbols, so this sum stays
            // far below the 64-bit limit. It may still exceed an int32_t, which is checked before
            // the collective bitmap is made.
            totalWidth += symbolWidth;
            budget.Spend(JBIG2GenericRegionWork(symbolWidth, heightClass) + 64);
            const int32_t width = int32_t(symbolWidth);
            const int32_t height = int32_t(heightClass);
            // In this mode the class first lists its widths; the pixels follow together after the
            // out-of-band value. newWidths counts new symbols only, so it is indexed like decoded
            // and not like symbols.
            if (huffman && !refineAggregate) {
                newWidths.push_back(width);
                ++decoded;
                continue;
            }
            TJBIG2ImageRef symbol;
            if (!refineAggregate) {
                TJBIG2GenericParameters parameters;
                parameters.FWidth = width;
                parameters.FHeight = height;
                parameters.FTemplate = generic;
                std::copy(at, at + 8, parameters.FAT);
                symbol = std::make_shared<TJBIG2Image>(DecodeGenericRegion(parameters, decoder.FArithState, decoder.FGb));
            } else {
                int32_t instances = 0;
                if (!readValue(&TJBIG2Decoder::FIaai, tableAggInst, instances) || instances < 0)
                    throw ECodecException("JBIG2 data: invalid aggregate instance count");
                // A single instance is coded in a shorter form: an ID and an offset, with no text
                // region around them. Other counts go through the text region decoder.
                if (instances == 1) {
                    uint32_t id;
                    int32_t rdx = 0, rdy = 0, size = 0;
                    if (huffman) {
                        id = reader.ReadBits(int(symbolCodeLength));
                        const TJBIG2HuffmanTable& b15 = TJBIG2HuffmanTable::Standard(15);
                        if (!b15.Decode(reader, rdx) || !b15.Decode(reader, rdy) ||
                            !TJBIG2HuffmanTable::Standard(1).Decode(reader, size) || size < 0)
                            throw ECodecException("JBIG2 data: invalid refinement values");
                        reader.AlignToByte();
                    } else {
                        id = decoder.FIaid.Decode(decoder.FArithState);
                        if (!decoder.FIardx.Decode(decoder.FArithState, rdx) ||
                            !decoder.FIardy.Decode(decoder.FArithState, rdy))
                            throw ECodecException("JBIG2 data: invalid refinement values");
                    }
                    // Symbols are appended as soon as they are decoded, so an earlier one of the
                    // same class is a valid reference. Null entries, which the input list may
                    // hold, are refused before the pointer is used.
                    if (id >= symbols.size() || !symbols[id])
                        throw ECodecException("JBIG2 data: symbol ID out of range");
                    TJBIG2RefinementParameters refinement;
                    refinement.FWidth = width;
                    refinement.FHeight = height;
                    refinement.FTemplate = refinementTemplate;
                    refinement.FReference = symbols[id].get();
                    refinement.FDX = rdx;
                    refinement.FDY = rdy;
                    std::copy(refinementAT, refinementAT + 4, refinement.FAT);
                    if (huffman) {
                        // The refinement data are a byte-aligned block of size bytes with an
                        // arithmetic state of its own. GetBytes doesn't move the reader, so the
                        // Skip afterwards is what brings it to the next Huffman code.
                        TArithmeticState state(reader.GetBytes(size_t(size)));
                        symbol = std::make_shared<TJBIG2Image>(DecodeRefinementRegion(refinement, state, refinementContexts));
                        reader.Skip(size_t(size));
                    } else {
                        symbol = std::make_shared<TJBIG2Image>(
                            DecodeRefinementRegion(refinement, decoder.FArithState, decoder.FGr));
                    }
                } else {
                    TJBIG2TextRegionParameters text;
                    text.FHuffman = huffman;
                    text.FRefine = true;
                    text.FWidth = width;
                    text.FHeight = height;
                    text.FNumInstances = uint32_t(instances);
                    text.FLogStrips = 0;
                    // Points at the growing list itself. That works because the new symbol is
                    // appended only after DecodeTextRegion has returned.
                    text.FSymbols = &symbols;
                    text.FSymbolCodeLength = symbolCodeLength;
                    text.FDefaultPixel = 0;
                    text.FCombinationOperator = jcoOr;
                    text.FTransposed = false;
                    text.FReferenceCorner = jbcTopLeft;
                    text.FDsOffset = 0;
                    text.FTableFS = &TJBIG2HuffmanTable::Standard(6);
                    text.FTableDS = &TJBIG2HuffmanTable::Standard(8);
                    text.FTableDT = &TJBIG2HuffmanTable::Standard(11);
                    text.FTableRDW = &TJBIG2HuffmanTable::Standard(15);
                    text.FTableRDH = &TJBIG2HuffmanTable::Standard(15);
                    text.FTableRDX = &TJBIG2HuffmanTable::Standard(15);
                    text.FTableRDY = &TJBIG2HuffmanTable::Standard(15);
                    text.FTableRSize = &TJBIG2HuffmanTable::Standard(1);
                    text.FRefinementTemplate = refinementTemplate;
                    std::copy(refinementAT, refinementAT + 4, text.FRefinementAT);
                    // Exactly one of the two sources is passed, matching FHuffman.
                    symbol = std::make_shared<TJBIG2Image>(
                        DecodeTextRegion(text, huffman ? nullptr : &decoder, huffman ? &reader : nullptr,
                                         refinementContexts, budget));
                }
            }
            symbols.push_back(std::move(symbol));
            ++decoded;
        }
        if (huffman && !refineAggregate) {
            // The height class is one collective bitmap, cut into the symbols.
            int32_t size = 0;
            if (!tableBMSize->Decode(reader, size) || size < 0)
                throw ECodecException("JBIG2 data: invalid collective bitmap size");
            reader.AlignToByte();
            if (totalWidth > INT32_MAX)
                throw ECodecException("JBIG2 data: collective bitmap too wide");
            TJBIG2Image collective;
            // Size 0 doesn't mean an empty bitmap but an uncompressed one, whose byte count
            // follows from the image's own buffer. Any other size is the length of the MMR data.
            if (size == 0) {
                collective = TJBIG2Image(int32_t(totalWidth), int32_t(heightClass));
                const std::string_view bytes = reader.GetBytes(collective.GetData().size());
                std::copy(bytes.begin(), bytes.end(), collective.GetData().begin());
                reader.Skip(bytes.size());
            } else {
                TJBIG2GenericParameters parameters;
                parameters.FMMR = true;
                parameters.FWidth = int32_t(totalWidth);
                parameters.FHeight = int32_t(heightClass);
                collective = DecodeGenericRegionMMR(parameters, reader.GetBytes(size_t(size)));
                reader.Skip(size_t(size));
            }
            int64_t x = 0;
            // With widths 5, 7 and 4 the bitmap is 16 wide, and the symbols are cut at x = 0, 5
            // and 12.
            for (uint32_t i = firstInClass; i < decoded; ++i) {
                const int32_t width = newWidths[i];
                symbols.push_back(
                    std::make_shared<TJBIG2Image>(collective.Extract(x, 0, width, int32_t(heightClass))));
                x += width;
            }
        }
    }

    // Export flags: runs alternate between symbols not exported and exported ones.
    bool exporting = false;
    // The index runs over input and new symbols alike. With 2 input and 3 new symbols, the runs 2
    // and 3 skip the input symbols and export the new ones; the index is then 5 and the loop ends.
    uint64_t index = 0;
    int zeroRuns = 0;
    while (index < totalCount) {
        budget.Spend(16);
        int32_t run = 0;
        if (!readValue(&TJBIG2Decoder::FIaex, &TJBIG2HuffmanTable::Standard(1), run) || run < 0 ||
            index + uint64_t(run) > totalCount)
            throw ECodecException("JBIG2 data: invalid export run");
        // A zero run is legitimate, for instance as the first run when symbol 0 is exported, but
        // it doesn't advance the index. The fifth in a row is rejected so that the loop can't spin
        // on damaged data.
        zeroRuns = run == 0 ? zeroRuns + 1 : 0;
        if (zeroRuns > 4)
            throw ECodecException("JBIG2 data: export runs make no progress");
        if (exporting) {
            for (uint64_t i = index; i < index + uint64_t(run); ++i)
                FExportedSymbols.push_back(i < symbols.size() ? symbols[size_t(i)] : nullptr);
        }
        index += uint64_t(run);
        exporting = !exporting;
    }
    // The runs decide what is exported; the announced count only cuts off a surplus.
    if (FExportedSymbols.size() > exportedCount)
        FExportedSymbols.resize(exportedCount);
}

} // namespace quillan
