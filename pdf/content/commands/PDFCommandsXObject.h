#pragma once

#include "PDFCommand.h"
#include "PDFContentOperators.h"
#include "pdf/content/images/PDFDocumentImage.h"
#include "pdf/document/PDFResources.h"

namespace quillan {

// XObject, inline image and shading operators.

// Do name
class TPDFPaintXObjectCommand : public TPDFCustomCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFPaintXObjectCommand)
    // Looks the XObject up and keeps the resources: a form without resources of its own
    // draws with those of the content that names it.
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    // Nothing happens when the resources held no XObject of the name.
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    std::string FXObjectName;
    TPDFObjectPtr FXObject;
    TPDFResourcesPtr FResources;
};

// An inline image (BI ... ID ... EI), made by the parser rather than the factory; it paints
// like Do with the image.
class TPDFPaintImageCommand : public TPDFPaintXObjectCommand {
public:
    static constexpr std::string_view ClassName = "BI";
    std::string_view GetName() const override { return ClassName; }

    explicit TPDFPaintImageCommand(TPDFDocumentImage* image = nullptr) { FXObject = image; }
    // The operands of Do do not apply.
    void Create(TPDFCommandOperandStack& /*operands*/, TPDFResources* resources) override { FResources = resources; }
    TPDFDocumentImage* GetImage() const { return dynamic_cast<TPDFDocumentImage*>(FXObject.Get()); }
    // BI, the dictionary as written, ID, one space, the data, then EI on a line of its own.
    void Write(std::string& stream, TPDFResources* resources) const override;
};

// sh name
class TPDFPaintShadingPatternCommand : public TPDFCustomCommand {
public:
    QUILLAN_OPERATOR_CLASS_NAME(TPDFPaintShadingPatternCommand)
    void Create(TPDFCommandOperandStack& operands, TPDFResources* resources) override;
    // Nothing happens when the resources held no shading of the name.
    void Execute(IPDFCommandInterpreter& interpreter) override;
    void Write(std::string& stream, TPDFResources* resources) const override;

    std::string FShadingName;
    TPDFObjectPtr FShading;
};

} // namespace quillan
