#include "PDFStandardEncoding.h"

namespace quillan {

// Adobe StandardEncoding.
const TPDFGlyphNameTable PDFStandardEncodingTable = {
    /*   0 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*   8 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  16 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  24 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  32 */ "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright",
    /*  40 */ "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",
    /*  48 */ "zero", "one", "two", "three", "four", "five", "six", "seven",
    /*  56 */ "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question",
    /*  64 */ "at", "A", "B", "C", "D", "E", "F", "G",
    /*  72 */ "H", "I", "J", "K", "L", "M", "N", "O",
    /*  80 */ "P", "Q", "R", "S", "T", "U", "V", "W",
    /*  88 */ "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore",
    /*  96 */ "quoteleft", "a", "b", "c", "d", "e", "f", "g",
    /* 104 */ "h", "i", "j", "k", "l", "m", "n", "o",
    /* 112 */ "p", "q", "r", "s", "t", "u", "v", "w",
    /* 120 */ "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", nullptr,
    /* 128 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 136 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 144 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 152 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 160 */ nullptr, "exclamdown", "cent", "sterling", "fraction", "yen", "florin", "section",
    /* 168 */ "currency", "quotesingle", "quotedblleft", "guillemotleft", "guilsinglleft", "guilsinglright", "fi", "fl",
    /* 176 */ nullptr, "endash", "dagger", "daggerdbl", "periodcentered", nullptr, "paragraph", "bullet",
    /* 184 */ "quotesinglbase", "quotedblbase", "quotedblright", "guillemotright", "ellipsis", "perthousand", nullptr, "questiondown",
    /* 192 */ nullptr, "grave", "acute", "circumflex", "tilde", "macron", "breve", "dotaccent",
    /* 200 */ "dieresis", nullptr, "ring", "cedilla", nullptr, "hungarumlaut", "ogonek", "caron",
    /* 208 */ "emdash", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 216 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 224 */ nullptr, "AE", nullptr, "ordfeminine", nullptr, nullptr, nullptr, nullptr,
    /* 232 */ "Lslash", "Oslash", "OE", "ordmasculine", nullptr, nullptr, nullptr, nullptr,
    /* 240 */ nullptr, "ae", nullptr, nullptr, nullptr, "dotlessi", nullptr, nullptr,
    /* 248 */ "lslash", "oslash", "oe", "germandbls", nullptr, nullptr, nullptr, nullptr,
};

} // namespace quillan
