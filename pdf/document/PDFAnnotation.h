#pragma once

#include "PDFAction.h"
#include "PDFDestinationInfo.h"
#include "PDFOutline.h"
#include "pdf/base/PDFReaderDictionary.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quillan {

class TPDFPage;
class TPDFCatalog;

// The bits of an annotation's F entry.
enum TPDFAnnotationFlag : int32_t {
    afInvisible = 1,
    afHidden = 2,
    afPrint = 4,
    afNoZoom = 8,
    afNoRotate = 16,
    afNoView = 32,
    afReadOnly = 64,
    afLocked = 128,
    afToggleNoView = 256,
    afLockedContents = 512,
};

enum TPDFAnnotationLineStyle { alsSolid, alsDashed };

// The Border array: corner radii, width and dash pattern.
struct TPDFAnnotationBorder {
    double FHorizontalCornerRadius = 0;
    double FVerticalCornerRadius = 0;
    double FLineWidth = 1;
    TPDFAnnotationLineStyle FLineStyle = alsSolid;
    std::vector<double> FDashPattern;
};

// The BS dictionary.
struct TPDFAnnotationBorderStyle {
    double FWidth = 1;
    // S: "S" solid, "D" dashed, "B" beveled, "I" inset, "U" underline.
    std::string FStyleName = "S";
    TPDFAnnotationLineStyle FLineStyle = alsSolid;
    std::vector<double> FDashPattern;
};

// One form of an appearance: the stream's object number and its dictionary.
struct TPDFAppearanceStream {
    int32_t FNumber = PDFInvalidValue;
    TPDFPtr<TPDFReaderDictionary> FDictionary;
};

// One of the N, R and D appearances: a form per state name (a state may have none), and the
// form used when no state chooses.
struct TPDFAnnotationAppearance {
    std::map<std::string, std::optional<TPDFAppearanceStream>> FForms;
    std::optional<TPDFAppearanceStream> FDefaultForm;
};

struct TPDFAnnotationAppearances {
    std::optional<TPDFAnnotationAppearance> FNormal;
    std::optional<TPDFAnnotationAppearance> FRollover;
    std::optional<TPDFAnnotationAppearance> FDown;
};

// A page annotation. The class is chosen by the subtype through the document-object
// registry (under "Annot." and the subtype, or "Annot." for the kinds without a class of
// their own), so that a drawing layer can register classes that also draw. Everything is
// read when the annotation is made: afterwards it is read-only and may be shared by the
// rendering threads and the user-interface thread.
class TPDFCustomAnnotation : public TPDFObject {
public:
    // More annotations on one page than this are not read.
    static constexpr size_t MaxAnnotationCount = 20000;
    // States one appearance may list.
    static constexpr size_t MaxStateCount = 1000;

    std::string GetTypeName() const override { return "Annot"; }
    // The annotation of a dictionary: none when its kind is not shown (Popup) or when it has
    // no usable rectangle. Errors in other entries leave those entries at their defaults.
    static TPDFPtr<TPDFCustomAnnotation> Parse(TPDFReaderDictionary* dictionary, TPDFPage* page);

    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    // The rectangle, normalised (Left <= Right, Bottom <= Top).
    const TRectF& GetRect() const { return FRect; }
    // Not hidden, not invisible when of a kind outside the standard ones, and a rectangle of
    // some width and height.
    bool GetVisible() const;
    bool HasFlag(TPDFAnnotationFlag flag) const { return (FFlags & flag) != 0; }
    // Whether the annotation is drawn on screen (not NoView) or on paper (Print set).
    bool GetVisibleFor(bool printing) const;
    const std::string& GetSubtype() const { return FSubtype; }
    TPDFReaderDictionary* GetDictionary() const { return FDictionary.Get(); }
    TPDFPage* GetPage() const { return FPage; }
    TPDFCatalog* GetCatalog() const;
    // The border width a drawing uses: BS W, else the Border array's width.
    double GetBorderWidth() const;

    // The normal form the annotation shows: the one AS names when it exists; otherwise the
    // default form when the annotation uses it (see GetUsesDefaultForm); else none.
    std::optional<TPDFAppearanceStream> GetNormalAppearanceStream() const;
    virtual bool GetUsesDefaultForm() const { return true; }

    TPDFPtr<TPDFReaderDictionary> FDictionary;
    TPDFPage* FPage = nullptr;
    std::string FSubtype;
    TRectF FRect;
    bool FHasRect = false;
    std::string FContents;
    std::string FName;
    int32_t FFlags = 0;
    std::string FAppearanceName;
    bool FHasAppearanceName = false;
    int32_t FStructParent = PDFInvalidValue;
    // C: 0 (transparent), 1, 3 or 4 components.
    std::optional<std::vector<double>> FColor;
    // IC, the interior colour of shapes and line endings.
    std::optional<std::vector<double>> FInteriorColor;
    // CA, the constant opacity.
    double FOpacity = 1;
    std::optional<TPDFAnnotationAppearances> FAppearance;
    TPDFAnnotationBorder FBorder;
    bool FHasBorder = false;
    std::optional<TPDFAnnotationBorderStyle> FBorderStyle;
    // OC: the layer dictionary that can hide the annotation.
    TPDFBasePtr FOptionalContent;

protected:
    // Reads AP; a dictionary gives N, R and D.
    void ReadAppearance(TPDFBase* value);
};

