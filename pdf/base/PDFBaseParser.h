#pragma once

#include "PDFBase.h"
#include "PDFToken.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillan {

// The lexer: turns bytes into objects of the PDF object family. The structure reader derives
// from it and adds indirect references, hexadecimal strings and streams.
class TPDFBaseParser {
public:
    // Arrays and dictionaries nested deeper than this are read as empty ones (with a warning):
    // reading them would recurse once a level, and no real file nests a tenth as deep.
    static constexpr int MaxNestingDepth = 256;

    TPDFBaseParser() = default;
    TPDFBaseParser(std::string_view data, int64_t position) { SetData(data, position); }
    virtual ~TPDFBaseParser() = default;

    void SetData(std::string_view data, int64_t position = 0);
    TPDFBasePtr ReadObject(std::string_view data, int64_t position);
    TPDFPtr<TPDFDictionary> ReadDictionary(std::string_view data);
    // Reads one object at the current position; none when nothing can be read.
    TPDFBasePtr DoReadObject();

    // Advances one byte; true while the new position is inside the data.
    bool ReadNext()
    {
        if (FCurrentPosition < FDataLength)
            ++FCurrentPosition;
        if (FCurrentPosition >= FDataLength)
            return false;
        FCurrent = FData[FCurrentPosition];
        return true;
    }
    void ReadPrev()
    {
        if (FCurrentPosition > 0)
            SetCurrentPosition(FCurrentPosition - 1);
    }
    void SetCurrentPosition(int64_t position);
    int64_t GetCurrentPosition() const { return FCurrentPosition; }
    bool GetEOF() const { return FCurrentPosition >= FDataLength; }
    uint8_t GetCurrent() const { return FCurrent; }
    std::string_view GetData() const { return {reinterpret_cast<const char*>(FData), static_cast<size_t>(FDataLength)}; }
    void SaveCurrentPosition() { FSavedPosition = FCurrentPosition; }
    void RestoreCurrentPosition() { SetCurrentPosition(FSavedPosition); }

    // Steps over white space and, when asked, comments; false when the data runs out.
    bool SkipSpaces(bool ignoreComments);
    // True when the bytes at the current position spell the keyword (nothing is consumed).
    bool IsKeywordAt(std::string_view keyword) const;

    // A token, a name or a number ends at one of these.
    static bool IsTokenDelimiter(uint8_t byte)
    {
        return byte == '%' || byte == '(' || byte == ')' || byte == '/' || byte == '[' || byte == ']';
    }

protected:
    // What a string's bytes become: the encrypted reader decrypts them first.
    virtual std::string DecryptString(std::string bytes) { return bytes; }
    virtual TPDFPtr<TPDFDictionary> CreateDictionary() { return MakePDF<TPDFDictionary>(); }
    // A comment is dropped when another object can be read after it.
    virtual bool NeedReadObjectAfterComment() const { return true; }
    // Bytes that start no other kind of object.
    virtual TPDFBasePtr ReadCompositeObject();
    // A number (the structure reader also recognises indirect references here).
    virtual TPDFBasePtr ReadNumericObject() { return DoReadNumber(); }

    TPDFBasePtr DoReadNumber();
    TPDFBasePtr DoReadString();
    TPDFBasePtr DoReadName();
    TPDFBasePtr DoReadArray();
    TPDFPtr<TPDFDictionary> DoReadDictionary();
    TPDFBasePtr ReadHexadecimalString();
    // The keyword at the position as a boolean or null; none (nothing consumed) otherwise.
    TPDFBasePtr ReadKeywordObject();

    const uint8_t* FData = nullptr;
    int64_t FDataLength = 0;
    int64_t FCurrentPosition = 0;
    uint8_t FCurrent = 0;

private:
    std::string ReadNameText();
    void ReadEscape(std::string& bytes);
    // The run of digits at the position: as a 32-bit wrapping integer (added into wrapped)
    // and as an exact real.
    double ReadDigits(uint32_t& wrapped);
    // The digits after a decimal point as a fraction.
    double ReadFraction();
    // Integer part of an exponent: a sign and digits, which must not be followed by a point.
    int32_t ReadExponent();

    // At the nesting limit, steps over the array or dictionary at the position and says so;
    // false below the limit.
    bool SkipTooDeepObject();

    int64_t FSavedPosition = 0;
    int FDepth = 0;
    // Inside the value of a Panose key every digit followed by white space is a byte of its own.
    bool FSeparatedHex = false;

    friend class TPDFNestingGuard;
};

} // namespace quillan
