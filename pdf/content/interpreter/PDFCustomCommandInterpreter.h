#pragma once

#include "pdf/content/commands/PDFCommand.h"
#include "PDFCommandInterpreter.h"
#include "PDFFormXObject.h"
#include "PDFGraphicsState.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/document/PDFViewRotation.h"
#include "pdf/fonts/PDFFontEncoding.h"

#include <array>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace quillan {

class TPDFDocumentImage;
class TPDFDocumentState;
class TPDFOptionalContent;
class TPDFPage;
struct TPDFVerticalMetrics;

// What the interpreter needs of an annotation to draw its appearance. The annotation layer
// implements it on its annotation objects and hands them over in the export parameters.
class IPDFAnnotationAppearance {
public:
    virtual bool GetIsVisible() const = 0;
    // The appearance form for the document's current state; none when there is none.
    virtual TPDFFormXObjectPtr GetAppearanceForm(TPDFDocumentState* state) = 0;
    // The annotation's rectangle on the page, in user space (Top the larger y).
    virtual TRectF GetRect() const = 0;
    // Whether the annotation belongs on paper (printing) or on the screen, as its flags say.
    virtual bool GetIsVisibleFor(bool /*printing*/) const { return true; }
    // The layer entry (OC) that can hide the annotation; none when it has none.
    virtual const TPDFBase* GetOptionalContent() const { return nullptr; }

protected:
    ~IPDFAnnotationAppearance() = default;
};

// What a caller hands to the interpreter for one page.
struct TPDFExportParameters {
    TPDFExportParameters() = default;
    // The rotation defaults to the state's view rotation.
    explicit TPDFExportParameters(TPDFDocumentState* state);
    virtual ~TPDFExportParameters() = default;

    TPDFDocumentState* FDocumentState = nullptr;
    TPDFViewRotation Angle = ra0;
    // Objects that implement IPDFAnnotationAppearance; others are passed over.
    std::vector<TPDFObjectPtr> Annotations;
    // Set by the interpreter: the crop box, else the media box.
    TRectF Bounds;
    // Returns true when the work must stop.
    std::function<bool()> CancelCallback;
    // Device pixels per user-space unit.
    float ScaleFactor = 1;
    // Receives the errors absorbed while the page is read and drawn; none keeps whatever log
    // the calling thread already has.
    TPDFWarningLog* Warnings = nullptr;
};

// A size in whole device pixels.
struct TPDFPixelSize {
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const TPDFPixelSize&, const TPDFPixelSize&) = default;
};

// Executes command lists for one page at a time against the graphics state. Everything that
// touches pixels is an empty virtual operation for a subclass (renderer, text recogniser) to
// fill in. Not thread-safe: one interpreter per thread; several may run at once.
class TPDFCustomCommandInterpreter : public IPDFCommandInterpreter, public IPDFPageExporter {
public:
    // Forms nested deeper than this are not drawn: real documents nest a handful of levels.
    static constexpr int MaxFormDepth = 32;
    // Forms drawn in one export beyond this are skipped, so that forms drawing each other
    // many times over cannot multiply into endless work.
    static constexpr int MaxFormCount = 200000;
    // Saved states beyond this depth are only counted, so that content with endless q keeps
    // memory bounded; the matching Q are absorbed by the count.
    static constexpr int MaxStateStackDepth = 10000;

    TPDFCustomCommandInterpreter();
    virtual ~TPDFCustomCommandInterpreter();
    TPDFCustomCommandInterpreter(const TPDFCustomCommandInterpreter&) = delete;
    TPDFCustomCommandInterpreter& operator=(const TPDFCustomCommandInterpreter&) = delete;

    // Draws the page under its lock.
    void Export(TPDFPage* page, const TPDFExportParameters& parameters) override;
    void ExportAndPack(TPDFPage* page, const TPDFExportParameters& parameters);
    // Executes any command list as page content; AfterExport runs even when it fails.
    void Export(const TPDFCommandList& commands, const TPDFExportParameters& parameters);

    // Geometry of the page being drawn.
    TPDFPixelSize GetActualSize() const { return FActualSize; }
    const TRectF& GetBounds() const { return FParameters.Bounds; }
    // [s 0 0 -s ox oy]: the page's unscaled, rotated space to device pixels.
    TPDFTransformationMatrix GetDeviceTransformationMatrix() const;
    // The effective page rotation in radians.
    double GetRotationAngle() const;
    const TPDFTransformationMatrix& GetTransformMatrix() const { return FGraphicsState->FTransformMatrix; }
    // A point of the page's rotated space (after the CTM) in device pixels.
    TPointF ToDevicePoint(TPointF point) const;
    // The device size of a box under the matrix: each side the longer of its two edges, at
    // least 1; (0, 0) for an empty box.
    TSizeF TransformSize(const TPDFTransformationMatrix& matrix, const TRectF& box) const;
    int32_t GetAngle() const { return FAngle; }
    const TRectF& GetClipBounds() const { return FClipBounds; }
    const std::array<TPointF, 4>& GetTransformedBoundingBox() const { return FTransformedBoundingBox; }
    const TPDFTransformationMatrix& GetTilingTransformMatrix() const { return FTilingTransformMatrix; }
    const TPDFExportParameters& GetParameters() const { return FParameters; }

