/*
 * Reads and writes CFF INDEX structures and turns the texts of the String INDEX into SIDs and
 * back. Read takes the count and the offsets from the stream, then hands the objects in order to
 * the virtual ProcessObjectCount and ProcessObject, where a subclass decides what to keep.
 * WriteIndex and the two length methods share one layout and must change together, because the
 * program writer computes offsets from the lengths before it writes.
 */
#include "CompactFontIndex.h"

#include "CompactFontTables.h"

#include "pdf/common/PDFExceptions.h"

#include <cmath>

namespace quillan {

namespace {

// Bytes a program may copy out of its data: generous for real programs, which copy each
// structure once.
constexpr int64_t BudgetFactor = 8;
constexpr int64_t BudgetBase = 1 << 20;

} // namespace

TCompactFontFormatStream::TCompactFontFormatStream(std::string data) : TPDFBytesStream(std::move(data))
{
    // A program of 100,000 bytes may copy 800,000 + 1,048,576 = 1,848,576 bytes.
    FBudget = BudgetFactor * GetSize() + BudgetBase;
}

std::string TCompactFontFormatStream::ReadBytes(int64_t count)
{
    if (count <= 0)
        return {};
    // Clamping comes before charging, so a length far beyond the data costs the budget just the
    // bytes really copied.
    count = std::min(count, GetRemaining());
    FBudget -= count;
    if (FBudget < 0)
        throw EPDFException();
    return ReadString(count);
}

void TCompactFontFormatStream::Seek(double offset)
{
    // NaN and infinity fail the first test, which keeps the cast to an integer defined. A fraction
    // is cut off, and an offset equal to the size is allowed.
    if (std::isfinite(offset) && offset >= 0 && offset <= static_cast<double>(GetSize()))
        SetPosition(static_cast<int64_t>(offset));
    else
        SetPosition(GetSize());
}

void TCompactFontFormatIndex::Read(TCompactFontFormatStream& stream)
{
    uint16_t count = stream.ReadUShort();
    // Called for a count of 0 too, so that a reused object drops what it held before.
    ProcessObjectCount(count);
    if (count == 0)
        return;
    uint8_t offsetSize = stream.ReadByte();
    if (offsetSize < 2 || offsetSize > 4)
        offsetSize = 1;
    std::vector<uint32_t> offsets(static_cast<size_t>(count) + 1);
    for (uint32_t& offset : offsets)
        offset = stream.ReadOffset(offsetSize);
    for (int i = 0; i < count; ++i) {
        // Lengths come from neighbouring offsets alone: 1, 4, 4, 9 give objects of 3, 0 and 5
        // bytes. The test must precede the unsigned subtraction, which would otherwise wrap to a
        // huge length.
        if (offsets[static_cast<size_t>(i) + 1] < offsets[static_cast<size_t>(i)])
            throw EPDFException();
        ProcessObject(i, stream.ReadBytes(offsets[static_cast<size_t>(i) + 1] - offsets[static_cast<size_t>(i)]));
    }
}

void TCompactFontFormatIndex::WriteIndex(TPDFBytesStream& stream, const std::vector<std::string>& objects)
{
    if (objects.size() > 0xFFFF)
        throw EPDFException();
    stream.WriteUShort(static_cast<uint16_t>(objects.size()));
    if (objects.empty())
        return;
    // Fixed four-byte offsets keep the length a plain formula: objects of 3 and 5 bytes get the
    // offsets 1, 4, 9 and take 2 + 1 + 12 + 8 = 23 bytes, the same as 4 * 2 + 7 + 8.
    stream.WriteByte(4);
    uint32_t offset = 1;
    stream.WriteUInt(offset);
    for (const std::string& object : objects) {
        offset += static_cast<uint32_t>(object.size());
        stream.WriteUInt(offset);
    }
    for (const std::string& object : objects)
        stream.WriteString(object);
}

int64_t TCompactFontFormatIndex::GetIndexLength(const std::vector<std::string>& objects)
{
    if (objects.empty())
        return 2;
    int64_t length = 4 * static_cast<int64_t>(objects.size()) + 7;
    for (const std::string& object : objects)
        length += static_cast<int64_t>(object.size());
    return length;
}

void TCompactFontFormatIndex::Write(TPDFBytesStream& stream) const
{
    std::vector<std::string> objects;
    for (int i = 0; i < GetCount(); ++i)
        objects.emplace_back(GetObjectData(i));
    WriteIndex(stream, objects);
}

int64_t TCompactFontFormatIndex::GetLength() const
{
    if (GetCount() == 0)
        return 2;
    int64_t length = 4 * static_cast<int64_t>(GetCount()) + 7;
    for (int i = 0; i < GetCount(); ++i)
        length += static_cast<int64_t>(GetObjectData(i).size());
    return length;
}

void TCompactFontFormatBinaryIndex::ProcessObjectCount(int count)
{
    FData.clear();
    FData.reserve(static_cast<size_t>(count));
}

void TCompactFontFormatBinaryIndex::ProcessObject(int /*index*/, std::string bytes)
{
    FData.push_back(std::move(bytes));
}

void TCompactFontFormatNameIndex::ProcessObjectCount(int count)
{
    FStrings.clear();
    FStrings.reserve(static_cast<size_t>(count));
}

void TCompactFontFormatNameIndex::ProcessObject(int /*index*/, std::string bytes)
{
    // The entry stays in the list as empty text, since dropping it would shift the SIDs of those
    // after it.
    if (!bytes.empty() && bytes[0] == '\0')
        bytes.clear();
    FStrings.push_back(std::move(bytes));
}

namespace {

const std::unordered_map<std::string_view, uint16_t>& StandardSIDMapping()
{
    static const std::unordered_map<std::string_view, uint16_t> mapping = [] {
        std::unordered_map<std::string_view, uint16_t> result;
        const auto& strings = PDFCompactFontStandardStrings();
        for (size_t sid = 0; sid < strings.size(); ++sid)
            result.emplace(strings[sid], static_cast<uint16_t>(sid));
        return result;
    }();
    return mapping;
}

} // namespace

TCompactFontFormatStringIndex::TCompactFontFormatStringIndex() : FStandardSIDMapping(StandardSIDMapping()) {}

void TCompactFontFormatStringIndex::ProcessObjectCount(int count)
{
    TCompactFontFormatNameIndex::ProcessObjectCount(count);
    std::lock_guard lock(FSIDMappingLock);
    // The keys are views into FStrings, which was just emptied, so the old mapping must go with
    // it.
    FSIDMapping.clear();
    FHasSIDMapping = false;
}


std::string TCompactFontFormatStringIndex::GetString(uint32_t sid) const
{
    if (sid < CompactFontStandardStringCount)
        return std::string(PDFCompactFontStandardStrings()[sid]);
    uint32_t index = sid - CompactFontStandardStringCount;
    return index < FStrings.size() ? FStrings[index] : std::string();
}

bool TCompactFontFormatStringIndex::TryGetSID(std::string_view text, uint16_t& sid) const
{
    if (auto found = FStandardSIDMapping.find(text); found != FStandardSIDMapping.end()) {
        sid = found->second;
        return true;
    }
    // The standard map is fixed once built and needs no lock; this one is filled by a const
    // lookup, which several threads may run at once.
    std::lock_guard lock(FSIDMappingLock);
    if (!FHasSIDMapping) {
        // The last of equal entries wins.
        for (size_t i = 0; i < FStrings.size(); ++i)
            FSIDMapping.insert_or_assign(FStrings[i], static_cast<uint16_t>(CompactFontStandardStringCount + i));
        FHasSIDMapping = true;
    }
    if (auto found = FSIDMapping.find(text); found != FSIDMapping.end()) {
        sid = found->second;
        return true;
    }
    return false;
}

uint16_t TCompactFontFormatStringIndex::GetSID(std::string_view text) const
{
    uint16_t sid = 0;
    if (!TryGetSID(text, sid))
        throw EPDFException();
    return sid;
}

void TCompactFontFormatTopDictIndex::ProcessObject(int index, std::string bytes)
{
    // Further objects are dropped but still counted, so Parse can refuse a program with more than
    // one.
    if (index == 0)
        FObjectData = std::move(bytes);
}

} // namespace quillan
