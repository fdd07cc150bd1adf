/*
 * Turns the segments of a JBIG2 stream into one page bitmap. DecodePage resets the state, runs the
 * global segments and then the page's own through ProcessSegment, which hands each to the method
 * for its type. Dictionaries, tables and intermediate regions are stored under their segment
 * number, where later segments find them through FindSegment, so a segment has to come after those
 * it refers to. Immediate regions are combined onto FPage by PlaceRegion, which needs the page
 * information segment to have come first. One work budget, FBudget, is shared by all segments of a
 * decoding, and failures travel as ECodecException up to DecodePage.
 */
#include "pdf/codecs/JBIG2Document.h"

#include <new>

#include "pdf/codecs/CodecException.h"
#include "pdf/codecs/JBIG2GenericRegion.h"
#include "pdf/codecs/JBIG2Halftone.h"
#include "pdf/codecs/JBIG2StreamReader.h"
#include "pdf/codecs/JBIG2SymbolDictionary.h"
#include "pdf/codecs/JBIG2TextRegion.h"

namespace quillan {

namespace {

// The most symbols a region may draw from, over all the dictionaries it refers to.
constexpr size_t MaxRegionSymbols = size_t(1) << 22;
// The smallest segment header: number, flags, count, page, length.
constexpr size_t MinHeaderSize = 11;

// Intermediate regions are kept for a later segment to refine instead of being drawn; PlaceRegion
// branches on this.
bool IsIntermediate(uint8_t type)
{
    return type == jstIntermediateTextRegion || type == jstIntermediateHalftoneRegion ||
           type == jstIntermediateGenericRegion || type == jstIntermediateRefinementRegion;
}

// The symbol ID code table of a Huffman-coded text region (T.88 7.4.3.1.7).
TJBIG2HuffmanTable ReadSymbolIdTable(TJBIG2StreamReader& reader, size_t symbolCount)
{
    // The symbol code lengths are themselves Huffman-coded. First come 35 prefix lengths of four
    // bits for the run codes 0 to 34, and the table built from them decodes the lengths of the
    // symbols.
    std::vector<TJBIG2HuffmanLine> runCodes(35);
    for (int32_t i = 0; i < 35; ++i) {
        runCodes[size_t(i)].FPrefixLength = int32_t(reader.ReadBits(4));
        runCodes[size_t(i)].FRangeLow = i;
    }
    const TJBIG2HuffmanTable runTable(std::move(runCodes));
    std::vector<TJBIG2HuffmanLine> lines(symbolCount);
    size_t index = 0;
    int32_t previous = 0;
    // Each run code covers one or more symbols, so index advances by repeat and not by one. Codes
    // 0 to 31 are a prefix length for a single symbol; 32 to 34 are runs.
    while (index < symbolCount) {
        int32_t code = 0;
        if (!runTable.Decode(reader, code))
            throw ECodecException("JBIG2 data: invalid symbol ID table");
        size_t repeat = 1;
        int32_t length = code;
        // Code 32 repeats the previous length 3 to 6 times. As previous starts at 0 and is also
        // set to 0 by codes 33 and 34, a repeat at the very start or after a zero run gives more
        // zeros.
        if (code == 32) {
            repeat = 3 + reader.ReadBits(2);
            length = previous;
        } else if (code == 33) {
            // A short run of 3 to 10 symbols of length 0, that is, symbols without a code: extra
            // bits of value 2 give 5 of them.
            repeat = 3 + reader.ReadBits(3);
            length = 0;
        } else if (code == 34) {
            // A long run of 11 to 138 symbols of length 0; the seven extra bits add 0 to 127.
            repeat = 11 + reader.ReadBits(7);
            length = 0;
        } else if (code > 34 || code < 0) {
            throw ECodecException("JBIG2 data: invalid symbol ID table");
        }
        // This check must precede the loop below, which writes lines[index] unchecked. With 10
        // symbols and index 8, a run of 3 would end at 11 and is refused.
        if (index + repeat > symbolCount)
            throw ECodecException("JBIG2 data: symbol ID table too long");
        for (size_t i = 0; i < repeat; ++i, ++index) {
            lines[index].FPrefixLength = length;
            lines[index].FRangeLow = int32_t(index);
        }
        previous = length;
    }
    // The coded symbol instances start on a byte boundary after this table. The caller goes on
    // reading from the same reader, so the padding bits must be passed here.
    reader.AlignToByte();
    return TJBIG2HuffmanTable(std::move(lines));
}

} // namespace

// Splits the data into segments without decoding them. Reading stops at the end-of-file segment,
// which is still in the result, or when fewer than MinHeaderSize bytes remain; such a short tail
// does not count as truncation. If a header cannot be read, truncated is set and the segments
// before it are returned.
std::vector<TJBIG2HeaderInfo> TJBIG2Document::ReadSegments(std::string_view data, bool& truncated)
{
    std::vector<TJBIG2HeaderInfo> segments;
    TJBIG2StreamReader reader(data);
    truncated = false;
    while (reader.GetRemaining() >= MinHeaderSize) {
        try {
            segments.push_back(TJBIG2HeaderInfo::Read(reader));
        } catch (const ECodecException&) {
            truncated = true;
            break;
        }
        if (segments.back().FType == jstEndOfFile)
            break;
    }
    return segments;
}

// Returns null when neither map has the number. While global segments are processed FSegments is
// still empty, so they can refer only to one another.
const TJBIG2Document::TSegmentResult* TJBIG2Document::FindSegment(uint32_t number) const
{
    // The page's own segments come before global segments of the same number.
    auto found = FSegments.find(number);
    if (found != FSegments.end())
        return &found->second;
    found = FGlobalSegments.find(number);
    return found != FGlobalSegments.end() ? &found->second : nullptr;
}

// Joins the symbols of the referred dictionaries in the order of reference. That order is part of
// the coding, since a symbol's ID is its index in the joined list: after a dictionary of 10
// symbols, the first symbol of the next one has ID 10. Referred segments of other types, or not
// found, are passed over.
std::vector<TJBIG2ImageRef> TJBIG2Document::CollectSymbols(const TJBIG2HeaderInfo& header) const
{
    std::vector<TJBIG2ImageRef> symbols;
    for (uint32_t number : header.FReferredTo) {
        const TSegmentResult* segment = FindSegment(number);
        if (segment == nullptr || segment->FType != jstSymbolDictionary)
            continue;
        // Checked before the insertion, so that the list never grows past the limit. The limit of
        // 2^22 symbols also keeps ID lengths at 22 bits or fewer, within the 24 that
        // SetSymbolCount accepts.
        if (symbols.size() + segment->FSymbols.size() > MaxRegionSymbols)
            throw ECodecException("JBIG2 data: too many symbols");
        symbols.insert(symbols.end(), segment->FSymbols.begin(), segment->FSymbols.end());
    }
    return symbols;
}

// Custom tables in the order of reference, which is the order in which the Huffman selections use
// them up. The pointers are borrowed from the stored segments; they hold during the processing of
// a segment because ProcessSegment changes the map only after it.
std::vector<const TJBIG2HuffmanTable*> TJBIG2Document::CollectTables(const TJBIG2HeaderInfo& header) const
{
    std::vector<const TJBIG2HuffmanTable*> tables;
    for (uint32_t number : header.FReferredTo) {
        const TSegmentResult* segment = FindSegment(number);
        if (segment != nullptr && segment->FType == jstTables && segment->FTable)
            tables.push_back(segment->FTable.get());
    }
    return tables;
}

TJBIG2Image& TJBIG2Document::GetPage()
{
    if (!FPage)
        throw ECodecException("JBIG2 data: region before the page information");
    return *FPage;
}

// Creates the page bitmap, without which no immediate region can be drawn, and sets the budget for
// the segments that follow.
void TJBIG2Document::ProcessPageInformation(const TJBIG2HeaderInfo& header)
{
    // One page per stream: a second page information segment is ignored.
    if (FPage)
        return;
    TJBIG2StreamReader reader(header.FData);
    const uint32_t width = reader.ReadUInt32();
    const uint32_t height = reader.ReadUInt32();
    // The horizontal and vertical resolutions, four bytes each, have no effect on the bitmap.
    reader.Skip(8);
    const uint8_t flags = reader.ReadUInt8();
    FPageDefaultPixel = (flags >> 2) & 1;
    // A height of 0xFFFFFFFF means that it is not known yet. The page then starts with 0 rows, and
    // end-of-stripe segments and placed regions make it taller.
    FPageHeightUnknown = height == 0xFFFFFFFF;
    if (width > uint32_t(INT32_MAX) || (height > uint32_t(INT32_MAX) && !FPageHeightUnknown))
        throw ECodecException("JBIG2 data: page size out of range");
    FPage.emplace(int32_t(width), FPageHeightUnknown ? 0 : int32_t(height));
    FBudget.Spend(uint64_t(FPage->GetData().size()));
    // A page that grows stripe by stripe keeps the whole budget.
    if (!FPageHeightUnknown)
        FBudget.LimitToPage(width, height);
    if (FPageDefaultPixel)
        FPage->Clear(1);
}

// Makes a page of unknown height reach at least to the stripe's last row, so that rows no region
// covers exist too. The row is zero-based: a last row of 99 gives a height of 100. With a known
// height the segment changes nothing.
void TJBIG2Document::ProcessEndOfStripe(const TJBIG2HeaderInfo& header)
{
    TJBIG2StreamReader reader(header.FData);
    const uint32_t lastRow = reader.ReadUInt32();
    TJBIG2Image& page = GetPage();
    // The sum is taken in 64 bits because lastRow + 1 would wrap to 0 for 0xFFFFFFFF and pass the
    // range check below unseen.
    if (FPageHeightUnknown && int64_t(lastRow) + 1 > page.GetHeight()) {
        if (lastRow >= uint32_t(INT32_MAX))
            throw ECodecException("JBIG2 data: stripe out of range");
        page.SetHeight(int32_t(lastRow + 1), FPageDefaultPixel);
    }
}

// The common end of the region methods: an intermediate region is moved into result, to be stored
// by ProcessSegment, and other regions are combined with the page at the position and with the
// operator of the region's header.
void TJBIG2Document::PlaceRegion(const TJBIG2HeaderInfo& header, const TJBIG2RegionSegmentInfo& info,
                                 TJBIG2Image&& region, TSegmentResult& result)
{
    if (IsIntermediate(header.FType)) {
        result.FRegion = std::make_shared<TJBIG2Image>(std::move(region));
        return;
    }
    TJBIG2Image& page = GetPage();
    const int64_t bottom = int64_t(info.FY) + region.GetHeight();
    // The page must grow before Composite, as the region may reach below its present last row. A
    // region at row 200 with 50 rows needs a height of 250; the new rows get the page's default
    // pixel.
    if (FPageHeightUnknown && bottom > page.GetHeight()) {
        if (bottom > INT32_MAX)
            throw ECodecException("JBIG2 data: region out of range");
        page.SetHeight(int32_t(bottom), FPageDefaultPixel);
    }
    // Pays for the composition by the bytes of the region; the extra unit makes an empty region
    // cost something as well, so that a long series of them also uses up the budget.
    FBudget.Spend(uint64_t(region.GetData().size()) + 1);
    page.Composite(region, info.FX, info.FY, info.FComposeOperator);
}

// Reads the region's header fields in stream order and decodes what remains. The coded data have
// no marker of their own, so GetRest is right only after exactly the fields that the flags call
// for have been read.
void TJBIG2Document::ProcessGenericRegion(const TJBIG2HeaderInfo& header, TSegmentResult& result)
{
    TJBIG2StreamReader reader(header.FData);
    const TJBIG2RegionSegmentInfo info = TJBIG2RegionSegmentInfo::Read(reader);
    const uint8_t flags = reader.ReadUInt8();
    TJBIG2GenericParameters parameters;
    // Bit 0 selects MMR coding, bits 1 and 2 the template, bit 3 typical prediction. Flags of
    // 0x0A, for example, mean arithmetic coding with template 1 and typical prediction.
    parameters.FMMR = flags & 1;
    parameters.FTemplate = (flags >> 1) & 3;
    parameters.FTPGDON = flags & 8;
    if (!parameters.FMMR) {
        // Adaptive template pixels are stored as pairs of signed bytes, x and y: four pairs for
        // template 0, one pair for the others, and none with MMR coding.
        const int count = parameters.FTemplate == 0 ? 8 : 2;
        for (int i = 0; i < count; ++i)
            parameters.FAT[i] = reader.ReadInt8();
    }
    parameters.FWidth = info.FWidth;
    parameters.FHeight = info.FHeight;
    // The row count after data of unknown length says how many rows there are.
    if (header.FRowCount >= 0 && (info.FHeight < 0 || header.FRowCount < info.FHeight))
        parameters.FHeight = int32_t(std::min<int64_t>(header.FRowCount, INT32_MAX));
    if (parameters.FHeight < 0)
        throw ECodecException("JBIG2 data: generic region of unknown height");
    // Paid before decoding, so that a damaged size fails here and not after the work. A region of
    // 100 x 50 pixels costs (100 + 8) x 50 = 5400 units.
    FBudget.Spend(JBIG2GenericRegionWork(parameters.FWidth, parameters.FHeight));
    TJBIG2Image region;
    if (parameters.FMMR) {
        region = DecodeGenericRegionMMR(parameters, reader.GetRest());
    } else {
        TJBIG2Decoder decoder(reader.GetRest());
        region = DecodeGenericRegion(parameters, decoder.FArithState, decoder.FGb);
    }
    PlaceRegion(header, info, std::move(region), result);
}

// Decodes a region as a correction of a reference bitmap. The adaptive pixels, two pairs of signed
// bytes, are in the data only for template 0.
void TJBIG2Document::ProcessRefinementRegion(const TJBIG2HeaderInfo& header, TSegmentResult& result)
{
    TJBIG2StreamReader reader(header.FData);
    const TJBIG2RegionSegmentInfo info = TJBIG2RegionSegmentInfo::Read(reader);
    if (info.FHeight < 0)
        throw ECodecException("JBIG2 data: refinement region of unknown height");
    const uint8_t flags = reader.ReadUInt8();
    TJBIG2RefinementParameters parameters;
    parameters.FTemplate = flags & 1;
    parameters.FTPGRON = flags & 2;
    if (parameters.FTemplate == 0) {
        for (int32_t& value : parameters.FAT)
            value = reader.ReadInt8();
    }
    parameters.FWidth = info.FWidth;
    parameters.FHeight = info.FHeight;
    // The reference is the intermediate region this segment refers to, or else the part
    // of the page under the region.
    TJBIG2Image pagePart;
    // The first referred segment that holds a region wins. The pointer stays valid through the
    // decoding, since the segment maps do not change until ProcessSegment stores the result.
    const TJBIG2Image* reference = nullptr;
    for (uint32_t number : header.FReferredTo) {
        const TSegmentResult* segment = FindSegment(number);
        if (segment != nullptr && segment->FRegion) {
            reference = segment->FRegion.get();
            break;
        }
    }
    if (reference == nullptr) {
        // A copy of the page part, held by pagePart outside this block because the decoder reads
        // it through reference until the region is finished.
        pagePart = GetPage().Extract(info.FX, info.FY, info.FWidth, info.FHeight);
        reference = &pagePart;
    }
    parameters.FReference = reference;
    // Refinement is charged four units a pixel: 100 x 100 pixels cost 40000.
    FBudget.Spend(uint64_t(info.FWidth) * uint64_t(info.FHeight) * 4);
    TJBIG2Decoder decoder(reader.GetRest());
    TJBIG2Image region = DecodeRefinementRegion(parameters, decoder.FArithState, decoder.FGr);
    PlaceRegion(header, info, std::move(region), result);
}

// The new dictionary may build on the symbols of the dictionaries it refers to and use custom
// tables. The exported symbols are what is kept, and so what later segments can draw from.
void TJBIG2Document::ProcessSymbolDictionary(const TJBIG2HeaderInfo& header, TSegmentResult& result)
{
    const TJBIG2SymbolDictionary dictionary(header.FData, CollectSymbols(header), CollectTables(header), FBudget);
    result.FSymbols = dictionary.GetExportedSymbols();
}

// Draws instances of dictionary symbols into a region. The fields come in a fixed order: flags,
// Huffman flags if Huffman-coded, refinement pixels if needed, instance count, and then, for
// Huffman coding, the symbol ID table before the instances.
void TJBIG2Document::ProcessTextRegion(const TJBIG2HeaderInfo& header, TSegmentResult& result)
{
    TJBIG2StreamReader reader(header.FData);
    const TJBIG2RegionSegmentInfo info = TJBIG2RegionSegmentInfo::Read(reader);
    if (info.FHeight < 0)
        throw ECodecException("JBIG2 data: text region of unknown height");
    const uint16_t flags = reader.ReadUInt16();
    TJBIG2TextRegionParameters p;
    p.FHuffman = flags & 1;
    p.FRefine = flags & 2;
    p.FLogStrips = (flags >> 2) & 3;
    p.FReferenceCorner = TJBIG2Corner((flags >> 4) & 3);
    p.FTransposed = flags & 0x40;
    p.FCombinationOperator = TJBIG2ComposeOperator((flags >> 7) & 3);
    p.FDefaultPixel = (flags >> 9) & 1;
    const int32_t dsOffset = (flags >> 10) & 0x1F;
    // The offset is a signed five-bit number: 15 stays 15, 16 becomes -16 and 31 becomes -1.
    p.FDsOffset = dsOffset >= 16 ? dsOffset - 32 : dsOffset;
    p.FRefinementTemplate = (flags >> 15) & 1;
    uint16_t huffmanFlags = 0;
    if (p.FHuffman)
        huffmanFlags = reader.ReadUInt16();
    if (p.FRefine && p.FRefinementTemplate == 0) {
        for (int32_t& value : p.FRefinementAT)
            value = reader.ReadInt8();
    }
    p.FNumInstances = reader.ReadUInt32();
    p.FWidth = info.FWidth;
    p.FHeight = info.FHeight;

    const std::vector<TJBIG2ImageRef> symbols = CollectSymbols(header);
    // Without symbols there is nothing to draw.
    if (symbols.empty())
        return;
    // p holds pointers to the symbol list here and to the ID table below, so both must live until
    // DecodeTextRegion returns.
    p.FSymbols = &symbols;

    // The contexts are made apart from TJBIG2Decoder because the Huffman path has no such decoder,
    // yet its symbols may be refined with arithmetic coding.
    std::vector<TArithmeticContext> refinementContexts(1 << 13);
    // An eighth of the area stands for the bitmap's bytes, with one unit more for each instance:
    // 800 x 100 pixels and 500 instances cost 10500.
    FBudget.Spend(uint64_t(info.FWidth) * uint64_t(info.FHeight) / 8 + p.FNumInstances);
    TJBIG2Image region;
    if (p.FHuffman) {
        const std::vector<const TJBIG2HuffmanTable*> custom = CollectTables(header);
        size_t customIndex = 0;
        // Maps a selection to a table. Selection 3 takes the next custom table, as does 1 where
        // the field is a single bit; other values index the list of standard tables, in which 0
        // marks a reserved choice. With {6, 7, 0}, selection 1 gives standard table 7 and 2 is an
        // error.
        auto select = [&](int selection, std::initializer_list<int> standard) -> const TJBIG2HuffmanTable* {
            if (selection == 3 || (selection == 1 && standard.size() == 1)) {
                if (customIndex >= custom.size())
                    throw ECodecException("JBIG2 data: missing custom Huffman table");
                return custom[customIndex++];
            }
            if (size_t(selection) >= standard.size() || standard.begin()[selection] == 0)
                throw ECodecException("JBIG2 data: reserved Huffman table selection");
            return &TJBIG2HuffmanTable::Standard(standard.begin()[selection]);
        };
        // The order of these calls matters: each custom selection takes the next table from the
        // list, so moving a call would give tables to the wrong fields.
        p.FTableFS = select(huffmanFlags & 3, {6, 7, 0});
        p.FTableDS = select((huffmanFlags >> 2) & 3, {8, 9, 10});
        p.FTableDT = select((huffmanFlags >> 4) & 3, {11, 12, 13});
        p.FTableRDW = select((huffmanFlags >> 6) & 3, {14, 15, 0});
        p.FTableRDH = select((huffmanFlags >> 8) & 3, {14, 15, 0});
        p.FTableRDX = select((huffmanFlags >> 10) & 3, {14, 15, 0});
        p.FTableRDY = select((huffmanFlags >> 12) & 3, {14, 15, 0});
        p.FTableRSize = select((huffmanFlags >> 14) & 1, {1});
        TJBIG2StreamReader coded(reader.GetRest());
        // Reads from coded, which then stands at the first instance and is passed on to
        // DecodeTextRegion.
        const TJBIG2HuffmanTable idTable = ReadSymbolIdTable(coded, symbols.size());
        p.FSymbolIdTable = &idTable;
        region = DecodeTextRegion(p, nullptr, &coded, refinementContexts, FBudget);
    } else {
        TJBIG2Decoder decoder(reader.GetRest());
        // The ID contexts depend on the number of symbols, so this must come before the decoding.
        // 100 symbols, for instance, need IDs of 7 bits.
        decoder.SetSymbolCount(symbols.size());
        region = DecodeTextRegion(p, &decoder, nullptr, refinementContexts, FBudget);
    }
    PlaceRegion(header, info, std::move(region), result);
}

// Renders a halftone from the patterns of the first pattern dictionary among the referred
// segments; without one the region fails before anything is paid for.
void TJBIG2Document::ProcessHalftoneRegion(const TJBIG2HeaderInfo& header, TSegmentResult& result)
{
    TJBIG2StreamReader reader(header.FData);
    const TJBIG2RegionSegmentInfo info = TJBIG2RegionSegmentInfo::Read(reader);
    if (info.FHeight < 0)
        throw ECodecException("JBIG2 data: halftone region of unknown height");
    const std::vector<TJBIG2ImageRef>* patterns = nullptr;
    for (uint32_t number : header.FReferredTo) {
        const TSegmentResult* segment = FindSegment(number);
        if (segment != nullptr && segment->FType == jstPatternDictionary) {
            patterns = &segment->FPatterns;
            break;
        }
    }
    if (patterns == nullptr)
        throw ECodecException("JBIG2 data: halftone region without a pattern dictionary");
    FBudget.Spend(uint64_t(info.FWidth) * uint64_t(info.FHeight) / 8 + 1);
    TJBIG2Image region = DecodeHalftoneRegion(reader.GetRest(), info.FWidth, info.FHeight, *patterns, FBudget);
    PlaceRegion(header, info, std::move(region), result);
}

// Decodes one segment and stores its result in the map FCurrent points to, which DecodePage has to
// set beforehand.
void TJBIG2Document::ProcessSegment(const TJBIG2HeaderInfo& header)
{
    TSegmentResult result;
    result.FType = header.FType;
    switch (header.FType) {
    case jstImmediateTextRegion:
    case jstImmediateLosslessTextRegion:
    case jstImmediateHalftoneRegion:
    case jstImmediateLosslessHalftoneRegion:
    case jstImmediateGenericRegion:
    case jstImmediateLosslessGenericRegion:
    case jstImmediateRefinementRegion:
    case jstImmediateLosslessRefinementRegion:
        // A region drawn onto the page needs the page: without one it fails before its
        // decoding is paid for (a damaged region can cost the whole work budget).
        GetPage();
        break;
    default:
        break;
    }
    switch (header.FType) {
    case jstSymbolDictionary:
        ProcessSymbolDictionary(header, result);
        break;
    case jstIntermediateTextRegion:
    case jstImmediateTextRegion:
    case jstImmediateLosslessTextRegion:
        ProcessTextRegion(header, result);
        break;
    case jstPatternDictionary:
        result.FPatterns = TJBIG2PatternDictionary(header.FData, FBudget).GetPatterns();
        break;
    case jstIntermediateHalftoneRegion:
    case jstImmediateHalftoneRegion:
    case jstImmediateLosslessHalftoneRegion:
        ProcessHalftoneRegion(header, result);
        break;
    case jstIntermediateGenericRegion:
    case jstImmediateGenericRegion:
    case jstImmediateLosslessGenericRegion:
        ProcessGenericRegion(header, result);
        break;
    case jstIntermediateRefinementRegion:
    case jstImmediateRefinementRegion:
    case jstImmediateLosslessRefinementRegion:
        ProcessRefinementRegion(header, result);
        break;
    case jstPageInformation:
        ProcessPageInformation(header);
        break;
    case jstEndOfStripe:
        ProcessEndOfStripe(header);
        break;
    case jstTables:
        result.FTable = std::make_shared<TJBIG2HuffmanTable>(TJBIG2HuffmanTable::ReadCustom(header.FData));
        break;
    default:
        // End of page or file, profiles, extensions and unknown types carry nothing to draw.
        break;
    }
    // Reached only when the processing did not throw, so a failed segment leaves no entry. Types
    // without a result are stored as well, with just their type, and a later segment with the same
    // number replaces the earlier one.
    FCurrent->insert_or_assign(header.FNumber, std::move(result));
}

// Returns the page, complete or as far as it could be drawn. Once a page exists, damage is
// recorded in FDamaged and FErrorMessage and the page is still returned; before that,
// ECodecException is raised. All state is reset first, so one document can decode several streams
// in turn.
TJBIG2Image TJBIG2Document::DecodePage(std::string_view data, std::string_view globalData)
{
    FSegments.clear();
    FGlobalSegments.clear();
    FPage.reset();
    FPageHeightUnknown = false;
    FPageDefaultPixel = 0;
    FBudget = TJBIG2WorkBudget();
    FDamaged = false;
    FErrorMessage.clear();

    if (!globalData.empty()) {
        bool truncated = false;
        // Results go to the global map in this phase and to FSegments in the next, which lets the
        // page's own numbers take precedence without overwriting global ones.
        FCurrent = &FGlobalSegments;
        // Damaged global segments only end the global segments.
        for (const TJBIG2HeaderInfo& header : ReadSegments(globalData, truncated)) {
            try {
                ProcessSegment(header);
            } catch (const ECodecException& error) {
                FDamaged = true;
                FErrorMessage = error.what();
                break;
            }
        }
    }

    bool truncated = false;
    const std::vector<TJBIG2HeaderInfo> segments = ReadSegments(data, truncated);
    // Only noted here: the segments read before the cut are still processed, and a later error
    // replaces this message.
    if (truncated) {
        FDamaged = true;
        FErrorMessage = "JBIG2 data: segment header cut off";
    }
    FCurrent = &FSegments;
    for (const TJBIG2HeaderInfo& header : segments) {
        try {
            ProcessSegment(header);
        } catch (const ECodecException& error) {
            // Without a page there is nothing to return, so the error goes on to the caller.
            if (!FPage)
                throw;
            // The regions drawn before the damage stay.
            FDamaged = true;
            FErrorMessage = error.what();
            break;
        } catch (const std::bad_alloc&) {
            if (!FPage)
                throw ECodecException("JBIG2 data: out of memory");
            FDamaged = true;
            FErrorMessage = "JBIG2 data: out of memory";
            break;
        }
    }
    // Also reached when the data hold no segments at all, as empty data do.
    if (!FPage)
        throw ECodecException("JBIG2 data: no page information");
    TJBIG2Image page = std::move(*FPage);
    FPage.reset();
    return page;
}

// The filter's entry point: gives the page's packed rows, or an empty string when decoding fails
// or memory runs out. A partly decoded page is returned like a complete one.
std::string TJBIG2Image::Decode(std::string_view data, std::string_view globalData)
{
    try {
        TJBIG2Document document;
        const TJBIG2Image page = document.DecodePage(data, globalData);
        std::string result(page.GetData().begin(), page.GetData().end());
        // The filter's one-bit image data have 0 for black.
        for (char& c : result)
            c = char(~c);
        return result;
    } catch (const ECodecException&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace quillan
