#pragma once

#include "PDFResources.h"

namespace quillan {

// A node or page of the page tree with the attributes a page may inherit from its parents.
class TPDFPageTreeObject : public TPDFObject {
public:
    // Reads the boxes, UserUnit, Rotate and Resources. A value of the wrong kind counts as
    // missing, so that one damaged attribute does not fail the whole document.
    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    // The owner when it is a tree object: a page's parent is the list holding it, a list's
    // parent is its node.
    TPDFPageTreeObject* GetParent() const;

    // Own value, else the parent's (recursively); the empty rectangle at the root.
    TRectF GetMediaBox() const;
    // Own crop box, else the media box (own or inherited); never taken from parents.
    TRectF GetCropBox() const;
    // Own Rotate, else the parent's (recursively); 0 at the root.
    int32_t GetRotationAngle() const;
    // Own value when not 0, else the parent's; 1 at the root.
    int32_t GetUserUnit() const;
    // Own resources, else the parent's (recursively); none at the root.
    TPDFResources* GetResources() const;

    TRectF FMediaBox;
    TRectF FCropBox;
    TRectF FArtBox;
    TRectF FBleedBox;
    TRectF FTrimBox;
    int32_t FRotationAngle = 0;
    bool FUseParentRotationAngle = true;
    // 0 until read: an object that reads no attributes leaves the value to its parent.
    int32_t FUserUnit = 0;
    TPDFResourcesPtr FResources;
};

} // namespace quillan
