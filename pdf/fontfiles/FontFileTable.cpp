/*
 * Holds the bytes of one font table and regenerates them lazily. GetData first runs ApplyChanges,
 * which calls the virtual DoApplyChanges only when the table is marked, then replaces the stored
 * bytes and clears the mark. The checksum and logarithm helpers work on plain values.
 */
#include "FontFileTable.h"

#include <utility>

namespace quillan {

uint32_t FontFileChecksum(std::string_view data)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < data.size(); i += 4) {
        uint32_t word = 0;
        // Missing bytes count as zero: a lone byte 0x01 adds 0x01000000.
        for (size_t j = 0; j < 4; ++j)
            word = (word << 8) | (i + j < data.size() ? static_cast<uint8_t>(data[i + j]) : 0u);
        sum += word;
    }
    return sum;
}

uint16_t FontFileLog2(uint32_t value)
{
    uint16_t result = 0;
    while (value > 1) {
        value >>= 1;
        ++result;
    }
    return result;
}

TFontFileBinaryTable::TFontFileBinaryTable(std::string tag, std::string data)
    : FName(std::move(tag)), FDataStream(std::move(data))
{
}

const std::string& TFontFileBinaryTable::GetData()
{
    ApplyChanges();
    return FDataStream.GetData();
}

void TFontFileBinaryTable::ApplyChanges()
{
    if (!FNeedWrite)
        return;
    // Written to a separate stream because DoApplyChanges may still read the old bytes, as the
    // base version does.
    TPDFBytesStream stream;
    DoApplyChanges(stream);
    FDataStream = std::move(stream);
    FNeedWrite = false;
}

void TFontFileBinaryTable::DoApplyChanges(TPDFBytesStream& stream)
{
    stream.WriteString(FDataStream.GetData());
}

TPDFBytesStream TFontFileBinaryTable::CreateReader(int64_t offset) const
{
    TPDFBytesStream reader(FDataStream.GetData());
    reader.SetPosition(offset);
    return reader;
}

} // namespace quillan
