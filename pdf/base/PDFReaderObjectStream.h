#pragma once

#include "PDFBase.h"

namespace quillan {

// The objects of a decoded object stream, by index.
class TPDFReaderObjectStream : public TPDFBase {
public:
    // Reads N objects from offset First of the decoded data; a stream without N or First
    // holds no objects.
    TPDFReaderObjectStream(TPDFStream& stream, TPDFCustomRepository* repository);
    TPDFBaseType GetObjectType() const override { return otObjectStream; }

    int Count() const { return static_cast<int>(FObjects.size()); }
    // An index outside the list raises EPDFIndexError.
    TPDFBase* GetObject(int index) const;

private:
    std::vector<TPDFBasePtr> FObjects;
};

} // namespace quillan
