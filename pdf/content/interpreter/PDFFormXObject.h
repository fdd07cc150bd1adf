#pragma once

#include "pdf/content/commands/PDFCommand.h"
#include "pdf/content/colorspaces/PDFCustomColorSpace.h"
#include "pdf/document/PDFResources.h"


namespace quillan {

// The Group entry of a form: how its content is composed before it meets the page.
class TPDFTransparencyGroup : public TPDFObject {
public:
    std::string GetTypeName() const override { return "Group"; }
    // CS (a colour space that cannot be built counts as missing), I and K.
    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    TPDFCustomColorSpacePtr FColorSpace;
    bool FIsolated = false;
    bool FKnockout = false;
};

// A form XObject: a content stream drawn as one object, in its own coordinate system and
// clipped to its bounding box. Annotation appearances are forms too.
class TPDFFormXObject : public TPDFStreamObject {
public:
    std::string GetTypeName() const override { return "Form"; }
    // BBox, Matrix (exactly six numbers, else EPDFException "Incorrect matrix array size"),
    // FormType and Resources.
    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    // The form's commands parsed with its own resources, or, for a form without resources
    // of its own, with those of the content that draws it. Parsed afresh on every call:
    // commands hold their resources, which hold this form, so a list kept here would keep
    // the form alive for ever; the interpreter keeps the lists for one export.
    TPDFCommandListPtr CreateCommands(TPDFResources* drawingResources);

    const TRectF& GetBBox() const { return FBBox; }
    // Without a BBox the form is not clipped.
    bool GetHasBBox() const { return FHasBBox; }
    const TPDFTransformationMatrix& GetMatrix() const { return FMatrix; }
    int32_t GetFormType() const { return FFormType; }
    // The form's own resources (shared by the document); none when it has none.
    TPDFResourcesPtr GetResources() const;

    // Builds the form object a dictionary describes: a TPDFGroupForm when it has a Group
    // entry.
    static TPDFPtr<TPDFFormXObject> Create(TPDFReaderDictionary* dictionary);

    TRectF FBBox;
    bool FHasBBox = false;
    TPDFTransformationMatrix FMatrix;
    int32_t FFormType = 1;
    // Kept to find the resources; the resources are not held here, since they hold the form.
    TPDFPtr<TPDFReaderDictionary> FDictionary;
};

using TPDFFormXObjectPtr = TPDFPtr<TPDFFormXObject>;

// A form with a transparency group.
class TPDFGroupForm : public TPDFFormXObject {
public:
    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    TPDFTransparencyGroup* GetGroup() const { return FGroup.Get(); }

    TPDFPtr<TPDFTransparencyGroup> FGroup;
};

// Registers the builder of Form XObject resources.
void PDFRegisterFormXObjectClasses();

} // namespace quillan
