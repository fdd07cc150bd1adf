#pragma once

#include "PDFDocumentParser.h"

#include <cstdint>
#include <string>

namespace quillan {

// What reading a whole file object by object found.
struct TPDFStructureReport {
    TPDFVersion Version = v1_7;
    bool HasHeader = true;
    // The cross-reference data could not be used and the file was scanned instead.
    bool Rebuilt = false;
    bool HasTrailer = false;
    int Objects = 0;
    int Streams = 0;
    int FailedObjects = 0;
    uint64_t DecodedBytes = 0;
};

// Reads the cross-reference chain (rebuilding when it cannot be used or names no readable
// catalog), then resolves every object and decodes every stream.
TPDFStructureReport PDFCheckStructure(std::string file);

} // namespace quillan
