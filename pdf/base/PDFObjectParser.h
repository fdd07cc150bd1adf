#pragma once

#include "PDFStructureParser.h"

namespace quillan {

// Where an object definition sits in the file.
struct TPDFObjectBody {
    int32_t Number = PDFInvalidValue;
    int32_t Generation = PDFInvalidValue;
    int64_t Start = 0; // first byte after "obj"
    int64_t End = 0;   // the "endobj" keyword, or the end of the file
};

// Reads object definitions directly from the whole file.
class TPDFObjectParser : public TPDFStructureParser {
public:
    TPDFObjectParser(TPDFCustomRepository* repository, std::string_view file) : TPDFStructureParser(repository)
    {
        SetData(file, 0);
    }

    // An object-header number: white space and comment lines are skipped, then digits up to
    // white space; a fraction may only hold zeros. Anything else is a format error.
    int64_t ReadNumber();
    // Locates the body of the object defined at the offset.
    TPDFObjectBody ReadObjectData(int64_t offset);
    // The raw body of the object defined at the offset.
    TPDFPtr<TPDFIndirectObject> ReadIndirectObject(int64_t offset);
    // The object defined at the offset, parsed without decryption, with its number set.
    TPDFBasePtr ReadObject(int64_t offset);

protected:
    // Searches forward from a position; npos when absent.
    int64_t Find(std::string_view keyword, int64_t from) const;
    // The end of a body that starts at the position: its "endobj", passing over the endobj of
    // an object header that appears inside it.
    int64_t FindBodyEnd(int64_t start) const;
    // When the body from start holds a stream whose data run past the "endobj" at end (a
    // content stream that shows the word), where the body ends instead; npos when that endobj
    // ends it.
    int64_t FindDataEndAround(int64_t start, int64_t end) const;
    // The next " obj" preceded by a digit (an object header) at or after the position.
    int64_t FindObjectHeader(int64_t from, int64_t limit) const;

    static constexpr int64_t npos = -1;
};

} // namespace quillan
