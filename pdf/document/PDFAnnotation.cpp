/*
 * Reads a page's annotations: their place, flags, colours, borders, appearance forms and what a
 * click on them does. Parse picks a class by subtype, sets the page and then reads the dictionary;
 * the overrides of ReadProperties call their base first and build on what it has set. Many damaged
 * optional entries fall back to a default, while a missing rectangle drops the annotation. For
 * drawing, the visibility methods and GetNormalAppearanceStream tell whether and with which form
 * it appears. A click goes through GetOperation, which looks up the destination on first use and
 * keeps it.
 */
#include "PDFAnnotation.h"

#include "PDFCatalog.h"
#include "PDFPage.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/base/PDFUtils.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace quillan {

namespace {

// Annotation classes share the registry with the actions, which use plain names. The prefix keeps
// the Sound and Movie annotations from being made as the actions of the same name.
constexpr std::string_view RegistryPrefix = "Annot.";

bool IsNumber(const TPDFBase* object)
{
    return object && (object->GetObjectType() == otInteger || object->GetObjectType() == otDouble);
}

// The finite number a value holds; fallback for anything else.
double NumberOr(const TPDFBase* object, double fallback)
{
    if (!IsNumber(object))
        return fallback;
    const double value = object->GetDoubleValue();
    return std::isfinite(value) ? value : fallback;
}

// Follows a reference and returns a direct value, null included, as it is. The result is also null
// for a reference without a repository or a valid number, so callers test it before use.
TPDFBasePtr Resolve(TPDFCustomRepository* repository, TPDFBase* value)
{
    if (value && value->GetObjectType() == otIndirectReference) {
        if (!repository || value->FNumber == PDFInvalidValue)
            return nullptr;
        return repository->ResolveObject(value->FNumber);
    }
    return value;
}

// The numbers of an array (references followed), at most limit of them; non-numbers are
// passed over.
std::vector<double> ReadNumbers(TPDFCustomRepository* repository, TPDFBase* value, size_t limit)
{
    std::vector<double> numbers;
    TPDFBasePtr resolved = Resolve(repository, value);
    if (!resolved || resolved->GetObjectType() != otArray)
        return numbers;
    auto* array = static_cast<TPDFArray*>(resolved.Get());
    // The limit counts the numbers accepted, not the elements seen: [1 /X 2] with a limit of 2
    // gives {1, 2}. The size of the result therefore tells how many numbers were usable, not where
    // they stood.
    for (int i = 0; i < array->Count() && numbers.size() < limit; ++i) {
        TPDFBasePtr element = Resolve(repository, array->Elements(i));
        if (IsNumber(element.Get()) && std::isfinite(element->GetDoubleValue()))
            numbers.push_back(std::clamp(element->GetDoubleValue(), -1e7, 1e7));
    }
    return numbers;
}

std::optional<std::vector<double>> ReadColor(TPDFReaderDictionary* dictionary, std::string_view key)
{
    TPDFBase* value = nullptr;
    if (!dictionary->TryGetObject(key, value) || !value)
        return std::nullopt;
    // Five are read although a colour has at most four, so that a longer array is refused below
    // instead of being cut to a valid length. An empty result is kept and differs from nullopt:
    // the entry is there but gives no components.
    std::vector<double> components = ReadNumbers(dictionary->GetRepository(), value, 5);
    if (components.size() != 0 && components.size() != 1 && components.size() != 3 && components.size() != 4)
        return std::nullopt;
    for (double& component : components)
        component = std::clamp(component, 0.0, 1.0);
    return components;
}

// A dash pattern: dashed when it has two or more elements, or one that is not zero.
TPDFAnnotationLineStyle ReadDash(TPDFCustomRepository* repository, TPDFBase* value, std::vector<double>& pattern)
{
    TPDFBasePtr resolved = Resolve(repository, value);
    // A bare number counts as a pattern of one element, so 4 is read like [4] and gives a dashed
    // line.
    if (IsNumber(resolved.Get()))
        pattern = {NumberOr(resolved.Get(), 0)};
    else
        pattern = ReadNumbers(repository, resolved.Get(), 16);
    // Negative lengths become 0 before the test. So [-4] turns into {0}, counts as solid and is
    // cleared, while [0 3] has two elements and stays dashed.
    for (double& length : pattern)
        length = std::max(0.0, length);
    if (pattern.size() >= 2 || (pattern.size() == 1 && pattern[0] != 0))
        return alsDashed;
    pattern.clear();
    return alsSolid;
}

std::optional<TPDFAppearanceStream> ReadAppearanceStream(TPDFCustomRepository* repository, TPDFBase* value)
{
    // Only a reference will do, because the form is kept by its object number. For anything else
    // the empty result lets ReadAppearanceEntry try the value as a dictionary of states.
    if (!value || value->GetObjectType() != otIndirectReference || !repository)
        return std::nullopt;
    const int32_t number = value->FNumber;
    TPDFBasePtr object = repository->ResolveObject(number);
    if (!object || object->GetObjectType() != otStream)
        return std::nullopt;
    auto* dictionary = dynamic_cast<TPDFReaderDictionary*>(static_cast<TPDFStream*>(object.Get())->GetDictionary());
    if (!dictionary)
        return std::nullopt;
    return TPDFAppearanceStream{number, dictionary};
}

// One of N, R, D: a stream is the default form itself; a dictionary maps states to forms.
std::optional<TPDFAnnotationAppearance> ReadAppearanceEntry(TPDFCustomRepository* repository, TPDFBase* value)
{
    if (!value)
        return std::nullopt;
    TPDFAnnotationAppearance appearance;
    if (auto form = ReadAppearanceStream(repository, value)) {
        appearance.FDefaultForm = form;
        return appearance;
    }
    TPDFBasePtr resolved = Resolve(repository, value);
    if (!resolved || resolved->GetObjectType() != otDictionary)
        return std::nullopt;
    auto* states = static_cast<TPDFDictionary*>(resolved.Get());
    std::optional<TPDFAppearanceStream> first;
    for (const auto& [name, entry] : states->GetObjects()) {
        if (appearance.FForms.size() >= TPDFCustomAnnotation::MaxStateCount)
            break;
        const std::string state(name);
        std::optional<TPDFAppearanceStream> form = ReadAppearanceStream(repository, entry.Get());
        // A state without a usable form is stored as an empty entry. GetNormalAppearanceStream
        // then finds the state and returns no form for it, instead of going on to the default
        // form.
        appearance.FForms[state] = form;
        // On is the preferred default; otherwise it is the first usable state other than Off.
        // States Off and Yes give Yes, and Off alone gives no default.
        if (form && state == "On")
            appearance.FDefaultForm = form;
        if (form && !first && state != "Off")
            first = form;
    }
    if (!appearance.FDefaultForm)
        appearance.FDefaultForm = first;
    return appearance;
}

// The annotation kinds the format defines. Invisible asks a viewer to leave out only the
// kinds it has no handler for; these it draws by their appearance whatever that flag says.
bool IsStandardKind(std::string_view subtype)
{
    // The set is built once, and std::less<> lets a string_view be looked up without making a
    // string. The match is exact, including case.
    static const std::set<std::string, std::less<>> kinds = {
        "3D",        "Caret",     "Circle",    "FileAttachment", "FreeText", "Highlight", "Ink",
        "Line",      "Link",      "Movie",     "Polygon",        "PolyLine", "Popup",     "PrinterMark",
        "Projection", "Redact",   "RichMedia", "Screen",         "Sound",    "Square",    "Squiggly",
        "Stamp",     "StrikeOut", "Text",      "TrapNet",        "Underline", "Watermark", "Widget"};
    return kinds.find(subtype) != kinds.end();
}

} // namespace

