/*
 * Builds a text region by placing symbol bitmaps on a fresh image, strip by strip and, within a
 * strip, along the S axis. For each instance it reads a position and a symbol ID, optionally
 * refines the symbol into a private copy, and composites it at the reference corner. Integers pass
 * through one small reader that hides which coder is in use, while IDs and plain bits are read
 * directly. The order of the reads is the order of the coded data, so none of them can be moved or
 * skipped.
 */
#include "pdf/codecs/JBIG2TextRegion.h"

#include "pdf/codecs/CodecException.h"
#include "pdf/codecs/JBIG2Decoder.h"
#include "pdf/codecs/JBIG2GenericRegion.h"
#include "pdf/codecs/JBIG2HuffmanTable.h"
#include "pdf/codecs/JBIG2StreamReader.h"

namespace quillan {

namespace {

// Reads one integer the way the region is coded; false for out of band.
class TTextValueReader {
public:
    // A non-null decoder selects arithmetic coding. DecodeTextRegion therefore passes null for
    // Huffman data, even if its caller supplied a decoder.
    TTextValueReader(TJBIG2Decoder* decoder, TJBIG2StreamReader* reader) : FDecoder(decoder), FReader(reader) {}

    bool Read(TJBIG2ArithmeticIntContext TJBIG2Decoder::*context, const TJBIG2HuffmanTable* table, int32_t& value)
    {
        if (FDecoder != nullptr)
            return (FDecoder->*context).Decode(FDecoder->FArithState, value);
        if (table == nullptr)
            throw ECodecException("JBIG2 data: missing Huffman table");
        return table->Decode(*FReader, value);
    }
    // For values where out of band has no meaning; it turns that result into an exception.
    int32_t ReadValue(TJBIG2ArithmeticIntContext TJBIG2Decoder::*context, const TJBIG2HuffmanTable* table)
    {
        int32_t value = 0;
        if (!Read(context, table, value))
            throw ECodecException("JBIG2 data: unexpected out-of-band value");
        return value;
    }

private:
    TJBIG2Decoder* FDecoder;
    TJBIG2StreamReader* FReader;
};

} // namespace

TJBIG2Image DecodeTextRegion(const TJBIG2TextRegionParameters& p, TJBIG2Decoder* decoder, TJBIG2StreamReader* reader,
                             std::vector<TArithmeticContext>& refinementContexts, TJBIG2WorkBudget& budget)
{
    if (p.FHuffman ? reader == nullptr : decoder == nullptr)
        throw ECodecException("JBIG2 data: text region without its decoder");
    if (p.FSymbols == nullptr)
        throw ECodecException("JBIG2 data: text region without symbols");
    const std::vector<TJBIG2ImageRef>& symbols = *p.FSymbols;
    TJBIG2Image region(p.FWidth, p.FHeight);
    budget.Spend(uint64_t(p.FWidth) * uint64_t(p.FHeight) / 8 + 1);
    if (p.FDefaultPixel)
        region.Clear(1);
    TTextValueReader values(p.FHuffman ? nullptr : decoder, reader);
    // T positions are coded in units of the strip size: FLogStrips 2 gives strips of 4 rows, or of
    // 4 columns when transposed.
    const int64_t strips = int64_t(1) << p.FLogStrips;

    // The initial value is negated, the later ones are added. With strips of 4, a first value of
    // -1 gives 4, and a following delta of 2 moves the first strip to 12.
    int64_t stripT = -int64_t(values.ReadValue(&TJBIG2Decoder::FIadt, p.FTableDT)) * strips;
    int64_t firstS = 0;
    uint64_t instances = 0;
    while (instances < p.FNumInstances) {
        // Charged per strip in addition to the charge per instance below.
        budget.Spend(16);
        stripT += int64_t(values.ReadValue(&TJBIG2Decoder::FIadt, p.FTableDT)) * strips;
        bool first = true;
        int64_t curS = 0;
        for (;;) {
            if (first) {
                // The start of a strip is coded relative to the start of the strip before it, not
                // to its last symbol. Hence firstS lives outside the strip loop and curS inside
                // it.
                firstS += values.ReadValue(&TJBIG2Decoder::FIafs, p.FTableFS);
                curS = firstS;
                first = false;
            } else {
                // Reaching the announced count does not stop the loop here, so the out-of-band
                // distance that closes the strip is still read from the data.
                if (instances > p.FNumInstances)
                    break;
                int32_t ds = 0;
                if (!values.Read(&TJBIG2Decoder::FIads, p.FTableDS, ds))
                    break;
                curS += int64_t(ds) + p.FDsOffset;
            }
            int64_t curT = 0;
            // Strips of one row leave no offset to code, and nothing is read for it.
            if (strips != 1) {
                if (p.FHuffman)
                    curT = reader->ReadBits(p.FLogStrips);
                else
                    curT = values.ReadValue(&TJBIG2Decoder::FIait, nullptr);
            }
            const int64_t t = stripT + curT;

            uint32_t id;
            if (!p.FHuffman) {
                id = decoder->FIaid.Decode(decoder->FArithState);
            } else if (p.FSymbolIdTable != nullptr) {
                int32_t value = 0;
                if (!p.FSymbolIdTable->Decode(*reader, value))
                    throw ECodecException("JBIG2 data: invalid symbol ID");
                id = uint32_t(value);
            } else {
                id = reader->ReadBits(int(p.FSymbolCodeLength));
            }
            // Also rejects entries that hold no image, before the pointer is used.
            if (id >= symbols.size() || !symbols[id])
                throw ECodecException("JBIG2 data: symbol ID out of range");
            // A copy of the shared pointer, so the refinement below can replace it without
            // touching the dictionary's symbol.
            TJBIG2ImageRef symbol = symbols[id];

            int32_t refine = 0;
            if (p.FRefine) {
                if (p.FHuffman)
                    refine = int32_t(reader->ReadBit());
                else
                    refine = values.ReadValue(&TJBIG2Decoder::FIari, nullptr);
            }
            if (refine) {
                // The four deltas come in this order in the data: the first two change the
                // symbol's size, the others shift the reference.
                const int32_t rdw = values.ReadValue(&TJBIG2Decoder::FIardw, p.FTableRDW);
                const int32_t rdh = values.ReadValue(&TJBIG2Decoder::FIardh, p.FTableRDH);
                const int32_t rdx = values.ReadValue(&TJBIG2Decoder::FIardx, p.FTableRDX);
                const int32_t rdy = values.ReadValue(&TJBIG2Decoder::FIardy, p.FTableRDY);
                int32_t refinementSize = 0;
                if (p.FHuffman) {
                    refinementSize = values.ReadValue(nullptr, p.FTableRSize);
                    reader->AlignToByte();
                }
                const int64_t width = int64_t(symbol->GetWidth()) + rdw;
                const int64_t height = int64_t(symbol->GetHeight()) + rdh;
                if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX)
                    throw ECodecException("JBIG2 data: refined symbol of negative size");
                // Refinement is charged per pixel times 4, far above the eighth of a pixel charged
                // for compositing.
                budget.Spend(uint64_t(width) * uint64_t(height) * 4 + 1);
                TJBIG2RefinementParameters refinement;
                refinement.FWidth = int32_t(width);
                refinement.FHeight = int32_t(height);
                refinement.FTemplate = p.FRefinementTemplate;
                refinement.FReference = symbol.get();
                // Floor halves: the reference is centred on the grown or shrunk symbol.
                refinement.FDX = int32_t((int64_t(rdw) >> 1) + rdx);
                // A delta of 3 contributes 1 and a delta of -3 contributes -2, where a division by
                // 2 would give -1.
                refinement.FDY = int32_t((int64_t(rdh) >> 1) + rdy);
                std::copy(p.FRefinementAT, p.FRefinementAT + 4, refinement.FAT);
                if (p.FHuffman) {
                    if (refinementSize < 0)
                        throw ECodecException("JBIG2 data: negative refinement size");
                    // Each Huffman-coded refinement is an arithmetic-coded block of its own, while
                    // the contexts carry over. The Skip below relies on the coded size, not on
                    // what the block consumed.
                    TArithmeticState state(reader->GetBytes(size_t(refinementSize)));
                    symbol = std::make_shared<TJBIG2Image>(DecodeRefinementRegion(refinement, state, refinementContexts));
                    reader->Skip(size_t(refinementSize));
                } else {
                    symbol = std::make_shared<TJBIG2Image>(
                        DecodeRefinementRegion(refinement, decoder->FArithState, decoder->FGr));
                }
            }

            const int64_t width = symbol->GetWidth();
            const int64_t height = symbol->GetHeight();
            budget.Spend(uint64_t(width) * uint64_t(height) / 8 + 64);
            const TJBIG2Corner corner = p.FReferenceCorner;
            const bool right = corner == jbcTopRight || corner == jbcBottomRight;
            const bool bottom = corner == jbcBottomLeft || corner == jbcBottomRight;
            // curS advances by the symbol's extent less one, before drawing if the reference
            // corner lies at the far end and after it otherwise. With curS 5 and width 10, a left
            // corner draws at x = 5 and then moves curS to 14; a right corner moves to 14 first
            // and draws at 14 - 9 = 5.
            if (!p.FTransposed && right)
                curS += width - 1;
            else if (p.FTransposed && bottom)
                curS += height - 1;
            int64_t x = p.FTransposed ? t : curS;
            int64_t y = p.FTransposed ? curS : t;
            // x and y name the reference corner up to here; these steps turn them into the top
            // left corner that Composite is given.
            if (right)
                x -= width - 1;
            if (bottom)
                y -= height - 1;
            region.Composite(*symbol, x, y, p.FCombinationOperator);
            if (!p.FTransposed && !right)
                curS += width - 1;
            else if (p.FTransposed && !bottom)
                curS += height - 1;
            ++instances;
        }
    }
    return region;
}

} // namespace quillan