    TPDFGraphicsState& GetGraphicsState() { return *FGraphicsState; }
    const TPDFGraphicsState& GetGraphicsState() const { return *FGraphicsState; }
    TPDFTextState& GetTextState() { return FGraphicsState->FTextState; }
    int GetStateStackDepth() const { return static_cast<int>(FGraphicsStateStack.size()); }
    // True once the cancel callback said so during this export.
    bool GetIsCancelled() const { return FCancelled; }
    // Whether the page's own annotations are drawn after its content when the parameters
    // bring none: drawing interpreters say yes, readers of the content no.
    virtual bool GetDrawsAnnotations() const { return false; }
    // Whether the drawing goes to paper: annotations then follow their print flag.
    virtual bool GetIsPrinting() const { return false; }

    void BeginMarkedContent(std::string_view tag, TPDFDictionary* properties) override;
    void EndMarkedContent() override;
    bool GetIsContentHidden() const override { return FHiddenDepth > 0; }
    // Whether content marked with the layer dictionary (a group or a membership dictionary)
    // is shown; none is shown.
    bool IsOptionalContentVisible(const TPDFBase* optionalContent);

    // Geometry of the text shown last.
    const TPDFTransformationMatrix& GetActualTextMatrix() const { return FActualTextMatrix; }
    double GetActualTextAngle() const { return FActualTextAngle; }
    double GetActualTextSkewAngle() const { return FActualTextSkewAngle; }
    double GetActualTextWidthFactor() const { return FActualTextWidthFactor; }
    double GetActualTextHeightFactor() const { return FActualTextHeightFactor; }
    // Whether the text shown last is set in vertical writing (a vertical CMap).
    bool GetActualTextIsVertical() const { return FActualTextVertical; }
    // Vertical writing, in the page's rotated space: the unit vector down the column, and the
    // vector from a glyph's vertical origin to its horizontal origin, where it is drawn from.
    TPointF GetActualColumnDirection() const;
    TPointF GetVerticalOriginShift(const TPDFVerticalMetrics& metrics) const;

    // IPDFCommandInterpreter
    void ExecuteCommand(const TPDFCommandList& commands) override;
    void UnknownCommand(std::string_view /*name*/) override {}
    void AppendPathBezierSegment(TPointF /*p2*/, TPointF /*p3*/) override {}
    void AppendPathBezierSegment(TPointF /*p1*/, TPointF /*p2*/, TPointF /*p3*/) override {}
    void AppendPathLineSegment(TPointF /*point*/) override {}
    void AppendRectangle(float /*x*/, float /*y*/, float /*width*/, float /*height*/) override {}
    void BeginPath(TPointF /*point*/) override {}
    void ClosePath() override {}
    void Clip(bool nonzero) override { ClipPaths(nonzero); }
    void FillPaths(bool /*nonzero*/) override {}
    void StrokePaths() override {}
    void TransformPaths() override {}
    void RecreatePaths() override {}
    void PaintXObject(TPDFObject* xobject, TPDFResources* resources) override;
    void DrawShading(TPDFObject* /*shading*/) override {}
    void SetColorForNonStrokingOperations(TPDFColor* color) override;
    void SetColorForStrokingOperations(TPDFColor* color) override;
    void SetColorSpaceForNonStrokingOperations(TPDFCustomColorSpace* space) override;
    void SetColorSpaceForStrokingOperations(TPDFCustomColorSpace* space) override;
    void SetFlatnessTolerance(double value) override;
    void SetLineCapStyle(TPDFLineCapStyle style) override;
    void SetLineJoinStyle(TPDFLineJoinStyle style) override;
    void SetLineStyle(TPDFLineStyle* style) override;
    void SetLineWidth(double value) override;
    void SetMiterLimit(double value) override;
    void BeginText() override;
    void EndText() override {}
    void SetCharacterSpacing(double value) override;
    void SetTextFont(TPDFObject* font, double size, TPDFResources* resources) override;
    void SetTextLeading(double value) override;
    void SetTextHorizontalScaling(double value) override;
    void SetTextMatrix(TPointF offset) override;
    void SetTextMatrix(const TPDFTransformationMatrix& matrix) override;
    void SetTextRenderingMode(TPDFTextRenderingMode mode) override;
    void SetTextRise(double value) override;
    void SetWordSpacing(double value) override;
    void DrawString(const TPDFBytes& bytes) override;
    void DrawString(const TPDFBytes& bytes, const std::vector<double>& offsets) override;
    void MoveToNextLine() override;
    void ApplyGraphicsStateParameters(TPDFObject* parameters) override;
    void ModifyTransformationMatrix(const TPDFTransformationMatrix& matrix) override;
    void SaveState() override;
    void RestoreState() override;
    void SetRenderingIntent(TPDFRenderingIntent intent) override;