// ---------------------------------------------------------------------------------------
// TPDFCustomAnnotation

TPDFPtr<TPDFCustomAnnotation> TPDFCustomAnnotation::Parse(TPDFReaderDictionary* dictionary, TPDFPage* page)
{
    if (!dictionary)
        return nullptr;
    // Type stands in for a missing Subtype. A Type of plain Annot says nothing about the kind and
    // is turned away below.
    std::string subtype = PDFGetNameValue(dictionary, "Subtype");
    if (subtype.empty())
        subtype = PDFGetNameValue(dictionary, "Type");
    // A popup is the window of another annotation's note; viewers do not draw it closed.
    if (subtype == "Popup" || subtype == "Annot" || subtype.empty())
        return nullptr;
    // Link has a class of its own and is found as Annot.Link. Circle has none, so the bare prefix
    // is used, under which TPDFMarkupAnnotation is registered; FSubtype still keeps the real kind.
    std::string name = std::string(RegistryPrefix) + subtype;
    if (!PDFIsDocumentObjectClassRegistered(name))
        name = std::string(RegistryPrefix);
    TPDFPtr<TPDFCustomAnnotation> annotation(
        dynamic_cast<TPDFCustomAnnotation*>(PDFCreateDocumentObjectByName(page, name).Get()));
    if (!annotation)
        return nullptr;
    // The page has to be set before Read, since GetCatalog may need the page's repository while
    // TPDFActionAnnotation reads its action.
    annotation->FPage = page;
    annotation->FSubtype = subtype;
    annotation->Read(dictionary);
    if (!annotation->FHasRect)
        return nullptr;
    return annotation;
}

