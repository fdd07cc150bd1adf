/*
 * Keeps entries in a vector in insertion order and finds them through IndexOf, which scans the
 * vector until a hash index of key positions exists. Set and Remove must keep that index in step
 * with the vector.
 */
#include "PDFObjectMap.h"

#include "PDFBase.h"

namespace quillan {

ptrdiff_t TPDFObjectMap::IndexOf(std::string_view key) const
{
    if (FIndex) {
        auto found = FIndex->find(key);
        return found == FIndex->end() ? -1 : static_cast<ptrdiff_t>(found->second);
    }
    for (size_t i = 0; i < FEntries.size(); ++i) {
        if (FEntries[i].first == key)
            return static_cast<ptrdiff_t>(i);
    }
    return -1;
}

TPDFBase* TPDFObjectMap::Find(std::string_view key) const
{
    ptrdiff_t index = IndexOf(key);
    return index < 0 ? nullptr : FEntries[static_cast<size_t>(index)].second.Get();
}

void TPDFObjectMap::Set(std::string_view key, TPDFBase* value)
{
    ptrdiff_t index = IndexOf(key);
    if (index >= 0) {
        PDFChangeValue(value, FEntries[static_cast<size_t>(index)].second);
        return;
    }
    FEntries.emplace_back(std::string(key), TPDFPtr<TPDFBase>(value));
    // An existing index only needs the new last position; otherwise the 25th entry is the one that
    // first builds it.
    if (FIndex)
        FIndex->emplace(FEntries.back().first, FEntries.size() - 1);
    else if (FEntries.size() > IndexThreshold)
        RebuildIndex();
}

void TPDFObjectMap::Remove(std::string_view key)
{
    ptrdiff_t index = IndexOf(key);
    if (index < 0)
        return;
    FEntries.erase(FEntries.begin() + index);
    // Erasing moves every later entry down by one, so the stored positions after it would be
    // wrong.
    if (FIndex)
        RebuildIndex();
}

void TPDFObjectMap::Clear()
{
    FEntries.clear();
    FIndex.reset();
}

void TPDFObjectMap::RebuildIndex()
{
    FIndex = std::make_unique<TIndex>();
    FIndex->reserve(FEntries.size() * 2);
    for (size_t i = 0; i < FEntries.size(); ++i)
        FIndex->emplace(FEntries[i].first, i);
}

} // namespace quillan
