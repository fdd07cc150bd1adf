#pragma once

#include "PDFDestination.h"

#include <string>

namespace quillan {

class TPDFReaderDictionary;

// Where a link, bookmark or jump leads: a destination, or the name of one that is looked up
// in the document's named destinations on first use.
class TPDFDestinationInfo {
public:
    TPDFDestinationInfo() = default;
    // The value of Dest or D: an array is parsed at once; a name or string is kept for later;
    // a reference leads to an array, a dictionary with D, a jump action, or a name. Any other
    // kind is a format error.
    TPDFDestinationInfo(TPDFCatalog* catalog, TPDFBase* value);

    bool IsValid() const { return FDestination || !FName.empty(); }
    // The destination, the name resolved on the first call; none when it leads nowhere.
    TPDFCustomDestination* GetDestination();
    const std::string& GetName() const { return FName; }

private:
    TPDFCatalog* FCatalog = nullptr;
    TPDFPtr<TPDFCustomDestination> FDestination;
    std::string FName;
    bool FNameResolved = false;
};

} // namespace quillan