void TPDFCustomAnnotation::ReadProperties(TPDFReaderDictionary* dictionary)
{
    // This comes first because ReadAppearance takes its repository from FDictionary.
    FDictionary = dictionary;
    TPDFCustomRepository* repository = dictionary->GetRepository();
    TPDFBase* value = nullptr;
    // Without a rectangle there is nothing to place: the annotation is dropped.
    if (dictionary->TryGetObject("Rect", value)) {
        std::vector<double> r = ReadNumbers(repository, value, 4);
        if (r.size() == 4) {
            // Any two opposite corners are accepted: [100 700 50 650] gives Left 50, Top 700,
            // Right 100, Bottom 650. Width and height are then not negative, and GetVisible only
            // has to test for zero.
            FRect = TRectF{float(std::min(r[0], r[2])), float(std::max(r[1], r[3])), float(std::max(r[0], r[2])),
                           float(std::min(r[1], r[3]))};
            FHasRect = true;
        }
    }
    // Each text is read on its own, so a string that cannot be read stays empty without stopping
    // the entries after it.
    auto text = [&](std::string_view key) {
        return PDFAbsorbError("annotation", [&] { return dictionary->GetTextString(key); }, std::string());
    };
    FContents = text("Contents");
    FName = text("NM");
    PDFAbsorbError("annotation", [&] {
        // The variable value is shared by the lookups in this method. Passing null when
        // TryGetObject fails keeps a pointer left from an earlier entry from being taken for this
        // one.
        TPDFBasePtr flags = Resolve(repository, dictionary->TryGetObject("F", value) ? value : nullptr);
        FFlags = IsNumber(flags.Get()) ? int32_t(NumberOr(flags.Get(), 0)) : 0;
        FStructParent = dictionary->GetInteger("StructParent", PDFInvalidValue);
    });
    if (TPDFBasePtr state = Resolve(repository, dictionary->TryGetObject("AS", value) ? value : nullptr);
        state && state->GetObjectType() == otName) {
        FAppearanceName = static_cast<TPDFName*>(state.Get())->FValue;
        FHasAppearanceName = true;
    }
    FColor = ReadColor(dictionary, "C");
    FInteriorColor = ReadColor(dictionary, "IC");
    // An opacity that is no number counts as 1; without the entry the field keeps its default.
    if (TPDFBasePtr opacity = Resolve(repository, dictionary->TryGetObject("CA", value) ? value : nullptr))
        FOpacity = std::clamp(NumberOr(opacity.Get(), 1), 0.0, 1.0);
    if (dictionary->TryGetObject("AP", value))
        ReadAppearance(value);

    if (dictionary->TryGetObject("Border", value)) {
        std::vector<double> numbers;
        TPDFBasePtr border = Resolve(repository, value);
        if (border && border->GetObjectType() == otArray) {
            auto* array = static_cast<TPDFArray*>(border.Get());
            // Fewer than three elements leave the border as it is. [0 0 2 [3 2]] gives square
            // corners, a width of 2 and the dash {3, 2}; the dash is read only from an array of
            // exactly four elements.
            if (array->Count() > 2) {
                double h = NumberOr(Resolve(repository, array->Elements(0)).Get(), 0);
                double v = NumberOr(Resolve(repository, array->Elements(1)).Get(), 0);
                double w = NumberOr(Resolve(repository, array->Elements(2)).Get(), 1);
                // A negative radius or width cannot be drawn; the border keeps its defaults.
                if (h >= 0 && v >= 0 && w >= 0) {
                    FBorder.FHorizontalCornerRadius = h;
                    FBorder.FVerticalCornerRadius = v;
                    FBorder.FLineWidth = std::min(w, 1000.0);
                    if (array->Count() == 4)
                        FBorder.FLineStyle = ReadDash(repository, array->Elements(3), FBorder.FDashPattern);
                    FHasBorder = true;
                } else {
                    PDFWarn("annotation border", "a negative radius or width");
                }
            }
        }
    }
    if (TPDFBasePtr style = Resolve(repository, dictionary->TryGetObject("BS", value) ? value : nullptr);
        style && style->GetObjectType() == otDictionary) {
        auto* bs = static_cast<TPDFDictionary*>(style.Get());
        TPDFAnnotationBorderStyle borderStyle;
        TPDFBase* entry = nullptr;
        if (bs->TryGetObject("W", entry))
            borderStyle.FWidth = std::clamp(NumberOr(Resolve(repository, entry).Get(), 1), 0.0, 1000.0);
        const std::string type = PDFGetNameValue(bs, "Type");
        // The width above is taken whatever Type says, but the style name and dash only when Type
        // is missing or one of these two names.
        if (type.empty() || type == "Border" || type == "BorderStyle") {
            const std::string name = PDFGetNameValue(bs, "S");
            if (!name.empty())
                borderStyle.FStyleName = name;
            if (borderStyle.FStyleName == "D") {
                if (bs->TryGetObject("D", entry))
                    borderStyle.FLineStyle = ReadDash(repository, entry, borderStyle.FDashPattern);
                // A dashed style without a usable pattern takes the usual 3-unit dash.
                if (borderStyle.FLineStyle == alsSolid) {
                    // ReadDash clears a pattern it judges solid, so a D entry of [0] arrives here
                    // empty and leaves as {3}.
                    borderStyle.FDashPattern = {3};
                    borderStyle.FLineStyle = alsDashed;
                }
            }
        }
        FBorderStyle = borderStyle;
    }
    if (dictionary->TryGetObject("OC", value) && value)
        FOptionalContent = Resolve(repository, value);
}

