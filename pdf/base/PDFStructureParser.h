#pragma once

#include "PDFBaseParser.h"

namespace quillan {

// The lexer of a loaded file: dictionaries see through references via the repository, and
// indirect references, hexadecimal strings and streams are recognised.
class TPDFStructureParser : public TPDFBaseParser {
public:
    explicit TPDFStructureParser(TPDFCustomRepository* repository) : FRepository(repository) {}

    // Scans to an end keyword. Ignoring context (stream data), the keyword followed by white
    // space ends the data; checking context (inline images, "EI"), the keyword must also be
    // preceded by a line end or space (or '>' when brackets are allowed) and, when a line feed
    // follows it, be followed by what can start the next operator.
    std::string DoReadData(std::string_view keyword, bool ignoreContext, bool allowBracket = false);
    // Takes the given number of bytes after the current one when the length is valid,
    // otherwise scans for the keyword with context.
    std::string DoReadData(int64_t length, std::string_view keyword);

    TPDFCustomRepository* GetRepository() const { return FRepository; }
    // At the current position: the stream the dictionary introduces, or the dictionary alone.
    TPDFBasePtr ReadStreamAfter(const TPDFPtr<TPDFDictionary>& dictionary) { return DoReadStreamToken(dictionary); }

protected:
    TPDFPtr<TPDFDictionary> CreateDictionary() override;
    TPDFBasePtr ReadCompositeObject() override;
    TPDFBasePtr ReadNumericObject() override;
    // The service that streams read by this parser decrypt with; none for the parsers that
    // read unencrypted data (cross-reference streams, object-stream contents).
    virtual IPDFEncryptionInfo* GetStreamEncryption() const;

    TPDFCustomRepository* FRepository;

private:
    // After a dictionary: the stream it introduces, or the dictionary alone.
    TPDFBasePtr DoReadStreamToken(const TPDFPtr<TPDFDictionary>& dictionary);
    TPDFBasePtr DoReadStream(const TPDFPtr<TPDFDictionary>& dictionary);
};

// Decrypts every string it reads with the document's key for the object being parsed.
class TPDFEncryptedStructureParser : public TPDFStructureParser {
public:
    TPDFEncryptedStructureParser(TPDFCustomRepository* repository, int32_t number)
        : TPDFStructureParser(repository), FNumber(number) {}

    int32_t FNumber;

protected:
    std::string DecryptString(std::string bytes) override;
};

// Reads the contents of streams that must not be decrypted again.
class TPDFPlainStructureParser : public TPDFStructureParser {
public:
    using TPDFStructureParser::TPDFStructureParser;

protected:
    IPDFEncryptionInfo* GetStreamEncryption() const override { return nullptr; }
};

} // namespace quillan
