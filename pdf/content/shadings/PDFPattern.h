#pragma once

#include "pdf/content/interpreter/PDFFormXObject.h"
#include "PDFShading.h"

namespace quillan {

class TPDFDocumentRepository;

// What a fill or stroke paints instead of a flat colour. Read once from the resources.
class TPDFCustomPattern : public TPDFObject {
public:
    // A dictionary gives a shading pattern, a stream a tiling pattern; anything else none. A
    // Matrix entry of another length than six raises EPDFException "Incorrect matrix array
    // size".
    static TPDFPtr<TPDFCustomPattern> Parse(TPDFDocumentRepository* repository, TPDFBase* object);

    std::string GetTypeName() const override { return "Pattern"; }
    virtual int GetPatternType() const = 0;

    // Pattern space to the default space of the content that uses the pattern.
    TPDFTransformationMatrix FMatrix;

protected:
    void ReadMatrix(TPDFDictionary* dictionary);
};

using TPDFCustomPatternPtr = TPDFPtr<TPDFCustomPattern>;

// Type 2: a shading painted over the area, in pattern space.
class TPDFShadingPattern : public TPDFCustomPattern {
public:
    int GetPatternType() const override { return 2; }

    // None when the shading cannot be painted: the pattern then paints nothing.
    TPDFCustomShadingPtr FShading;
};

// Type 1: a cell of content repeated at XStep, YStep across the area.
class TPDFTilingPattern : public TPDFCustomPattern {
public:
    static constexpr int FColoredPaintType = 1;
    static constexpr int FUncoloredPaintType = 2;

    int GetPatternType() const override { return 1; }

    // Uncoloured cells are painted in the colour given with the pattern.
    bool FColored = true;
    int FTilingType = 1;
    TRectF FBoundingBox;
    double FXStep = 0;
    double FYStep = 0;
    // The cell's content with its resources and box, drawn like a form (its matrix unused).
    TPDFFormXObjectPtr FForm;
};

// Registers the builder of the Pattern resource kind.
void PDFRegisterPatternClasses();

} // namespace quillan