// An annotation that does something when clicked: an action (A) or a destination (Dest).
class TPDFActionAnnotation : public TPDFCustomAnnotation {
public:
    void ReadProperties(TPDFReaderDictionary* dictionary) override;
    // The action and destination, made on the first call (user-interface thread).
    const TPDFInteractiveOperation& GetOperation();

    TPDFPtr<TPDFCustomAction> FAction;
    TPDFDestinationInfo FDestinationInfo;

private:
    std::optional<TPDFInteractiveOperation> FOperation;
};

class TPDFLinkAnnotation : public TPDFActionAnnotation {};

// The appearance characteristics of a widget (MK).
struct TPDFAppearanceCharacteristics {
    std::string FCaption;
    std::optional<std::vector<double>> FBorderColor;
    std::optional<std::vector<double>> FBackgroundColor;
    // 0, 90, 180 or 270.
    int32_t FRotation = 0;
};

// A form field's widget. The field's entries are read through the Parent chain, the way a
// field inherits them.
class TPDFWidgetAnnotation : public TPDFActionAnnotation {
public:
    // Parent chains longer than this are cut (a chain that leads back into itself ends too).
    static constexpr int MaxFieldDepth = 64;

    void ReadProperties(TPDFReaderDictionary* dictionary) override;
    bool GetUsesDefaultForm() const override;

    // The field's type ("Tx", "Btn", "Ch", "Sig"), flags (Ff) and value (V, as text).
    const std::string& GetFieldType() const { return FFieldType; }
    int32_t GetFieldFlags() const { return FFieldFlags; }
    bool IsTextField() const { return FFieldType == "Tx"; }

    // The value stored under key on the widget or its nearest field ancestor; none when
    // nothing in the chain has it.
    TPDFBasePtr GetInheritedValue(std::string_view key) const;

    TPDFAppearanceCharacteristics FAppearanceCharacteristics;
    bool FHasAppearanceCharacteristics = false;
    std::string FFieldType;
    int32_t FFieldFlags = 0;
    // The field's alternate name (TU), the hint a viewer shows.
    std::string FAlternateName;

private:
    std::vector<TPDFPtr<TPDFReaderDictionary>> FFieldChain;
};

// The field flags (Ff) that decide a text field's layout and a button's kind.
enum TPDFFieldFlag : int32_t {
    ffMultiline = 1 << 12,
    ffPassword = 1 << 13,
    ffComb = 1 << 24,
    ffPushButton = 1 << 16,
};

// Every other shown kind: markup annotations (Text, FreeText, Line, Square, Circle, Polygon,
// PolyLine, Highlight, Underline, Squiggly, StrikeOut, Ink, Stamp...) and the rest, drawn by
// their appearance, or for the common markup kinds from their own entries.
class TPDFMarkupAnnotation : public TPDFCustomAnnotation {
public:
    // Points one list may hold; more are cut.
    static constexpr size_t MaxPointCount = 100000;

    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    // QuadPoints, Vertices, L: flat lists of x, y.
    std::vector<double> FQuadPoints;
    std::vector<double> FVertices;
    std::vector<double> FLine;
    // LE: the line-ending names of Line and PolyLine.
    std::vector<std::string> FLineEndings;
    std::vector<std::vector<double>> FInkList;
    // RD: the inner margins of Square, Circle and FreeText.
    std::vector<double> FRectDifferences;
    // DA and Q of FreeText.
    std::string FDefaultAppearance;
    int32_t FQuadding = 0;
};

// Registers the annotation classes.
void PDFRegisterAnnotationClasses();

// Hit codes the viewer uses for annotations.
constexpr int32_t PDFHitCodeButton = 2;
constexpr int32_t PDFHitCodeHyperlink = 8;
constexpr int32_t PDFHitCodeTextBox = 12;

// What lies under a point of a page: the topmost visible link or form field there.
struct TPDFAnnotationHit {
    TPDFPtr<TPDFCustomAnnotation> Annotation;
    // PDFHitCodeHyperlink, PDFHitCodeTextBox or PDFHitCodeButton; 0 when nothing was hit.
    int32_t HitCode = 0;
    // The text a viewer shows for it: a link's URI, a text field's alternate name, a button's
    // caption (empty for a button that does nothing).
    std::string Hint;
    // What clicking does; Operation.GetTarget() is where a jump leads (invalid otherwise),
    // and a URI action's FURI the address to open.
    TPDFInteractiveOperation Operation;

    bool IsValid() const { return HitCode != 0; }
    // Whether the viewer shows the hand cursor: the annotation does something.
    bool GetHasOperation() const { return Operation.IsValid(); }
};

// The link or form field at a point of the page, in the page's default user space (the
// coordinates of its MediaBox, y upwards); the last one listed in Annots wins, as it is drawn
// on top. Hidden annotations and other kinds are passed over. Call on the user-interface
// thread; it reads the page's annotations (which rendering shares) but never waits for a
// rendering.
TPDFAnnotationHit PDFFindAnnotationAt(TPDFPage& page, TPointF point);

} // namespace quillan
