#pragma once

#include "PDFViewRotation.h"
#include "pdf/common/PDFReferencedObject.h"

#include <functional>

namespace quillan {

class TPDFDocumentRepository;

// The viewer-wide state of one document: the view rotation, and the way to the repository's
// font and image caches.
class TPDFDocumentState : public TPDFReferencedObject {
public:
    explicit TPDFDocumentState(TPDFDocumentRepository* repository = nullptr) : FRepository(repository) {}

    TPDFViewRotation GetRotationAngle() const { return FRotationAngle; }
    // Tells FOnRotationAngleChanged when the value changes.
    void SetRotationAngle(TPDFViewRotation angle);

    TPDFDocumentRepository* GetRepository() const { return FRepository; }
    void SetRepository(TPDFDocumentRepository* repository) { FRepository = repository; }
    TPDFReferencedObject* GetFontDataStorage() const;
    TPDFReferencedObject* GetImageDataStorage() const;

    std::function<void()> FOnRotationAngleChanged;

private:
    TPDFViewRotation FRotationAngle = ra0;
    // Not counted: the document owns both the state and the repository.
    TPDFDocumentRepository* FRepository;
};

} // namespace quillan
