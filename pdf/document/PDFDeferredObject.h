#pragma once

#include "PDFObject.h"

#include <mutex>

namespace quillan {

class TPDFDeferredObject;

// What a deferred entry stands for.
struct TPDFDeferredObjectInfo {
    // The resource name, or the owner's type name for pages ("Pages").
    std::string Name;
    // What kind of object to build: a resource kind ("Font", "ColorSpace", "Pattern",
    // "Shading", "ExtGState"), or the key whose value names the class ("Subtype" for XObjects,
    // "Type" for pages).
    std::string Key;
    // The object number of what is built, or PDFInvalidValue.
    int32_t Number = PDFInvalidValue;
    // The resource kind's sub-dictionary, or the object's own dictionary (possibly as an
    // indirect reference, resolved when the entry is built).
    TPDFBasePtr SourceObject;
    // The class used when the source holds no name under Key.
    std::string DefaultClass;
};

// Builds the object of a deferred entry from the entry and its source dictionary; none when
// the object cannot be built. The fonts, colour spaces, patterns, shadings and graphics-state
// layers register one under their resource kind; the XObject layers register "Form" and
// "Image".
using TPDFDeferredObjectBuilder = std::function<TPDFObjectPtr(TPDFDeferredObject& entry, TPDFReaderDictionary* source)>;

// Thread-safe. Returns the builder registered under the key before (empty when none); an
// empty builder removes the key.
TPDFDeferredObjectBuilder PDFRegisterDeferredObjectBuilder(std::string key, TPDFDeferredObjectBuilder builder);

// An entry that stands for an engine object not built yet: it is built on the first
// GetResolvedObject and kept until Reset. The entry's lock is held while its object is built
// and is taken before the repository's lock (builders of fonts and images take that one), so
// code holding the repository's lock must not ask an entry for its object.
class TPDFDeferredObject : public TPDFObject {
public:
    explicit TPDFDeferredObject(TPDFDeferredObjectInfo info = {}) : FInfo(std::move(info)) {}

    const TPDFDeferredObjectInfo& GetInfo() const { return FInfo; }

    // Builds the object once (the result, none included, is kept): a builder registered under
    // Key; for the keys that name a class ("Subtype", "Type"), a builder registered under that
    // class name, else the document-object class of that name read from the source
    // dictionary. The built object's owner is the entry's owner. A build that raises leaves
    // none and passes the error on.
    TPDFObjectPtr GetResolvedObject();
    // The object if it was built already; never builds.
    TPDFObjectPtr PeekResolvedObject() const;
    // Drops the built object: the next GetResolvedObject builds it again.
    void Reset();
    // Stores an object built elsewhere.
    void SetResolvedObject(TPDFObject* object);

    // The value a resource kind's sub-dictionary stores under the entry's name, and the
    // repository to resolve it in (the source's, else the entry's); none when there is none.
    TPDFBase* GetStoredValue(TPDFReaderDictionary* source, TPDFDocumentRepository*& repository) const;

    // The source as a dictionary: a reference resolved, a stream's dictionary taken. None when
    // it does not lead to a dictionary of the loaded file.
    TPDFPtr<TPDFReaderDictionary> GetSourceDictionary() const;

private:
    TPDFObjectPtr Resolve();

    TPDFDeferredObjectInfo FInfo;
    TPDFObjectPtr FResolvedObject;
    bool FIsResolved = false;
    // Set while building: a build that asks for its own entry again gets none, not a loop.
    bool FResolving = false;
    mutable std::recursive_mutex FLock;
};

} // namespace quillan
