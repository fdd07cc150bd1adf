#pragma once

#include "PDFDestination.h"

#include <map>
#include <string>

namespace quillan {

class TPDFReaderDictionary;

// The document's named destinations: the Dests name tree of the catalog's Names dictionary,
// and the older Dests dictionary of the catalog. Values are parsed on first lookup.
class TPDFDestinationTree {
public:
    // Reads the tree's leaves. Kids that are neither dictionaries nor references are format
    // errors; a tree that leads back into itself, or deeper than any real one, ends there.
    void ReadNameTree(TPDFReaderDictionary* root);
    // Adds the entries of an old-style Dests dictionary (the tree's entries win).
    void ReadDictionary(TPDFReaderDictionary* dests);
    TPDFCustomDestination* Find(TPDFCatalog* catalog, const std::string& name);
    size_t GetCount() const { return FValues.size(); }

private:
    void ReadNode(TPDFReaderDictionary* node, int depth, std::vector<int32_t>& path);

    std::map<std::string, TPDFBasePtr> FValues;
    std::map<std::string, TPDFPtr<TPDFCustomDestination>> FParsed;
};

} // namespace quillan
