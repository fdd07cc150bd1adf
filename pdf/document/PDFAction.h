#pragma once

#include "PDFDestinationInfo.h"
#include "PDFInteractivityController.h"
#include "PDFObject.h"

#include <optional>
#include <string>
#include <vector>

namespace quillan {

class TPDFCatalog;

// An action: what a link, a bookmark or a form field does. One class per kind (S), through the
// document-object registry; kinds without a class give no action.
class TPDFCustomAction : public TPDFObject {
public:
    // The action a dictionary (or a reference to one) describes. A Type other than Action or A
    // is a format error.
    static TPDFPtr<TPDFCustomAction> Parse(TPDFCatalog* catalog, TPDFBase* object);

    void ReadProperties(TPDFReaderDictionary* dictionary) override;
    virtual void Execute(IPDFInteractivityController& /*controller*/) {}
    // The actions that follow this one (Next), made on the first call.
    const std::vector<TPDFPtr<TPDFCustomAction>>& GetNext();
    // The kind's name (S).
    const std::string& GetKind() const { return FKind; }

    TPDFCatalog* FCatalog = nullptr;
    TPDFBasePtr FNextValue;

private:
    std::string FKind;
    std::optional<std::vector<TPDFPtr<TPDFCustomAction>>> FNext;
};

// An action that leads to a place in this document.
class TPDFJumpAction : public TPDFCustomAction {
public:
    void ReadProperties(TPDFReaderDictionary* dictionary) override;
    TPDFDestinationInfo FDestinationInfo;
};

class TPDFGoToAction : public TPDFJumpAction {
public:
    void Execute(IPDFInteractivityController& controller) override;
};

class TPDFURIAction : public TPDFCustomAction {
public:
    void ReadProperties(TPDFReaderDictionary* dictionary) override;
    void Execute(IPDFInteractivityController& controller) override;
    // The address, decoded as UTF-8.
    std::string FURI;
};

// NextPage, PrevPage, FirstPage and LastPage move through the pages; other names do nothing.
class TPDFNamedAction : public TPDFCustomAction {
public:
    void ReadProperties(TPDFReaderDictionary* dictionary) override;
    void Execute(IPDFInteractivityController& controller) override;
    std::string FName;
};

// Launch and GoToR name a file or program outside the document; the engine never opens it,
// it hands the name to the viewer, which asks the user first.
class TPDFExternalAction : public TPDFCustomAction {
public:
    void ReadProperties(TPDFReaderDictionary* dictionary) override;
    void Execute(IPDFInteractivityController& controller) override;
    // The name of the file it opens (F, or the UF, F or Unix entry of a file dictionary).
    std::string FFileName;
};

// JavaScript is kept as text and never run.
class TPDFJavaScriptAction : public TPDFCustomAction {
public:
    void ReadProperties(TPDFReaderDictionary* dictionary) override;
    std::string FScript;
};

// The kinds a viewer does not perform (GoToE, Hide, Sound, SubmitForm...): read, never run.
class TPDFInertAction : public TPDFCustomAction {};

void PDFRegisterActionClasses();

// The limits of one chain of actions: how deep its Next entries are followed, and how many
// actions it runs in all.
inline constexpr int PDFMaxActionChainDepth = 64;
inline constexpr int PDFMaxActionChainLength = 100;

// Runs an action and, depth first, the actions after it; an action object met again in the
// same chain is skipped, so chains that lead back into themselves end.
void PDFExecuteActionChain(TPDFCustomAction* action, IPDFInteractivityController& controller);

} // namespace quillan
