/*
 * Holds the constant tables that turn CFF's predefined SIDs, charsets and codes into data that can
 * be indexed directly. The strings are stored outright; the two charsets and the encoding are
 * written as short runs and expanded on the first call into function-local statics. Those are
 * initialised once even with several threads and last until the process ends, so callers may keep
 * the returned references and spans. Position carries the meaning: the SID for the strings, the
 * glyph index minus one for the charsets, the code for the encoding.
 */
#include "CompactFontTables.h"

#include <vector>

namespace quillan {

const std::array<std::string_view, CompactFontStandardStringCount>& PDFCompactFontStandardStrings()
{
    // The position is the SID: 0 is .notdef, 1 is space, 34 is A. Inserting or removing an entry
    // would rename the SIDs behind it, for lookups in both directions, since StandardSIDMapping is
    // built from this array. The length is fixed at 391: a surplus entry does not compile, while a
    // shortfall would leave empty texts at the end.
    static constexpr std::array<std::string_view, CompactFontStandardStringCount> strings = {
        ".notdef", "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright",
        "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero", "one", "two",
        "three", "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less", "equal", "greater",
        "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
        "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum",
        "underscore", "quoteleft", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p",
        "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde",
        "exclamdown", "cent", "sterling", "fraction", "yen", "florin", "section", "currency", "quotesingle",
        "quotedblleft", "guillemotleft", "guilsinglleft", "guilsinglright", "fi", "fl", "endash", "dagger",
        "daggerdbl", "periodcentered", "paragraph", "bullet", "quotesinglbase", "quotedblbase", "quotedblright",
        "guillemotright", "ellipsis", "perthousand", "questiondown", "grave", "acute", "circumflex", "tilde",
        "macron", "breve", "dotaccent", "dieresis", "ring", "cedilla", "hungarumlaut", "ogonek", "caron", "emdash",
        "AE", "ordfeminine", "Lslash", "Oslash", "OE", "ordmasculine", "ae", "dotlessi", "lslash", "oslash", "oe",
        "germandbls", "onesuperior", "logicalnot", "mu", "trademark", "Eth", "onehalf", "plusminus", "Thorn",
        "onequarter", "divide", "brokenbar", "degree", "thorn", "threequarters", "twosuperior", "registered",
        "minus", "eth", "multiply", "threesuperior", "copyright", "Aacute", "Acircumflex", "Adieresis", "Agrave",
        "Aring", "Atilde", "Ccedilla", "Eacute", "Ecircumflex", "Edieresis", "Egrave", "Iacute", "Icircumflex",
        "Idieresis", "Igrave", "Ntilde", "Oacute", "Ocircumflex", "Odieresis", "Ograve", "Otilde", "Scaron",
        "Uacute", "Ucircumflex", "Udieresis", "Ugrave", "Yacute", "Ydieresis", "Zcaron", "aacute", "acircumflex",
        "adieresis", "agrave", "aring", "atilde", "ccedilla", "eacute", "ecircumflex", "edieresis", "egrave",
        "iacute", "icircumflex", "idieresis", "igrave", "ntilde", "oacute", "ocircumflex", "odieresis", "ograve",
        "otilde", "scaron", "uacute", "ucircumflex", "udieresis", "ugrave", "yacute", "ydieresis", "zcaron",
        "exclamsmall", "Hungarumlautsmall", "dollaroldstyle", "dollarsuperior", "ampersandsmall", "Acutesmall",
        "parenleftsuperior", "parenrightsuperior", "twodotenleader", "onedotenleader", "zerooldstyle",
        "oneoldstyle", "twooldstyle", "threeoldstyle", "fouroldstyle", "fiveoldstyle", "sixoldstyle",
        "sevenoldstyle", "eightoldstyle", "nineoldstyle", "commasuperior", "threequartersemdash", "periodsuperior",
        "questionsmall", "asuperior", "bsuperior", "centsuperior", "dsuperior", "esuperior", "isuperior",
        "lsuperior", "msuperior", "nsuperior", "osuperior", "rsuperior", "ssuperior", "tsuperior", "ff", "ffi",
        "ffl", "parenleftinferior", "parenrightinferior", "Circumflexsmall", "hyphensuperior", "Gravesmall",
        "Asmall", "Bsmall", "Csmall", "Dsmall", "Esmall", "Fsmall", "Gsmall", "Hsmall", "Ismall", "Jsmall", "Ksmall",
        "Lsmall", "Msmall", "Nsmall", "Osmall", "Psmall", "Qsmall", "Rsmall", "Ssmall", "Tsmall", "Usmall", "Vsmall",
        "Wsmall", "Xsmall", "Ysmall", "Zsmall", "colonmonetary", "onefitted", "rupiah", "Tildesmall",
        "exclamdownsmall", "centoldstyle", "Lslashsmall", "Scaronsmall", "Zcaronsmall", "Dieresissmall",
        "Brevesmall", "Caronsmall", "Dotaccentsmall", "Macronsmall", "figuredash", "hypheninferior", "Ogoneksmall",
        "Ringsmall", "Cedillasmall", "questiondownsmall", "oneeighth", "threeeighths", "fiveeighths",
        "seveneighths", "onethird", "twothirds", "zerosuperior", "foursuperior", "fivesuperior", "sixsuperior",
        "sevensuperior", "eightsuperior", "ninesuperior", "zeroinferior", "oneinferior", "twoinferior",
        "threeinferior", "fourinferior", "fiveinferior", "sixinferior", "seveninferior", "eightinferior",
        "nineinferior", "centinferior", "dollarinferior", "periodinferior", "commainferior", "Agravesmall",
        "Aacutesmall", "Acircumflexsmall", "Atildesmall", "Adieresissmall", "Aringsmall", "AEsmall",
        "Ccedillasmall", "Egravesmall", "Eacutesmall", "Ecircumflexsmall", "Edieresissmall", "Igravesmall",
        "Iacutesmall", "Icircumflexsmall", "Idieresissmall", "Ethsmall", "Ntildesmall", "Ogravesmall",
        "Oacutesmall", "Ocircumflexsmall", "Otildesmall", "Odieresissmall", "OEsmall", "Oslashsmall",
        "Ugravesmall", "Uacutesmall", "Ucircumflexsmall", "Udieresissmall", "Yacutesmall", "Thornsmall",
        "Ydieresissmall", "001.000", "001.001", "001.002", "001.003", "Black", "Bold", "Book", "Light", "Medium",
        "Regular", "Roman", "Semibold"};
    return strings;
}

namespace {

// SID runs: (first, last) pairs, expanded once.
std::vector<uint16_t> Expand(std::initializer_list<std::pair<uint16_t, uint16_t>> runs)
{
    // Both ends belong to a run, and the order of the runs is kept because it is the glyph order:
    // {1, 1}, {229, 238} gives 1, then 229 up to 238, eleven SIDs. A run whose first exceeds its
    // last adds nothing.
    std::vector<uint16_t> sids;
    // The inner counter is wider than an SID, since a 16-bit one would wrap to 0 after a run
    // ending at 65535 and not stop.
    for (const auto& [first, last] : runs)
        for (uint32_t sid = first; sid <= last; ++sid)
            sids.push_back(static_cast<uint16_t>(sid));
    return sids;
}

} // namespace

std::span<const uint16_t> PDFCompactFontExpertCharset()
{
    // The runs add up to 165 SIDs for glyphs 1 to 165, with entry n - 1 belonging to glyph n:
    // glyph 1 has SID 1, glyph 2 has 229, glyph 12 has 13. They must not be sorted, because jumps
    // back, as from 238 to 13, are part of the glyph order.
    static const std::vector<uint16_t> sids = Expand({
        {1, 1}, {229, 238}, {13, 15}, {99, 99}, {239, 248}, {27, 28}, {249, 266}, {109, 110}, {267, 318},
        {158, 158}, {155, 155}, {163, 163}, {319, 326}, {150, 150}, {164, 164}, {169, 169}, {327, 378}});
    return sids;
}

std::span<const uint16_t> PDFCompactFontExpertSubsetCharset()
{
    // These are 86 SIDs for glyphs 1 to 86, a selection from the Expert charset that leaves out,
    // for example, 233, 234 and 252. Glyph numbers therefore differ between the two: SID 13 is
    // glyph 8 here and glyph 12 there.
    static const std::vector<uint16_t> sids = Expand({
        {1, 1}, {231, 232}, {235, 238}, {13, 15}, {99, 99}, {239, 248}, {27, 28}, {249, 251}, {253, 266},
        {109, 110}, {267, 270}, {272, 272}, {300, 302}, {305, 305}, {314, 315}, {158, 158}, {155, 155}, {163, 163},
        {320, 326}, {150, 150}, {164, 164}, {169, 169}, {327, 346}});
    return sids;
}

const std::array<uint16_t, 256>& PDFCompactFontExpertEncoding()
{
    static const std::array<uint16_t, 256> table = [] {
        // Zeroed first, so codes outside the runs, such as 64 or 127 to 160, stay at 0.
        std::array<uint16_t, 256> codes{};
        // (first code, first SID, count): runs of consecutive codes with consecutive SIDs.
        const uint16_t runs[][3] = {
            {32, 1, 1},    {33, 229, 2},  {36, 231, 8},  {44, 13, 3},   {47, 99, 1},   {48, 239, 10}, {58, 27, 2},
            {60, 249, 4},  {65, 253, 5},  {73, 258, 1},  {76, 259, 4},  {82, 263, 3},  {86, 266, 1},  {87, 109, 2},
            {89, 267, 3},  {93, 270, 30}, {123, 300, 4}, {161, 304, 3}, {166, 307, 5}, {172, 312, 1}, {175, 313, 1},
            {178, 314, 2}, {182, 316, 3}, {188, 158, 1}, {189, 155, 1}, {190, 163, 1}, {191, 319, 7}, {200, 326, 1},
            {201, 150, 1}, {202, 164, 1}, {203, 169, 1}, {204, 327, 52}};
        // {44, 13, 3} sets codes 44, 45 and 46 to SIDs 13, 14 and 15. The last run, {204, 327,
        // 52}, ends at code 255 with SID 378, so a larger count there would write past the table.
        // The runs do not overlap, which makes their order irrelevant.
        for (const auto& run : runs)
            for (uint16_t i = 0; i < run[2]; ++i)
                codes[run[0] + i] = static_cast<uint16_t>(run[1] + i);
        return codes;
    }();
    return table;
}

} // namespace quillan
