/*
 * Reads the actions of a document and runs them against the viewer's controller. Parse picks the
 * class registered for the S name, so PDFRegisterActionClasses has to run first; the classes that
 * have entries of their own read them after the shared Next value. Execute only passes a request
 * on to the controller. PDFExecuteActionChain runs one action and then walks the actions that
 * GetNext builds on demand, with one shared record of what has already run.
 */
#include "PDFAction.h"

#include "PDFCatalog.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/common/PDFExceptions.h"

#include <set>

namespace quillan {

namespace {

// The text of a string entry, or of a text stream (JavaScript may come as either).
std::string ReadText(const TPDFReaderDictionary& dictionary, std::string_view key)
{
    TPDFBase* value = dictionary.GetObject(key);
    if (!value)
        return {};
    if (value->GetObjectType() == otString)
        return TPDFUtils::ConvertToText(static_cast<const TPDFString*>(value)->FValue);
    if (value->GetObjectType() == otStream)
        return TPDFUtils::ConvertToText(static_cast<TPDFStream*>(value)->GetUncompressedData());
    return {};
}

} // namespace

TPDFPtr<TPDFCustomAction> TPDFCustomAction::Parse(TPDFCatalog* catalog, TPDFBase* object)
{
    if (!catalog)
        return nullptr;
    TPDFBasePtr value = PDFResolveObject(catalog->GetRepository(), object);
    auto* dictionary = dynamic_cast<TPDFReaderDictionary*>(value.Get());
    if (!dictionary)
        return nullptr;
    const std::string type = PDFGetNameValue(dictionary, "Type");
    // A missing Type is accepted, but a wrong one raises, while a value that is no dictionary or a
    // kind without a class just gives null. Callers have to be ready for both outcomes.
    if (!type.empty() && type != "Action" && type != "A")
        throw EPDFException("An action dictionary has the type " + type + ".");
    const std::string kind = PDFGetNameValue(dictionary, "S");
    TPDFPtr<TPDFCustomAction> action(dynamic_cast<TPDFCustomAction*>(PDFCreateDocumentObjectByName(catalog, kind).Get()));
    if (!action)
        return nullptr;
    // The catalog is set before Read because TPDFJumpAction::ReadProperties needs it for its
    // destination.
    action->FCatalog = catalog;
    action->FKind = kind;
    action->Read(dictionary);
    return action;
}

void TPDFCustomAction::ReadProperties(TPDFReaderDictionary* dictionary)
{
    TPDFBase* next = nullptr;
    // Only the raw value is kept. Parsing the next action here would recurse without end in a
    // chain that leads back to itself; GetNext parses it later, one step at a time.
    if (dictionary->TryGetObject("Next", next))
        FNextValue = next;
}

const std::vector<TPDFPtr<TPDFCustomAction>>& TPDFCustomAction::GetNext()
{
    if (FNext)
        return *FNext;
    // The list exists before anything is parsed, so an empty result is remembered too. Should
    // Parse raise for one element, a later call returns the actions made before it and does not
    // try again.
    FNext.emplace();
    TPDFBasePtr next = PDFResolveObject(GetRepository(), FNextValue.Get());
    if (!next)
        return *FNext;
    if (next->GetObjectType() == otArray) {
        const auto& array = static_cast<const TPDFArray&>(*next);
        for (int i = 0; i < array.Count(); ++i) {
            // Elements that give no action are left out, and the others keep their order.
            if (auto action = Parse(FCatalog, array.Elements(i)))
                FNext->push_back(std::move(action));
        }
    } else if (auto action = Parse(FCatalog, FNextValue.Get())) {
        FNext->push_back(std::move(action));
    }
    return *FNext;
}

void TPDFJumpAction::ReadProperties(TPDFReaderDictionary* dictionary)
{
    TPDFCustomAction::ReadProperties(dictionary);
    TPDFBase* destination = nullptr;
    if (dictionary->TryGetObject("D", destination))
        FDestinationInfo = TPDFDestinationInfo(FCatalog, destination);
}

void TPDFGoToAction::Execute(IPDFInteractivityController& controller)
{
    // A destination that cannot be found makes the action do nothing.
    if (TPDFCustomDestination* destination = FDestinationInfo.GetDestination())
        controller.ShowDocumentPosition(destination->GetTarget());
}

void TPDFURIAction::ReadProperties(TPDFReaderDictionary* dictionary)
{
    TPDFCustomAction::ReadProperties(dictionary);
    FURI = dictionary->GetBytes("URI");
}

void TPDFURIAction::Execute(IPDFInteractivityController& controller)
{
    if (!FURI.empty())
        controller.OpenUri(FURI);
}

void TPDFNamedAction::ReadProperties(TPDFReaderDictionary* dictionary)
{
    TPDFCustomAction::ReadProperties(dictionary);
    FName = PDFGetNameValue(dictionary, "N");
}

void TPDFNamedAction::Execute(IPDFInteractivityController& controller)
{
    if (FName == "NextPage")
        controller.GoToNextPage();
    else if (FName == "PrevPage")
        controller.GoToPrevPage();
    else if (FName == "FirstPage")
        controller.GoToFirstPage();
    else if (FName == "LastPage")
        controller.GoToLastPage();
}

void TPDFExternalAction::Execute(IPDFInteractivityController& controller)
{
    if (!FFileName.empty())
        controller.OpenFile(FFileName);
}

void TPDFExternalAction::ReadProperties(TPDFReaderDictionary* dictionary)
{
    TPDFCustomAction::ReadProperties(dictionary);
    const TPDFBase* file = dictionary->GetObject("F");
    if (!file) {
        // Launch may name the program per platform instead.
        if (TPDFReaderDictionary* unix = dictionary->GetDictionary("Unix"))
            FFileName = TPDFUtils::ConvertToText(unix->GetBytes("F"));
        return;
    }
    if (file->GetObjectType() == otString) {
        FFileName = TPDFUtils::ConvertToText(static_cast<const TPDFString*>(file)->FValue);
    } else if (file->GetObjectType() == otDictionary) {
        const auto* fileDictionary = static_cast<const TPDFDictionary*>(file);
        // The first key that holds a string wins, so a dictionary with both UF and F gives the
        // name in UF. A value of another type is passed over and the next key is tried.
        for (const char* key : {"UF", "F", "Unix", "DOS", "Mac"}) {
            const TPDFBase* name = fileDictionary->GetObject(key);
            if (name && name->GetObjectType() == otString) {
                FFileName = TPDFUtils::ConvertToText(static_cast<const TPDFString*>(name)->FValue);
                break;
            }
        }
    }
}

void TPDFJavaScriptAction::ReadProperties(TPDFReaderDictionary* dictionary)
{
    TPDFCustomAction::ReadProperties(dictionary);
    FScript = ReadText(*dictionary, "JS");
}

void PDFRegisterActionClasses()
{
    PDFRegisterDocumentObjectClass<TPDFGoToAction>("GoTo");
    PDFRegisterDocumentObjectClass<TPDFURIAction>("URI");
    PDFRegisterDocumentObjectClass<TPDFNamedAction>("Named");
    PDFRegisterDocumentObjectClass<TPDFExternalAction>("Launch");
    // Launch and GoToR share a class because both only hand over a file name; GetKind still tells
    // them apart.
    PDFRegisterDocumentObjectClass<TPDFExternalAction>("GoToR");
    PDFRegisterDocumentObjectClass<TPDFJavaScriptAction>("JavaScript");
    // Registering these kinds makes Parse return an object for them. Its Execute does nothing, but
    // the actions in its Next entry still run, which a kind without a class would cut off.
    for (const char* kind : {"GoToE", "GoTo3DView", "Hide", "ImportData", "Rendition", "ResetForm", "SetOCGState",
                             "Sound", "SubmitForm", "Thread", "Trans", "Movie"})
        PDFRegisterDocumentObjectClass<TPDFInertAction>(kind);
}

namespace {

// The actions run so far in one chain: numbered ones by number (one object may be reached
// through several references), direct ones by address.
struct TExecuted {
    std::set<int32_t> Numbers;
    std::set<const TPDFCustomAction*> Direct;

