#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

// A growable byte buffer with a read position, for reading and writing binary tables.
// Numbers are big-endian. Reading never fails: a scalar read that runs past the end gives
// zero bits in place of the missing bytes, and the position stops at the end. Array and
// string reads stop at the end of the data instead of padding, so a damaged count cannot
// make them allocate more than the data holds. Writes append at the end and leave the read
// position where it is.
class TPDFBytesStream {
public:
    TPDFBytesStream() = default;
    explicit TPDFBytesStream(std::string data);

    const std::string& GetData() const { return FData; }
    int64_t GetSize() const { return static_cast<int64_t>(FData.size()); }
    int64_t GetPosition() const { return FPosition; }
    // Clamped to 0..size.
    void SetPosition(int64_t position);
    // Moves by count bytes (either way), clamped to 0..size.
    void Skip(int64_t count);
    int64_t GetRemaining() const { return GetSize() - FPosition; }
    bool GetIsEndOfData() const { return FPosition >= GetSize(); }

    uint8_t ReadByte();
    int16_t ReadShort();
    uint16_t ReadUShort();
    int32_t ReadInt();
    uint32_t ReadUInt();
    int64_t ReadLong();
    // An unsigned integer of size bytes, 1 to 4; another size reads nothing and gives 0.
    uint32_t ReadOffset(int size);
    // A 16.16 fixed-point number.
    double ReadFixed();
    // count bytes, or those that remain.
    std::vector<uint8_t> ReadArray(int64_t count);
    // count 16-bit values, or those that start before the end (a last value cut by the
    // end is padded with zero bits).
    std::vector<int16_t> ReadShortArray(int64_t count);
    // count bytes, one character each, or those that remain.
    std::string ReadString(int64_t count);

    void WriteByte(uint8_t value);
    void WriteShort(int16_t value);
    void WriteUShort(uint16_t value);
    void WriteInt(int32_t value);
    void WriteUInt(uint32_t value);
    void WriteLong(int64_t value);
    // The low size bytes (1 to 4) of value; another size writes nothing.
    void WriteOffset(uint32_t value, int size);
    // Rounded to the nearest 1/65536 and kept within the 16.16 range.
    void WriteFixed(double value);
    void WriteArray(std::span<const uint8_t> bytes);
    void WriteShortArray(std::span<const int16_t> values);
    void WriteString(std::string_view bytes);

private:
    // size bytes (at most 8) from the position as a big-endian number, zero bits past the end.
    uint64_t ReadBigEndian(int size);
    void WriteBigEndian(uint64_t value, int size);

    std::string FData;
    int64_t FPosition = 0;
};

} // namespace quillan