void TPDFCustomAnnotation::ReadAppearance(TPDFBase* value)
{
    TPDFCustomRepository* repository = FDictionary->GetRepository();
    // A stream alone gives appearances without a normal form.
    if (ReadAppearanceStream(repository, value)) {
        FAppearance.emplace();
        return;
    }
    TPDFBasePtr resolved = Resolve(repository, value);
    if (!resolved || resolved->GetObjectType() != otDictionary)
        return;
    auto* ap = static_cast<TPDFDictionary*>(resolved.Get());
    TPDFAnnotationAppearances appearances;
    TPDFBase* entry = nullptr;
    if (ap->TryGetObject("N", entry))
        appearances.FNormal = ReadAppearanceEntry(repository, entry);
    if (ap->TryGetObject("R", entry))
        appearances.FRollover = ReadAppearanceEntry(repository, entry);
    if (ap->TryGetObject("D", entry))
        appearances.FDown = ReadAppearanceEntry(repository, entry);
    // This is assigned even when none of the three entries was usable, so having appearances does
    // not mean having a normal one; GetNormalAppearanceStream tests both.
    FAppearance = std::move(appearances);
}

bool TPDFCustomAnnotation::GetVisible() const
{
    // Hidden applies to every kind, Invisible only to those IsStandardKind does not know: it
    // changes nothing for a Stamp but hides an annotation of an unknown kind.
    if (HasFlag(afHidden) || (HasFlag(afInvisible) && !IsStandardKind(FSubtype)))
        return false;
    return FRect.Right - FRect.Left != 0 && FRect.Top - FRect.Bottom != 0;
}