    // Draws a form in the current state: its matrix applied, clipped to its box, with states
    // saved inside it unable to reach outside. A form already being drawn (a form that
    // draws itself, directly or through others) is not drawn again.
    virtual void DrawForm(TPDFFormXObject* form, TPDFResources* resources);
    // In the base a group is drawn as a plain form.
    virtual void DrawTransparencyGroup(TPDFGroupForm* form, TPDFResources* resources);
    virtual void DrawImage(TPDFDocumentImage* /*image*/) {}

protected:
    // Whether text in the current rendering mode is drawn.
    virtual bool CheckRenderingMode();
    // The device offset of the page.
    virtual TPointF GetBoundsOffset() { return {}; }
    virtual void BeforeExport() { Initialize(); }
    virtual void AfterExport() { Finalize(); }
    virtual void AfterExportPage(TPDFPage* /*page*/) {}
    virtual void DoExport(const TPDFCommandList& commands);
    virtual void Initialize();
    virtual void Finalize() {}
    virtual void InitializeClipBounds(TPointF topLeft, TPointF bottomRight);
    virtual void InitializeTransformMatrix();
    virtual void ClipPaths(bool /*nonzero*/) {}
    // One run of glyphs: location is the origin of the first glyph in the page's rotated
    // space, positions one cumulative advance per glyph along the text direction (see
    // GetActualTextAngle), in the same units. In vertical writing location is the first
    // glyph's vertical origin and the positions run down the column (see
    // GetActualColumnDirection).
    virtual void DrawString(TPointF /*location*/, const TPDFStringData& /*stringData*/,
                            const std::vector<double>& /*positions*/)
    {
    }
    // Draws the appearances of the parameters' annotations after the page content.
    virtual void ExportAnnotation();

    // Asks the cancel callback; once it says stop, every later test says stop too.
    bool IsCancelled();
    // The matrix that maps the form's box, after its matrix, onto the rectangle.
    static TPDFTransformationMatrix CalculateAnnotationMatrix(const TPDFFormXObject& form, const TRectF& rect);

    std::unique_ptr<TPDFGraphicsState> FGraphicsState;
    std::vector<std::unique_ptr<TPDFGraphicsState>> FGraphicsStateStack;
    // Q does not pop the stack below this depth.
    size_t FGraphicsStateStackLock = 0;
    // Saves beyond MaxStateStackDepth, not stored.
    int FSkippedSaves = 0;
    TPDFTransformationMatrix FTilingTransformMatrix;
    std::vector<TPDFTransformationMatrix> FTilingTransformMatrixStack;
    TPDFTransformationMatrix FActualTextMatrix;
    double FActualTextAngle = 0;
    double FActualTextSkewAngle = 0;
    double FActualTextWidthFactor = 1;
    double FActualTextHeightFactor = 1;
    bool FActualTextVertical = false;
    TPDFPixelSize FActualSize;
    int32_t FAngle = 0;
    TPointF FBoundsOffset;
    TRectF FClipBounds;
    std::array<TPointF, 4> FTransformedBoundingBox{};
    TPDFExportParameters FParameters;

    // The form's commands for this export, parsed on first use.
    TPDFCommandListPtr GetFormCommands(TPDFFormXObject* form, TPDFResources* resources);
    // DrawForm without the form's matrix when applyMatrix is false: for a caller that has
    // mapped the form's space already.
    void DrawFormContent(TPDFFormXObject* form, TPDFResources* resources, bool applyMatrix);
    // Makes this interpreter part of the outer one's drawing (an offscreen group or mask):
    // forms the outer one is drawing count as being drawn here, nesting depth and the form
    // budget are shared, and its cancel test applies.
    void SetOuterInterpreter(TPDFCustomCommandInterpreter* outer) { FOuterInterpreter = outer; }

private:
    struct TFormCommands {
        // Held so that the key's address stays this form's for the whole export.
        TPDFFormXObjectPtr Form;
        TPDFResourcesPtr Resources;
        TPDFCommandListPtr Commands;
    };

    // Whether the form is being drawn already: the same object, or the same stream reached
    // through other resources.
    bool IsFormBeingDrawn(const TPDFFormXObject* form) const;
    // Forms being drawn here and by the outer interpreters.
    size_t GetFormDepth() const;
    // The interpreter that keeps the form budget.
    TPDFCustomCommandInterpreter& GetOutermostInterpreter();

    // The forms being drawn, innermost last.
    std::vector<const TPDFFormXObject*> FFormStack;
    TPDFCustomCommandInterpreter* FOuterInterpreter = nullptr;
    // Dropped after each export: the lists hold resources that hold the forms.
    std::map<std::pair<const void*, const void*>, TFormCommands> FFormCommands;
    int FFormCount = 0;
    bool FCancelled = false;
    // The page's layers; none outside a page (everything is shown then).
    TPDFOptionalContent* FOptionalContent = nullptr;
    // Whether each open marked-content sequence hides its content, and how many do.
    std::vector<bool> FMarkedContentHidden;
    int FHiddenDepth = 0;
};

} // namespace quillan
