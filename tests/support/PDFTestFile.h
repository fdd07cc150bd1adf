#pragma once

#include "pdf/base/PDFBase.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillan::test {

// Builds small PDF files in memory: objects, streams, object streams, classic
// cross-reference tables and cross-reference streams, with deliberate damage where a test
// asks for it.
class TPDFTestFile {
public:
    struct TXrefEntry {
        int32_t Number;
        int Type;       // 0 free, 1 in use, 2 in an object stream
        uint64_t Field2; // offset, or the object stream's number
        uint64_t Field3; // generation, or the index in the object stream
    };

    explicit TPDFTestFile(std::string header = "%PDF-1.4\n") : FData(std::move(header)) {}

    void Raw(std::string_view bytes) { FData += bytes; }
    // "N G obj" body "endobj"; returns the object's offset.
    int64_t AddObject(int32_t number, std::string_view body, int32_t generation = 0);
    // A stream object; Length is written as the data's size unless the dictionary has one.
    int64_t AddStream(int32_t number, std::string_view dictionary, std::string_view data);
    // A Flate-compressed stream object.
    int64_t AddFlateStream(int32_t number, std::string_view dictionary, std::string_view data);
    // An object stream holding the given objects (number and body) in order.
    int64_t AddObjectStream(int32_t number, const std::vector<std::pair<int32_t, std::string>>& objects);

    // A classic table of the objects written since the previous table (and the free entry 0
    // in the first), the trailer with the extra keys, startxref and %%EOF. Returns the table's
    // offset.
    int64_t AddXrefTable(std::string_view trailerKeys, std::optional<int64_t> previous = std::nullopt);
    // A cross-reference stream object with the given entries (itself included when listed);
    // then startxref and %%EOF. Returns its offset.
    int64_t AddXrefStream(int32_t number, const std::vector<TXrefEntry>& entries, std::string_view extraKeys,
                          std::vector<int> widths = {1, 4, 2});
    void AddStartXref(int64_t offset);

    int64_t Offset(int32_t number) const { return FOffsets.at(number); }
    int64_t Size() const { return static_cast<int64_t>(FData.size()); }
    const std::string& Data() const { return FData; }

private:
    std::string FData;
    std::map<int32_t, int64_t> FOffsets;
    std::vector<int32_t> FPendingNumbers;
    bool FFirstTable = true;
};

std::string Deflate(std::string_view data);

// A compact description of an object for table-driven checks: "12", "3.5", "(a)", "/Name",
// "12 0 R", "[1 2]", "<</A 1>>", "true", "null", "stream<<...>>".
std::string Describe(const TPDFBase* object);

} // namespace quillan::test