bool TPDFCustomAnnotation::GetVisibleFor(bool printing) const
{
    // Each output has its own flag: print needs afPrint set, the screen needs afNoView clear. An
    // annotation with neither flag shows on screen but not on paper. Hidden is not considered
    // here, so GetVisible has to be asked as well.
    return printing ? HasFlag(afPrint) : !HasFlag(afNoView);
}

TPDFCatalog* TPDFCustomAnnotation::GetCatalog() const
{
    auto* repository = FRepository ? FRepository : (FPage ? FPage->GetRepository() : nullptr);
    return repository ? dynamic_cast<TPDFCatalog*>(repository->GetCatalog()) : nullptr;
}

double TPDFCustomAnnotation::GetBorderWidth() const
{
    // A BS dictionary takes precedence over Border once it has been read, even when it has no W
    // and its default width applies. With neither of them the width is 1.
    if (FBorderStyle)
        return FBorderStyle->FWidth;
    return FHasBorder ? FBorder.FLineWidth : 1;
}

std::optional<TPDFAppearanceStream> TPDFCustomAnnotation::GetNormalAppearanceStream() const
{
    if (!FAppearance || !FAppearance->FNormal)
        return std::nullopt;
    const TPDFAnnotationAppearance& normal = *FAppearance->FNormal;
    // A state name that is not among the forms falls through to the rule below. A check box with
    // only a Yes form and the state Off thus gets no form, while a text field with the same
    // entries gets its default form.
    if (FHasAppearanceName) {
        auto state = normal.FForms.find(FAppearanceName);
        if (state != normal.FForms.end())
            return state->second;
    }
    // A single stream (no states) is always the form; states without AS fall back to the
    // default form only where the kind uses it.
    if (normal.FForms.empty() || GetUsesDefaultForm())
        return normal.FDefaultForm;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// TPDFActionAnnotation

void TPDFActionAnnotation::ReadProperties(TPDFReaderDictionary* dictionary)
{
    TPDFCustomAnnotation::ReadProperties(dictionary);
    TPDFCatalog* catalog = GetCatalog();
    TPDFBase* action = nullptr;
    TPDFBase* destination = nullptr;
    const bool hasAction = dictionary->TryGetObject("A", action) && action;
    const bool hasDestination = dictionary->TryGetObject("Dest", destination) && destination;
    if (hasAction && hasDestination) {
        // Both at once is not allowed; a click then does nothing rather than guess.
        PDFWarn("annotation action", "both an action and a destination");
        return;
    }
    // TPDFCustomAction::Parse raises for a wrong Type. Catching it here keeps the annotation,
    // which can still be drawn but has no action.
    try {
        if (hasAction)
            FAction = TPDFCustomAction::Parse(catalog, action);
        if (hasDestination)
            FDestinationInfo = TPDFDestinationInfo(catalog, destination);
    } catch (const EPDFException& error) {
        PDFWarn("annotation action", error);
    }
}

const TPDFInteractiveOperation& TPDFActionAnnotation::GetOperation()
{
    if (!FOperation) {
        // The operation exists before the lookup, so a failed lookup is not repeated: later calls
        // return it with the action but without a destination.
        FOperation.emplace();
        FOperation->Action = FAction;
        try {
            // The annotation's own Dest comes first, and only without one is the D entry of a jump
            // action looked up. The action stays in the operation either way.
            FOperation->Destination = FDestinationInfo.GetDestination();
            if (!FOperation->Destination) {
                if (auto* jump = dynamic_cast<TPDFJumpAction*>(FAction.Get()))
                    FOperation->Destination = jump->FDestinationInfo.GetDestination();
            }
        } catch (const EPDFException& error) {
            PDFWarn("annotation destination", error);
        }
    }
    return *FOperation;
}

// ---------------------------------------------------------------------------------------
// TPDFWidgetAnnotation

void TPDFWidgetAnnotation::ReadProperties(TPDFReaderDictionary* dictionary)
{
    TPDFActionAnnotation::ReadProperties(dictionary);
    TPDFCustomRepository* repository = dictionary->GetRepository();
    // The field chain: the widget (merged with its field, or a kid of it), then its parents.
    std::set<const TPDFBase*> seen;
    TPDFPtr<TPDFReaderDictionary> node = dictionary;
    // The walk ends at a node without Parent, at a parent that is no dictionary, at MaxFieldDepth,
    // or at a node already seen, for which insert reports false. That last test stops parents that
    // form a loop. Nodes are stored nearest first, the order GetInheritedValue relies on.
    while (node && FFieldChain.size() < size_t(MaxFieldDepth) && seen.insert(node.Get()).second) {
        FFieldChain.push_back(node);
        TPDFBase* parent = nullptr;
        if (!node->TryGetObject("Parent", parent))
            break;
        TPDFBasePtr resolved = Resolve(repository, parent);
        node = dynamic_cast<TPDFReaderDictionary*>(resolved.Get());
    }
    // These values may sit on the widget or on a parent field, so they can be looked up only once
    // the chain is complete.
    if (TPDFBasePtr type = GetInheritedValue("FT"); type && type->GetObjectType() == otName)
        FFieldType = static_cast<TPDFName*>(type.Get())->FValue;
    // The clamp comes before the cast because converting a double outside the range of int32_t is
    // undefined.
    if (TPDFBasePtr flags = GetInheritedValue("Ff"); IsNumber(flags.Get()))
        FFieldFlags = int32_t(std::clamp(NumberOr(flags.Get(), 0), -2147483648.0, 2147483647.0));
    if (TPDFBasePtr name = GetInheritedValue("TU"); name && name->GetObjectType() == otString)
        FAlternateName = TPDFUtils::ConvertToText(static_cast<TPDFString*>(name.Get())->FValue);

    TPDFBase* value = nullptr;
    if (TPDFBasePtr mk = Resolve(repository, dictionary->TryGetObject("MK", value) ? value : nullptr);
        mk && mk->GetObjectType() == otDictionary) {
        auto* characteristics = dynamic_cast<TPDFReaderDictionary*>(mk.Get());
        if (characteristics) {
            FHasAppearanceCharacteristics = true;
            // A caption that cannot be read must not cost the colours and the rotation that
            // follow.
            PDFAbsorbError("annotation", [&] { FAppearanceCharacteristics.FCaption = characteristics->GetTextString("CA"); });
            FAppearanceCharacteristics.FBorderColor = ReadColor(characteristics, "BC");
            FAppearanceCharacteristics.FBackgroundColor = ReadColor(characteristics, "BG");
            TPDFBase* rotation = nullptr;
            if (characteristics->TryGetObject("R", rotation)) {
                // The angle is rounded to quarter turns and brought into 0 to 270. 100 / 90 rounds
                // to 1 and gives 90; 450 gives 5, which leaves 1 after fmod, so 90 again. -90
                // gives -1, and as fmod keeps the sign, 4 is added: 3 quarter turns, 270.
                double r = std::fmod(std::round(NumberOr(Resolve(repository, rotation).Get(), 0) / 90), 4);
                if (r < 0)
                    r += 4;
                FAppearanceCharacteristics.FRotation = int32_t(r) * 90;
            }
        }
    }
}

TPDFBasePtr TPDFWidgetAnnotation::GetInheritedValue(std::string_view key) const
{
    // The nearest node that has the key decides. Its parents are not asked, even when the value
    // resolves to null or has a type the caller then rejects.
    for (const auto& node : FFieldChain) {
        TPDFBase* value = nullptr;
        if (node->TryGetObject(key, value) && value)
            return Resolve(node->GetRepository(), value);
    }
    return nullptr;
}

bool TPDFWidgetAnnotation::GetUsesDefaultForm() const
{
    // Check boxes and radio buttons show nothing without a state; push buttons and the other
    // fields have one look.
    if (FFieldType == "Btn")
        return (FFieldFlags & ffPushButton) != 0;
    return true;
}

// ---------------------------------------------------------------------------------------
// TPDFMarkupAnnotation

void TPDFMarkupAnnotation::ReadProperties(TPDFReaderDictionary* dictionary)
{
    TPDFCustomAnnotation::ReadProperties(dictionary);
    TPDFCustomRepository* repository = dictionary->GetRepository();
    TPDFBase* value = nullptr;
    // A point takes two numbers, hence twice MaxPointCount; numbers beyond the limit are dropped.
    if (dictionary->TryGetObject("QuadPoints", value))
        FQuadPoints = ReadNumbers(repository, value, MaxPointCount * 2);
    if (dictionary->TryGetObject("Vertices", value))
        FVertices = ReadNumbers(repository, value, MaxPointCount * 2);
    if (dictionary->TryGetObject("L", value))
        FLine = ReadNumbers(repository, value, 4);
    if (dictionary->TryGetObject("RD", value))
        FRectDifferences = ReadNumbers(repository, value, 4);
    if (dictionary->TryGetObject("LE", value)) {
        TPDFBasePtr endings = Resolve(repository, value);
        if (endings && endings->GetObjectType() == otName) {
            FLineEndings.push_back(static_cast<TPDFName*>(endings.Get())->FValue);
        } else if (endings && endings->GetObjectType() == otArray) {
            auto* array = static_cast<TPDFArray*>(endings.Get());
            for (int i = 0; i < array->Count() && i < 2; ++i) {
                TPDFBasePtr name = Resolve(repository, array->Elements(i));
                // An element that is no name becomes None instead of being skipped, so the second
                // ending keeps its index: [5 /OpenArrow] gives None and OpenArrow. A single name
                // outside an array gives a list of one.
                FLineEndings.push_back(name && name->GetObjectType() == otName ? static_cast<TPDFName*>(name.Get())->FValue
                                                                               : std::string("None"));
            }
        }
    }
    if (dictionary->TryGetObject("InkList", value)) {
        TPDFBasePtr list = Resolve(repository, value);
        if (list && list->GetObjectType() == otArray) {
            auto* array = static_cast<TPDFArray*>(list.Get());
            size_t total = 0;
            for (int i = 0; i < array->Count() && total < MaxPointCount * 2; ++i) {
                // The strokes share one limit, and each may use only what the earlier ones left.
                // With room for 10 numbers, a stroke of 16 is cut to 10 and the loop ends. An
                // element that is no array adds an empty stroke.
                FInkList.push_back(ReadNumbers(repository, array->Elements(i), MaxPointCount * 2 - total));
                total += FInkList.back().size();
            }
        }
    }
    // A default appearance that cannot be read is left out, and the annotation is kept.
    PDFAbsorbError("annotation", [&] { FDefaultAppearance = dictionary->GetBytes("DA"); });
    if (dictionary->TryGetObject("Q", value))
        FQuadding = std::clamp(int32_t(NumberOr(Resolve(repository, value).Get(), 0)), 0, 2);
}

// ---------------------------------------------------------------------------------------
// Registration

void PDFRegisterAnnotationClasses()
{
    // This has to run before Parse looks up a class. The entry under the bare prefix is the
    // fallback for subtypes that have no class of their own.
    PDFRegisterDocumentObjectClass<TPDFLinkAnnotation>(std::string(RegistryPrefix) + "Link");
    PDFRegisterDocumentObjectClass<TPDFWidgetAnnotation>(std::string(RegistryPrefix) + "Widget");
    PDFRegisterDocumentObjectClass<TPDFMarkupAnnotation>(std::string(RegistryPrefix));
}

} // namespace quillan
