#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace quillan {

// One cross-reference entry as the file states it: a free number, an in-use object at a file
// offset, or an object kept in an object stream.
enum TPDFLocationKind : uint8_t { lkNone = 0, lkFree = 1, lkSlot = 2, lkElement = 3 };

struct TPDFLocation {
    // The file offset of a slot, the object stream's number of an element.
    int64_t FValue = 0;
    // The generation of a free entry or a slot, the index inside the object stream of an element.
    int32_t FSecond = 0;
    TPDFLocationKind FKind = lkNone;
};

// The cross-reference entries of a document not yet asked for, sixteen bytes each: a table of
// 100,000 entries costs neither an object nor a map node per entry, and opening pays for the
// entries a file holds, never for the numbers it declares. Numbers close to those already held
// are kept in a dense array; a number far beyond them (a section that starts at 2^31 - 2) goes
// to a small map instead of widening the array.
class TPDFCrossReferenceTable {
public:
    const TPDFLocation* Find(int32_t number) const;
    // Stores the entry, replacing one held for the number.
    void Set(int32_t number, const TPDFLocation& location);
    void Erase(int32_t number);
    // Drops the entries for which the predicate holds.
    void EraseIf(const std::function<bool(const TPDFLocation&)>& predicate);
    void Clear();
    bool IsEmpty() const { return FCount == 0; }
    // The highest number held, 0 when there is none.
    int32_t GetMaxNumber() const { return FMaxNumber; }
    void ForEachNumber(const std::function<void(int32_t)>& action) const;

private:
    // The dense array grows to a number only while that keeps it at most twice the entries held
    // (plus this much), so that a few scattered numbers cannot make it large.
    static constexpr size_t DenseSlack = 4096;

    void RecomputeMaxNumber();

    std::vector<TPDFLocation> FDense;
    std::unordered_map<int32_t, TPDFLocation> FSparse;
    size_t FCount = 0;
    int32_t FMaxNumber = 0;
};

} // namespace quillan
