/*
 * Builds a PDF byte by byte in FData, so that tests control its exact layout. Each kind of stream
 * ends up in AddObject, which notes the object's offset and queues its number; AddXrefTable then
 * writes the queued numbers and empties the queue. Objects added after a table therefore go into
 * the next one, which can point back through /Prev as an incremental update. Deflate and Describe
 * stand apart: one compresses data, the other turns a parsed object into text for comparison.
 */
#include "PDFTestFile.h"

#include <zlib.h>

#include <cctype>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace quillan::test {

int64_t TPDFTestFile::AddObject(int32_t number, std::string_view body, int32_t generation)
{
    // Taken before anything is appended, since a cross-reference entry must point at the object
    // number that opens the object.
    int64_t offset = Size();
    FData += std::to_string(number) + " " + std::to_string(generation) + " obj\n";
    FData += body;
    FData += "\nendobj\n";
    // Adding a number again overwrites its offset, so a later table points at the newest body.
    FOffsets[number] = offset;
    FPendingNumbers.push_back(number);
    return offset;
}

// Adds /Length only when the dictionary has none and ends in ">>"; a /Length already given is kept
// even if it differs from the size of the data.
int64_t TPDFTestFile::AddStream(int32_t number, std::string_view dictionary, std::string_view data)
{
    std::string body(dictionary);
    // /Length1, /Length2 and /Length3 of font programs are other keys.
    auto hasLength = [&body] {
        for (size_t at = body.find("/Length"); at != std::string::npos; at = body.find("/Length", at + 1)) {
            const size_t next = at + 7;
            // In "/Length1 20" the character after the key is a digit, so the search goes on; in
            // "/Length 20" it is a space, so the key counts.
            if (next >= body.size() || !std::isdigit(static_cast<unsigned char>(body[next])))
                return true;
        }
        return false;
    };
    if (!hasLength()) {
        if (body.ends_with(">>"))
            body.insert(body.size() - 2, " /Length " + std::to_string(data.size()));
    }
    body += "\nstream\n";
    body += data;
    body += "\nendstream";
    return AddObject(number, body);
}

int64_t TPDFTestFile::AddFlateStream(int32_t number, std::string_view dictionary, std::string_view data)
{
    std::string withFilter(dictionary);
    // The dictionary must end in ">>", as the filter goes in before its last two characters:
    // "<<>>" becomes "<< /Filter /FlateDecode>>". AddStream then counts the compressed bytes for
    // /Length.
    withFilter.insert(withFilter.size() - 2, " /Filter /FlateDecode");
    return AddStream(number, withFilter, Deflate(data));
}

// Only the container gets an offset and a place in the queue; the objects inside it need entries
// passed to AddXrefStream.
int64_t TPDFTestFile::AddObjectStream(int32_t number, const std::vector<std::pair<int32_t, std::string>>& objects)
{
    std::string header;
    std::string bodies;
    for (const auto& [objectNumber, body] : objects) {
        // Offsets count from the first body, not from the start of the stream. Objects 5 "12" and
        // 6 "true" give the header "5 0 6 3 " and a line feed, so /First is 9.
        header += std::to_string(objectNumber) + " " + std::to_string(bodies.size()) + " ";
        bodies += body + "\n";
    }
    header += "\n";
    std::string dictionary = "<</Type /ObjStm /N " + std::to_string(objects.size()) + " /First " +
                             std::to_string(header.size()) + ">>";
    return AddFlateStream(number, dictionary, header + bodies);
}

int64_t TPDFTestFile::AddXrefTable(std::string_view trailerKeys, std::optional<int64_t> previous)
{
    int64_t offset = Size();
    FData += "xref\n";
    // Object 0, the head of the free list, is written only in the first table.
    if (FFirstTable)
        FData += "0 1\n0000000000 65535 f\r\n";
    FFirstTable = false;
    char line[32];
    for (int32_t number : FPendingNumbers) {
        // Each object gets a subsection of its own, so the numbers need not be consecutive or
        // sorted.
        FData += std::to_string(number) + " 1\n";
        // An entry must be exactly 20 bytes: ten digits, a space, five digits, a space, the letter
        // and two line-end bytes.
        std::snprintf(line, sizeof line, "%010lld 00000 n\r\n", static_cast<long long>(FOffsets.at(number)));
        FData += line;
    }
    FPendingNumbers.clear();
    FData += "trailer\n<<";
    FData += trailerKeys;
    if (previous)
        FData += " /Prev " + std::to_string(*previous);
    FData += ">>\n";
    AddStartXref(offset);
    return offset;
}

