/*
 * Writes document objects as PDF syntax and encrypts strings and stream data on the way when a
 * security handler is given. WriteIndirectObject is the entry for numbered objects and sends
 * streams to WriteStream and the rest to Write, which recurses through arrays and dictionaries.
 * The number of the outermost object is passed down unchanged, because nested strings are
 * encrypted under it. PDFFlateEncode and PDFCreateFlateStream make compressed data and new streams
 * that this writer can then save.
 */
#include "PDFObjectWriter.h"

#include "pdf/base/PDFEncryption.h"
#include "pdf/base/PDFSyntaxWriter.h"
#include "pdf/common/PDFExceptions.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>

namespace quillan {

namespace {

// A metadata stream of a document that keeps its metadata in the clear.
bool IsClearMetadata(const TPDFStream& stream, const TPDFEncryptionInfo& encryption)
{
    // When metadata is encrypted like the rest, no stream is an exception.
    if (encryption.GetEncryptMetadata())
        return false;
    TPDFBase* type = stream.GetDictionary() ? stream.GetDictionary()->GetObject("Type") : nullptr;
    return type && type->GetObjectType() == otName && static_cast<TPDFName*>(type)->FValue == "Metadata";
}

} // namespace

void TPDFObjectWriter::WriteString(std::string& out, std::string_view bytes)
{
    size_t unusual = 0;
    for (unsigned char c : bytes)
        if ((c < 32 && c != '\n' && c != '\r' && c != '\t') || c >= 127)
            ++unusual;
    // More than a quarter of unusual bytes selects the hexadecimal form: of 8 bytes, 2 still give
    // a literal string and 3 do not. An empty string gives ().
    if (unusual * 4 > bytes.size()) {
        PDFWriteBytes(out, bytes);
        return;
    }
    out += '(';
    for (unsigned char c : bytes) {
        switch (c) {
        case '(': case ')': case '\\':
            out += '\\';
            out += char(c);
            break;
        case '\r':
            // A bare CR would be read as a line end.
            out += "\\r";
            break;
        default:
            // Newline and tab were not counted as unusual but are escaped here too, as \012 and
            // \011. Three digits are always written, so a digit that follows cannot be read as
            // part of the escape.
            if (c < 32 || c >= 127) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\%03o", c);
                out += buffer;
            } else {
                out += char(c);
            }
        }
    }
    out += ')';
}

void TPDFObjectWriter::WriteObject(std::string& out, TPDFBase* object, int32_t objectNumber) const
{
    Write(out, object, objectNumber, FEncryption != nullptr, 0);
}

void TPDFObjectWriter::Write(std::string& out, TPDFBase* object, int32_t objectNumber, bool encrypt, int depth) const
{
    // The limit also stops a direct object that contains itself, which would otherwise recurse
    // without end.
    if (depth > MaxDepth)
        throw EPDFException("An object is nested too deeply to be written.");
    if (!object) {
        out += "null";
        return;
    }
    switch (object->GetObjectType()) {
    case otBoolean:
        out += static_cast<TPDFBoolean*>(object)->FValue ? "true" : "false";
        break;
    case otInteger:
        out += std::to_string(static_cast<TPDFInteger*>(object)->FIntegerValue);
        break;
    case otDouble:
        PDFWriteNumber(out, static_cast<TPDFNumericObject*>(object)->FValue);
        break;
    case otName:
        PDFWriteName(out, static_cast<TPDFName*>(object)->FValue);
        break;
    case otString: {
        const std::string& value = static_cast<TPDFString*>(object)->FValue;
        if (encrypt && FEncryption)
            PDFWriteBytes(out, FEncryption->Encrypt(value, objectNumber));
        else
            WriteString(out, value);
        break;
    }
    case otIndirectReference: {
        // A reference is written, not followed, so indirect objects that refer to each other do
        // not recurse.
        const int32_t generation = PDFIsIntegerValid(object->FGeneration) && object->FGeneration >= 0 ? object->FGeneration : 0;
        out += std::to_string(object->FNumber) + " " + std::to_string(generation) + " R";
        break;
    }
    case otArray: {
        auto* array = static_cast<TPDFArray*>(object);
        out += '[';
        for (int i = 0; i < array->Count(); ++i) {
            if (i > 0)
                out += ' ';
            Write(out, array->Elements(i), objectNumber, encrypt, depth + 1);
        }
        out += ']';
        break;
    }
    case otDictionary:
        out += "<<";
        WriteDictionaryEntries(out, *static_cast<TPDFDictionary*>(object), objectNumber, encrypt, depth, false);
        out += ">>";
        break;
    default:
        // A stream lands here too: it has to be an indirect object of its own, which
        // WriteIndirectObject handles before calling Write.
        out += "null";
        break;
    }
}

void TPDFObjectWriter::WriteDictionaryEntries(std::string& out, const TPDFDictionary& dictionary, int32_t objectNumber,
                                              bool encrypt, int depth, bool skipLength) const
{
    for (const auto& [key, value] : dictionary.GetObjects()) {
        // WriteStream leaves the old Length out and writes one for the data as it goes out.
        if (skipLength && key == "Length")
            continue;
        PDFWriteName(out, key);
        out += ' ';
        Write(out, value.Get(), objectNumber, encrypt, depth + 1);
        out += ' ';
    }
}

void TPDFObjectWriter::WriteStream(std::string& out, TPDFStream& stream, int32_t objectNumber, bool encrypt) const
{
    std::string data = stream.GetRawData();
    if (encrypt && FEncryption && !IsClearMetadata(stream, *FEncryption))
        data = FEncryption->Encrypt(data, objectNumber);
    out += "<<";
    if (TPDFDictionary* dictionary = stream.GetDictionary())
        WriteDictionaryEntries(out, *dictionary, objectNumber, encrypt, 0, true);
    // Length is taken after encryption, which can change the size, and does not count the line end
    // before endstream.
    out += "/Length " + std::to_string(data.size()) + ">>\nstream\n";
    out += data;
    out += "\nendstream";
}

void TPDFObjectWriter::WriteIndirectObject(std::string& out, int32_t number, int32_t generation, TPDFBase* object,
                                           bool clear) const
{
    out += std::to_string(number) + " " + std::to_string(generation) + " obj\n";
    if (object && object->GetObjectType() == otStream)
        WriteStream(out, *static_cast<TPDFStream*>(object), number, !clear);
    else
        Write(out, object, number, !clear && FEncryption != nullptr, 0);
    out += "\nendobj\n";
}

std::string PDFFlateEncode(std::string_view data)
{
    // compressBound gives the largest size the result can have; compress2 then sets size to the
    // real one, and resize cuts the rest.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw EPDFException("The data could not be compressed.");
    out.resize(size);
    return out;
}

TPDFPtr<TPDFStream> PDFCreateFlateStream(TPDFDictionary* dictionary, std::string_view data, TPDFCustomRepository* repository)
{
    // The entries go into a new dictionary, so the caller's own is untouched. Filter, DecodeParms
    // and Length describe the old data and would be wrong for the new.
    auto copy = MakePDF<TPDFReaderDictionary>(repository);
    if (dictionary)
        for (const auto& [key, value] : dictionary->GetObjects())
            if (key != "Filter" && key != "DecodeParms" && key != "Length")
                copy->Add(key, value);
    copy->Add("Filter", static_cast<TPDFBase*>(new TPDFName("FlateDecode")));
    auto stream = MakePDF<TPDFStream>(copy.Get(), PDFFlateEncode(data));
    stream->PopulateFilters();
    return stream;
}

} // namespace quillan
