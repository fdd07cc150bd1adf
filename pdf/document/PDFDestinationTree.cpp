/*
 * Gathers named destinations from a name tree and a flat dictionary into FValues, unparsed, and
 * parses a value when Find first asks for its name. ReadNode descends through Kids to the Names
 * arrays, carrying the object numbers of its ancestors to stop loops. Parsed results stay in
 * FParsed, which owns what Find returns.
 */
#include "PDFDestinationTree.h"

#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/common/PDFExceptions.h"

#include <algorithm>

namespace quillan {

namespace {

constexpr int MaxTreeDepth = 64;

std::string KeyText(const TPDFBase* key)
{
    return key && (key->GetObjectType() == otString || key->GetObjectType() == otName)
               ? static_cast<const TPDFString*>(key)->FValue
               : std::string();
}

} // namespace

void TPDFDestinationTree::ReadNameTree(TPDFReaderDictionary* root)
{
    std::vector<int32_t> path;
    if (root)
        ReadNode(root, 0, path);
}

void TPDFDestinationTree::ReadNode(TPDFReaderDictionary* node, int depth, std::vector<int32_t>& path)
{
    const bool numbered = node->FNumber != PDFInvalidValue && node->FNumber > 0;
    // The path holds ancestors only, so a node shared by two branches is read under both.
    // Unnumbered nodes are stopped by depth alone.
    if (depth > MaxTreeDepth || (numbered && std::count(path.begin(), path.end(), node->FNumber)))
        return;
    if (TPDFArray* names = node->GetArray("Names")) {
        // Keys and values alternate: of 5 elements, pairs 0-1 and 2-3 are read and the lone key at
        // 4 is dropped.
        for (int i = 0; i + 1 < names->Count(); i += 2)
            FValues[KeyText(node->ResolveValue(names->Elements(i)))] = names->Elements(i + 1);
        return;
    }
    TPDFArray* kids = node->GetArray("Kids");
    if (!kids)
        return;
    if (numbered)
        path.push_back(node->FNumber);
    for (int i = 0; i < kids->Count(); ++i) {
        TPDFBase* kid = node->ResolveValue(kids->Elements(i));
        if (!kid || kid->GetObjectType() != otDictionary)
            throw EPDFException("A kid of a name tree is not a dictionary.");
        ReadNode(static_cast<TPDFReaderDictionary*>(kid), depth + 1, path);
    }
    if (numbered)
        path.pop_back();
}

void TPDFDestinationTree::ReadDictionary(TPDFReaderDictionary* dests)
{
    if (!dests)
        return;
    // emplace keeps an existing entry while ReadNode overwrites one, so the tree wins in either
    // reading order.
    for (const auto& [key, value] : dests->GetObjects())
        FValues.emplace(key, value);
}

TPDFCustomDestination* TPDFDestinationTree::Find(TPDFCatalog* catalog, const std::string& name)
{
    auto parsed = FParsed.find(name);
    if (parsed != FParsed.end())
        return parsed->second.Get();
    auto value = FValues.find(name);
    if (value == FValues.end())
        return nullptr;
    TPDFPtr<TPDFCustomDestination> destination = TPDFCustomDestination::Parse(catalog, value->second.Get());
    if (destination)
        destination->UseIndexAsPage();
    // A null result is stored too and not tried again; if Parse throws, nothing is stored.
    return (FParsed[name] = std::move(destination)).Get();
}

} // namespace quillan
