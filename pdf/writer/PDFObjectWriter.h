#pragma once

#include "pdf/base/PDFReaderDictionary.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillan {

class TPDFEncryptionInfo;

// Writes objects in PDF syntax. With a security handler, strings and stream data are
// encrypted for the indirect object that holds them, as a reader decrypts them.
class TPDFObjectWriter {
public:
    // Direct objects nested deeper than this are refused rather than written.
    static constexpr int MaxDepth = 256;

    explicit TPDFObjectWriter(TPDFEncryptionInfo* encryption = nullptr) : FEncryption(encryption) {}

    // The object's syntax appended to out; strings encrypted for objectNumber. Kinds that
    // have no syntax of their own (engine objects, commands) are written as null.
    void WriteObject(std::string& out, TPDFBase* object, int32_t objectNumber) const;
    // "N G obj", the object, "endobj"; a stream with its Length and data. Returns nothing;
    // encrypted unless clear is set (the encryption dictionary itself).
    void WriteIndirectObject(std::string& out, int32_t number, int32_t generation, TPDFBase* object,
                             bool clear = false) const;

    // A literal string when the bytes are mostly text, else a hexadecimal string.
    static void WriteString(std::string& out, std::string_view bytes);

private:
    void Write(std::string& out, TPDFBase* object, int32_t objectNumber, bool encrypt, int depth) const;
    void WriteDictionaryEntries(std::string& out, const TPDFDictionary& dictionary, int32_t objectNumber,
                                bool encrypt, int depth, bool skipLength) const;
    void WriteStream(std::string& out, TPDFStream& stream, int32_t objectNumber, bool encrypt) const;

    TPDFEncryptionInfo* FEncryption;
};

// zlib-wrapped deflate data, as the Flate filter reads it.
std::string PDFFlateEncode(std::string_view data);

// A new stream of the data, Flate-compressed, with the dictionary's entries, read through
// the repository as the streams of the file are.
TPDFPtr<TPDFStream> PDFCreateFlateStream(TPDFDictionary* dictionary, std::string_view data, TPDFCustomRepository* repository);

} // namespace quillan
