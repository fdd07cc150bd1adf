#pragma once

#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/base/PDFReaderDictionary.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace quillan {

// The changes made to a loaded document, object by object, in undoable steps. A changed
// object is a copy installed in the repository in place of the original, which stays alive
// for whoever still holds it (a rendering thread): nothing read from the file is changed in
// place. A writer saves exactly the objects listed here.
class TPDFDocumentChanges {
public:
    // New objects are numbered after every number the repository has an entry for (free
    // entries of the file included).
    explicit TPDFDocumentChanges(TPDFDocumentRepository& repository);

    // Starts a new undo step; the changes after it are undone together.
    void BeginStep();
    // A copy of the dictionary stored under the number, installed in its place, to be
    // changed by the caller; the same copy for the rest of the step. None when the number
    // holds no plain dictionary (a stream, or nothing).
    TPDFPtr<TPDFReaderDictionary> EditDictionary(int32_t number);
    // Stores a new object under a fresh number and returns the number.
    int32_t AddObject(TPDFBasePtr object);
    // Puts the object under an existing number in place of what is there.
    void Replace(int32_t number, TPDFBasePtr object);

    // Undoes the last step; false when there is none.
    bool Undo();
    bool IsModified() const;
    int GetStepCount() const { return static_cast<int>(FSteps.size()); }
    // The numbers of every new or changed object, ascending.
    std::vector<int32_t> GetChangedNumbers() const;
    // Whether the number was not in the file before.
    bool IsNew(int32_t number) const { return number >= FFirstNewNumber; }
    // Forgets the steps (after a save, when the saved file becomes the original).
    void Reset();

private:
    struct TChange {
        int32_t Number;
        // What the repository held before; none for a new object.
        TPDFBasePtr Previous;
    };
    using TStep = std::vector<TChange>;

    void Record(int32_t number);
    TStep& CurrentStep();

    TPDFDocumentRepository& FRepository;
    std::vector<TStep> FSteps;
    std::set<int32_t> FEditedInStep;
    int32_t FFirstNewNumber;
    int32_t FNextNumber;
};

// A copy of a dictionary's entries (the values shared, not copied) bound to the same repository.
TPDFPtr<TPDFReaderDictionary> PDFCopyDictionary(const TPDFDictionary& dictionary, TPDFCustomRepository* repository);

} // namespace quillan
