/*
 * Keeps the view rotation, announces its changes, and passes requests for the font and image
 * caches to the repository, answering null without one.
 */
#include "PDFDocumentState.h"

#include "pdf/base/PDFDocumentRepository.h"

namespace quillan {

void TPDFDocumentState::SetRotationAngle(TPDFViewRotation angle)
{
    // Setting the current angle again does not call the handler.
    if (FRotationAngle == angle)
        return;
    FRotationAngle = angle;
    if (FOnRotationAngleChanged)
        FOnRotationAngleChanged();
}

TPDFReferencedObject* TPDFDocumentState::GetFontDataStorage() const
{
    return FRepository ? FRepository->GetFontDataStorage() : nullptr;
}

TPDFReferencedObject* TPDFDocumentState::GetImageDataStorage() const
{
    return FRepository ? FRepository->GetImageDataStorage() : nullptr;
}

} // namespace quillan
