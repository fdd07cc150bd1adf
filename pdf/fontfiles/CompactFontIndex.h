#pragma once

#include "pdf/base/PDFBytesStream.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillan {

// The reader of CFF data: big-endian, zero bits past the end. It also counts the bytes that
// INDEX and DICT reads copy, so that damaged offsets pointing many structures at the same
// data cannot multiply it without bound; beyond the budget the data is a format error.
class TCompactFontFormatStream : public TPDFBytesStream {
public:
    explicit TCompactFontFormatStream(std::string data);

    // count bytes from the position (fewer at the end), charged to the budget.
    std::string ReadBytes(int64_t count);
    // Moves to an offset read from the data; one outside it ends up at the end.
    void Seek(double offset);

    int64_t FBudget = 0;
};

// An INDEX: a count, an offset size, count + 1 offsets and the objects back to back.
class TCompactFontFormatIndex {
public:
    virtual ~TCompactFontFormatIndex() = default;

    // Reads the INDEX at the stream's position and leaves the position after it. A decreasing
    // offset is a format error.
    void Read(TCompactFontFormatStream& stream);
    // Count, offset size 4, offsets from 1, objects.
    void Write(TPDFBytesStream& stream) const;
    int64_t GetLength() const;

    virtual int GetCount() const = 0;
    virtual std::string_view GetObjectData(int index) const = 0;

    static void WriteIndex(TPDFBytesStream& stream, const std::vector<std::string>& objects);
    // 2 when empty, else 4 * count + 7 plus the objects' lengths.
    static int64_t GetIndexLength(const std::vector<std::string>& objects);

protected:
    virtual void ProcessObjectCount(int count) = 0;
    virtual void ProcessObject(int index, std::string bytes) = 0;
};

class TCompactFontFormatBinaryIndex : public TCompactFontFormatIndex {
public:
    int GetCount() const override { return static_cast<int>(FData.size()); }
    std::string_view GetObjectData(int index) const override { return FData[static_cast<size_t>(index)]; }

    std::vector<std::string> FData;

protected:
    void ProcessObjectCount(int count) override;
    void ProcessObject(int index, std::string bytes) override;
};

// Names and strings: UTF-8 text; an empty object or one starting with a zero byte is the
// empty text.
class TCompactFontFormatNameIndex : public TCompactFontFormatIndex {
public:
    int GetCount() const override { return static_cast<int>(FStrings.size()); }
    std::string_view GetObjectData(int index) const override { return FStrings[static_cast<size_t>(index)]; }

    std::vector<std::string> FStrings;

protected:
    void ProcessObjectCount(int count) override;
    void ProcessObject(int index, std::string bytes) override;
};

// The String INDEX with the 391 standard strings before it: SID 0..390 are the standard
// strings, SID 391 and above the INDEX's entries.
class TCompactFontFormatStringIndex : public TCompactFontFormatNameIndex {
public:
    TCompactFontFormatStringIndex();

    // The empty text for an SID beyond the INDEX.
    std::string GetString(uint32_t sid) const;
    // The standard strings first, then the INDEX (the last of equal entries); false when
    // neither holds the text.
    bool TryGetSID(std::string_view text, uint16_t& sid) const;
    // As TryGetSID; a text without SID is a format error.
    uint16_t GetSID(std::string_view text) const;

    const std::unordered_map<std::string_view, uint16_t>& FStandardSIDMapping;

protected:
    void ProcessObjectCount(int count) override;

private:
    // The INDEX's texts to their SIDs, made on the first lookup: most programs are only read,
    // and a large one holds tens of thousands of glyph names.
    mutable std::mutex FSIDMappingLock;
    mutable bool FHasSIDMapping = false;
    mutable std::unordered_map<std::string_view, uint16_t> FSIDMapping;
};

// The Top DICT INDEX of a program with one font: the bytes of its DICT.
class TCompactFontFormatTopDictIndex : public TCompactFontFormatIndex {
public:
    int GetCount() const override { return FCount; }
    std::string_view GetObjectData(int /*index*/) const override { return FObjectData; }

    std::string FObjectData;
    int FCount = 0;

protected:
    void ProcessObjectCount(int count) override { FCount = count; }
    void ProcessObject(int index, std::string bytes) override;
};

} // namespace quillan
