#pragma once

#include <string>

namespace quillan {

class TType1FontCompactFontProgram;

// Writes a CFF program anew: header, Name INDEX, a Top DICT rebuilt from the program's values,
// the String and Global Subrs INDEXes as read, then the data the top DICT points at, each
// offset operand pointing at the first byte of its data.
class TPDFCompactFontFormatTopDictIndexWriter {
public:
    // A text of the program without SID is a format error (EPDFException).
    static std::string Write(const TType1FontCompactFontProgram& program);
};

} // namespace quillan
