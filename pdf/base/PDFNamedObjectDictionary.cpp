/*
 * Builds names from a counter that moves on even past rejected candidates, so each call resumes
 * after the last.
 */
#include "PDFNamedObjectDictionary.h"

#include "PDFBase.h"

namespace quillan {

std::string TPDFNamedObjectDictionary::GetNewName(const TPDFDictionary* target)
{
    for (;;) {
        std::string candidate = FPrefix + std::to_string(FCounter++);
        if (!target || !target->Contains(candidate))
            return candidate;
    }
}

} // namespace quillan
