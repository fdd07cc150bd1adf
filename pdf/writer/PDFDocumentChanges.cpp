/*
 * Keeps the edits of a loaded document as a list of steps, each a list of object numbers with the
 * object the repository held before. An edit goes through Record, which must run before the new
 * object is installed, since it reads the old one from the repository. Undo walks the last step
 * backwards and puts the saved objects back, or removes the numbers that had none. FEditedInStep
 * holds the numbers already recorded in the open step.
 */
#include "PDFDocumentChanges.h"

#include "pdf/common/PDFExceptions.h"

#include <algorithm>
#include <limits>

namespace quillan {

TPDFPtr<TPDFReaderDictionary> PDFCopyDictionary(const TPDFDictionary& dictionary, TPDFCustomRepository* repository)
{
    auto copy = MakePDF<TPDFReaderDictionary>(repository);
    for (const auto& [key, value] : dictionary.GetObjects())
        copy->Add(key, value);
    copy->FNumber = dictionary.FNumber;
    copy->FGeneration = dictionary.FGeneration;
    copy->FEncryptionInfo = dictionary.FEncryptionInfo;
    return copy;
}

TPDFDocumentChanges::TPDFDocumentChanges(TPDFDocumentRepository& repository) : FRepository(repository)
{
    std::lock_guard lock(FRepository.GetLock());
    // The engine numbers the forms it makes far beyond any file's objects; those are not
    // entries of the file.
    int32_t highest = 0;
    for (int32_t number : FRepository.GetObjectNumbers())
        if (number < (int32_t(1) << 30))
            highest = std::max(highest, number);
    // With objects 1 to 40 in the repository the first new number is 41; an empty repository gives
    // 1.
    FFirstNewNumber = highest + 1;
    FNextNumber = FFirstNewNumber;
}

void TPDFDocumentChanges::BeginStep()
{
    FSteps.emplace_back();
    FEditedInStep.clear();
}

TPDFDocumentChanges::TStep& TPDFDocumentChanges::CurrentStep()
{
    if (FSteps.empty())
        BeginStep();
    return FSteps.back();
}

void TPDFDocumentChanges::Record(int32_t number)
{
    if (!FEditedInStep.insert(number).second)
        return;
    // A new number without an entry has no earlier object, and the null kept here tells Undo to
    // remove it.
    TPDFBasePtr previous = number < FFirstNewNumber || FRepository.PeekEntry(number) ? FRepository.ResolveObject(number) : nullptr;
    CurrentStep().push_back({number, previous});
}

TPDFPtr<TPDFReaderDictionary> TPDFDocumentChanges::EditDictionary(int32_t number)
{
    if (number <= 0)
        return nullptr;
    std::lock_guard lock(FRepository.GetLock());
    TPDFBasePtr current = FRepository.ResolveObject(number);
    auto* dictionary = dynamic_cast<TPDFReaderDictionary*>(current.Get());
    if (!dictionary || dictionary->FStreamRef || current->GetObjectType() != otDictionary)
        return nullptr;
    if (FEditedInStep.count(number))
        return TPDFPtr<TPDFReaderDictionary>(dictionary);
    Record(number);
    TPDFPtr<TPDFReaderDictionary> copy = PDFCopyDictionary(*dictionary, &FRepository);
    copy->FNumber = number;
    FRepository.Add(number, TPDFBasePtr(copy.Get()), true);
    return copy;
}

int32_t TPDFDocumentChanges::AddObject(TPDFBasePtr object)
{
    // Numbers stay below 2^30, the range the constructor and the whole-file writer take for
    // objects of the file. Undo gives no number back, so undone additions leave gaps.
    if (FNextNumber == std::numeric_limits<int32_t>::max() || FNextNumber >= (int32_t(1) << 30) - 1)
        throw EPDFException("The document holds too many objects to add another.");
    const int32_t number = FNextNumber++;
    Replace(number, std::move(object));
    return number;
}

void TPDFDocumentChanges::Replace(int32_t number, TPDFBasePtr object)
{
    std::lock_guard lock(FRepository.GetLock());
    Record(number);
    if (object) {
        object->FNumber = number;
        if (!PDFIsIntegerValid(object->FGeneration))
            object->FGeneration = 0;
    }
    FRepository.Add(number, std::move(object), true);
}

bool TPDFDocumentChanges::Undo()
{
    while (!FSteps.empty() && FSteps.back().empty())
        FSteps.pop_back();
    if (FSteps.empty())
        return false;
    std::lock_guard lock(FRepository.GetLock());
    TStep step = std::move(FSteps.back());
    FSteps.pop_back();
    // The copies of the undone step are no longer installed, so a number left here would make
    // EditDictionary hand out the restored object itself to be changed.
    FEditedInStep.clear();
    // Going backwards, a number recorded more than once ends with its earliest object.
    for (auto it = step.rbegin(); it != step.rend(); ++it) {
        if (it->Previous)
            FRepository.Add(it->Number, it->Previous, true);
        else
            FRepository.Remove(it->Number);
    }
    return true;
}

bool TPDFDocumentChanges::IsModified() const
{
    return std::any_of(FSteps.begin(), FSteps.end(), [](const TStep& step) { return !step.empty(); });
}

std::vector<int32_t> TPDFDocumentChanges::GetChangedNumbers() const
{
    std::set<int32_t> numbers;
    for (const TStep& step : FSteps)
        for (const TChange& change : step)
            numbers.insert(change.Number);
    return {numbers.begin(), numbers.end()};
}

void TPDFDocumentChanges::Reset()
{
    // The repository keeps the edited objects; only the way back is lost, and numbering goes on
    // from FNextNumber.
    FSteps.clear();
    FEditedInStep.clear();
}

} // namespace quillan