// The entries come entirely from the caller, none from the queue, and widths must hold at least
// three values.
int64_t TPDFTestFile::AddXrefStream(int32_t number, const std::vector<TXrefEntry>& entries, std::string_view extraKeys,
                                    std::vector<int> widths)
{
    std::string data;
    std::string index;
    // Starts past the stream's own number, because /Size must exceed the highest object number.
    int32_t size = number + 1;
    for (const TXrefEntry& entry : entries) {
        index += std::to_string(entry.Number) + " 1 ";
        size = std::max(size, entry.Number + 1);
        uint64_t fields[3] = {static_cast<uint64_t>(entry.Type), entry.Field2, entry.Field3};
        for (int f = 0; f < 3; ++f) {
            // Writes the high byte first: 300 in a width of 2 becomes the bytes 1 and 44. A width
            // of 0 writes nothing, and bits beyond the width are dropped.
            for (int b = widths[static_cast<size_t>(f)] - 1; b >= 0; --b)
                data += static_cast<char>((fields[f] >> (8 * b)) & 0xFF);
        }
    }
    std::string dictionary = "<</Type /XRef /Size " + std::to_string(size) + " /Index [" + index + "] /W [" +
                             std::to_string(widths[0]) + " " + std::to_string(widths[1]) + " " +
                             std::to_string(widths[2]) + "] " + std::string(extraKeys) + ">>";
    int64_t offset = AddStream(number, dictionary, data);
    AddStartXref(offset);
    return offset;
}

void TPDFTestFile::AddStartXref(int64_t offset)
{
    FData += "startxref\n" + std::to_string(offset) + "\n%%EOF\n";
}

std::string Deflate(std::string_view data)
{
    // compressBound gives the largest size the result can have; compress then puts the real size
    // in the same variable, and the string is cut to it.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string result(size, '\0');
    if (compress(reinterpret_cast<Bytef*>(result.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                 static_cast<uLong>(data.size())) != Z_OK)
        throw std::runtime_error("compress failed");
    result.resize(size);
    return result;
}

// Recurses into arrays, dictionaries and stream dictionaries, but prints a reference as its
// numbers without following it, so objects that refer to each other do not cause endless
// recursion. The data of a stream is left out.
std::string Describe(const TPDFBase* object)
{
    if (!object)
        return "none";
    std::ostringstream out;
    switch (object->GetObjectType()) {
    case otInteger:
        out << static_cast<const TPDFInteger*>(object)->FIntegerValue;
        break;
    case otDouble:
        // The prefix keeps a real of value 5 ("real 5") distinct from the integer 5 ("5").
        out << "real " << static_cast<const TPDFNumericObject*>(object)->FValue;
        break;
    case otBoolean:
        out << (static_cast<const TPDFBoolean*>(object)->FValue ? "true" : "false");
        break;
    case otNull:
        out << "null";
        break;
    case otString:
        out << "(" << static_cast<const TPDFString*>(object)->FValue << ")";
        break;
    case otName:
        out << "/" << static_cast<const TPDFString*>(object)->FValue;
        break;
    case otComment:
        out << "%" << static_cast<const TPDFString*>(object)->FValue;
        break;
    case otIndirectReference:
        out << object->FNumber << " " << object->FGeneration << " R";
        break;
    case otArray: {
        auto* array = static_cast<const TPDFArray*>(object);
        out << "[";
        for (int i = 0; i < array->Count(); ++i)
            out << (i ? " " : "") << Describe(array->Elements(i));
        out << "]";
        break;
    }
    case otDictionary: {
        // Keys sorted, so that a description does not depend on the order they were written.
        std::map<std::string, std::string> entries;
        for (const auto& [key, value] : static_cast<const TPDFDictionary*>(object)->GetObjects())
            entries[key] = Describe(value.Get());
        out << "<<";
        bool first = true;
        for (const auto& [key, value] : entries) {
            out << (first ? "" : " ") << "/" << key << " " << value;
            first = false;
        }
        out << ">>";
        break;
    }
    case otStream:
        out << "stream" << Describe(static_cast<const TPDFStream*>(object)->GetDictionary());
        break;
    default:
        out << "kind " << static_cast<int>(object->GetObjectType());
        break;
    }
    return out.str();
}

} // namespace quillan::test
