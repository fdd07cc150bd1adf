/*
 * Keeps cross-reference entries by object number in two stores: an array indexed by the number and
 * a map for numbers too far beyond it. A number below the array's size belongs to the array, any
 * other to the map, so a lookup asks one place; Set keeps this true by moving map entries when the
 * array grows. An lkNone slot is an empty one. FCount and FMaxNumber cover both stores, so every
 * change has to keep them in step.
 */
#include "PDFCrossReferenceTable.h"

#include <algorithm>

namespace quillan {

// The pointer leads into the table itself: use it before the next change, since Set may resize the
// array and an erase empties the entry.
const TPDFLocation* TPDFCrossReferenceTable::Find(int32_t number) const
{
    if (number < 0)
        return nullptr;
    if (static_cast<size_t>(number) < FDense.size()) {
        const TPDFLocation& location = FDense[static_cast<size_t>(number)];
        return location.FKind == lkNone ? nullptr : &location;
    }
    if (FSparse.empty())
        return nullptr;
    auto found = FSparse.find(number);
    return found == FSparse.end() ? nullptr : &found->second;
}

void TPDFCrossReferenceTable::Set(int32_t number, const TPDFLocation& location)
{
    if (number < 0 || location.FKind == lkNone)
        return;
    const size_t index = static_cast<size_t>(number);
    // On an empty table the limit is 2 * 1 + 4096 = 4098: number 4097 goes to the array, 4098 to
    // the map. Doubling up to that limit keeps ascending numbers from resizing at each step.
    if (index >= FDense.size() && index < 2 * (FCount + 1) + DenseSlack) {
        size_t size = std::max(index + 1, std::min(FDense.size() * 2, 2 * (FCount + 1) + DenseSlack));
        FDense.resize(size);
        // Entries kept aside that the array now covers move into it.
        for (auto it = FSparse.begin(); it != FSparse.end();) {
            if (static_cast<size_t>(it->first) < size) {
                FDense[static_cast<size_t>(it->first)] = it->second;
                it = FSparse.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (index < FDense.size()) {
        TPDFLocation& slot = FDense[index];
        if (slot.FKind == lkNone)
            ++FCount;
        slot = location;
    } else if (FSparse.insert_or_assign(number, location).second) {
        ++FCount;
    }
    FMaxNumber = std::max(FMaxNumber, number);
}

void TPDFCrossReferenceTable::Erase(int32_t number)
{
    if (number < 0)
        return;
    if (static_cast<size_t>(number) < FDense.size()) {
        TPDFLocation& slot = FDense[static_cast<size_t>(number)];
        if (slot.FKind == lkNone)
            return;
        slot = TPDFLocation();
        --FCount;
        if (number == FMaxNumber) {
            // Every number above was empty, and the map holds only numbers past the array.
            FMaxNumber = 0;
            for (size_t i = static_cast<size_t>(number); i-- > 0;) {
                if (FDense[i].FKind != lkNone) {
                    FMaxNumber = static_cast<int32_t>(i);
                    break;
                }
            }
        }
    } else if (FSparse.erase(number) > 0) {
        --FCount;
        if (number == FMaxNumber)
            RecomputeMaxNumber();
    }
}

void TPDFCrossReferenceTable::EraseIf(const std::function<bool(const TPDFLocation&)>& predicate)
{
    for (TPDFLocation& location : FDense) {
        if (location.FKind != lkNone && predicate(location)) {
            location = TPDFLocation();
            --FCount;
        }
    }
    FCount -= std::erase_if(FSparse, [&](const auto& entry) { return predicate(entry.second); });
    // Done once at the end, since entries may have gone from both stores.
    RecomputeMaxNumber();
}

void TPDFCrossReferenceTable::Clear()
{
    FDense = {};
    FSparse.clear();
    FCount = 0;
    FMaxNumber = 0;
}

// Array numbers come in ascending order, map numbers in no set order. The action must not add or
// remove entries, as that can invalidate the walk.
void TPDFCrossReferenceTable::ForEachNumber(const std::function<void(int32_t)>& action) const
{
    for (size_t i = 0; i < FDense.size(); ++i) {
        if (FDense[i].FKind != lkNone)
            action(static_cast<int32_t>(i));
    }
    for (const auto& entry : FSparse)
        action(entry.first);
}

void TPDFCrossReferenceTable::RecomputeMaxNumber()
{
    FMaxNumber = 0;
    for (const auto& entry : FSparse)
        FMaxNumber = std::max(FMaxNumber, entry.first);
    for (size_t i = FDense.size(); i-- > 0;) {
        if (FDense[i].FKind != lkNone) {
            FMaxNumber = std::max(FMaxNumber, static_cast<int32_t>(i));
            break;
        }
    }
}

} // namespace quillan