    // True only the first time, as insert reports whether the entry was new. Going by address
    // works for direct actions because GetNext keeps its list and returns the same objects on each
    // call.
    bool Add(const TPDFCustomAction* action)
    {
        if (action->FNumber != PDFInvalidValue && action->FNumber > 0)
            return Numbers.insert(action->FNumber).second;
        return Direct.insert(action).second;
    }
    int Count() const { return static_cast<int>(Numbers.size() + Direct.size()); }
};

void ExecuteChain(TPDFCustomAction* action, IPDFInteractivityController& controller, TExecuted& executed, int depth)
{
    // Chains deeper or longer than any document needs are taken as damage: a click never sets
    // off thousands of actions.
    if (!action || depth > PDFMaxActionChainDepth || executed.Count() >= PDFMaxActionChainLength)
        return;
    // The action is recorded before it runs. In a chain where A leads to B and B back to A, the
    // second A is refused here and its Next is not followed again.
    if (!executed.Add(action))
        return;
    action->Execute(controller);
    // The depth starts at 0 and 64 is still allowed, so a straight chain runs at most 65 actions;
    // a branching one stops at 100 in all.
    for (const TPDFPtr<TPDFCustomAction>& next : action->GetNext())
        ExecuteChain(next.Get(), controller, executed, depth + 1);
}

} // namespace

void PDFExecuteActionChain(TPDFCustomAction* action, IPDFInteractivityController& controller)
{
    TExecuted executed;
    ExecuteChain(action, controller, executed, 0);
}

} // namespace quillan
