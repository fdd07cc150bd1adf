#pragma once

#include "pdf/base/PDFBytesStream.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillan {

// The sum of data read as big-endian 32-bit words, modulo 2^32; a last partial word is
// padded with zero bytes.
uint32_t FontFileChecksum(std::string_view data);
// floor(log2(value)) for value >= 1, else 0.
uint16_t FontFileLog2(uint32_t value);

// One table of an sfnt file. A table parsed from data keeps those bytes and writes them back
// unchanged until a change of its fields marks it for rewriting (Changed). Tables of tags the
// model does not know stay raw bytes.
class TFontFileBinaryTable {
public:
    TFontFileBinaryTable(std::string tag, std::string data);
    virtual ~TFontFileBinaryTable() = default;
    TFontFileBinaryTable(const TFontFileBinaryTable&) = delete;
    TFontFileBinaryTable& operator=(const TFontFileBinaryTable&) = delete;

    const std::string& Tag() const { return FName; }
    // The bytes to write: regenerated from the fields first when they changed.
    const std::string& GetData();
    // The bytes as they are now, without regenerating them.
    const std::string& GetStoredData() const { return FDataStream.GetData(); }
    void Changed(bool flag = true) { FNeedWrite = flag; }
    bool GetNeedWrite() const { return FNeedWrite; }
    // Rewrites the bytes from the fields when the table changed.
    void ApplyChanges();

protected:
    // Writes the fields to an empty stream. The base table has no fields: its bytes stay.
    virtual void DoApplyChanges(TPDFBytesStream& stream);
    // A stream over the stored bytes, positioned at offset, for parsing.
    TPDFBytesStream CreateReader(int64_t offset = 0) const;

    std::string FName;
    TPDFBytesStream FDataStream;
    bool FNeedWrite = false;
};

// The CFF program of an OpenType file: raw bytes only.
class TFontFileCFFTable : public TFontFileBinaryTable {
public:
    explicit TFontFileCFFTable(std::string data = {}) : TFontFileBinaryTable("CFF ", std::move(data)) {}
};

} // namespace quillan
