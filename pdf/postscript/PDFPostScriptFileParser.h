#pragma once

#include "PDFPostScriptObjects.h"

#include "pdf/base/PDFBaseParser.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillan {

// Reads PostScript text into objects: numbers (with radix numbers), strings, literal names,
// arrays, procedures, comments, and bare tokens resolved into operators.
class TPDFPostScriptFileParser : public TPDFBaseParser {
public:
    // Procedures and arrays may nest this deeply; deeper input counts as damaged.
    static constexpr int MaxProcedureDepth = 100;

    TPDFPostScriptFileParser() = default;
    // A parser over its own copy of the data, for a file that operators read while it runs.
    explicit TPDFPostScriptFileParser(std::string data);

    // The objects from the position up to the end of the data or a closing brace (which is
    // consumed).
    std::vector<TPDFBasePtr> Read(std::string_view data, int64_t position);
    // The next object, none at the end of the data or at a closing brace.
    TPDFBasePtr ReadNextObject();
    // For readstring: one white-space byte at the position is skipped, then up to length bytes
    // are taken. complete tells whether all of them were there.
    std::string ReadString(int64_t length, bool& complete);

protected:
    TPDFBasePtr ReadCompositeObject() override;
    TPDFBasePtr ReadNumericObject() override;

private:
    static bool IsPostScriptDelimiter(uint8_t byte);
    std::string ReadToken();
    std::vector<TPDFBasePtr> ReadList(char closing);
    TPDFBasePtr ReadProcedure();
    TPDFBasePtr ReadLiteralArray();
    TPDFBasePtr ReadRadixNumber(int32_t base);

    std::string FOwnedData;
    int FProcedureDepth = 0;
};

} // namespace quillan
