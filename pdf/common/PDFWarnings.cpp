/*
 * Keeps absorbed errors in a per-thread log: a scope installs its log and puts the previous one
 * back, and PDFWarn adds to whichever is current.
 */
#include "PDFWarnings.h"

#include <exception>

namespace quillan {

namespace {

// Not owned, so a log must outlive the scope that installed it.
thread_local TPDFWarningLog* CurrentLog = nullptr;

} // namespace

void TPDFWarningLog::Add(std::string_view kind, std::string_view message)
{
    for (TPDFWarning& warning : FWarnings) {
        if (warning.Kind == kind && warning.Message == message) {
            ++warning.Count;
            return;
        }
    }
    // Reached only for a new pair, so listed warnings go on counting after the cap.
    if (FWarnings.size() < MaxDistinct)
        FWarnings.push_back({std::string(kind), std::string(message), 1});
    else
        ++FUnlistedCount;
}

TPDFWarningScope::TPDFWarningScope(TPDFWarningLog* log) : FPrevious(CurrentLog)
{
    if (log)
        CurrentLog = log;
}

TPDFWarningScope::~TPDFWarningScope()
{
    CurrentLog = FPrevious;
}

void PDFWarn(std::string_view kind, std::string_view message)
{
    if (CurrentLog)
        CurrentLog->Add(kind, message);
}

void PDFWarn(std::string_view kind, const std::exception& error)
{
    PDFWarn(kind, error.what());
}

} // namespace quillan
