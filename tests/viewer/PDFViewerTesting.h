#pragma once

#include "viewer/PDFViewerHost.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quillan::test {

// A PDF of the given pages (width, height in points), each filled with one colour, written
// to a private temporary file that is removed with the object.
class TTemporaryPDF {
public:
    explicit TTemporaryPDF(const std::vector<std::pair<int, int>>& pageSizes, const std::string& data = {});
    ~TTemporaryPDF();
    TTemporaryPDF(const TTemporaryPDF&) = delete;
    TTemporaryPDF& operator=(const TTemporaryPDF&) = delete;
    const std::string& Path() const { return FPath; }

private:
    std::filesystem::path FFolder;
    std::string FPath;
};

// The bytes of a PDF of count Letter pages filled red.
std::string LetterDocument(int count);

// A host without a window that records what the viewer asks of it.
class TRecordingHost : public IPDFViewerHost {
public:
    void Invalidate() override { ++Invalidations; }
    void InvalidateRect(const TViewerRect&) override { ++Invalidations; }
    void ScrollRangeChanged() override {}
    void StartRenderDelay(int milliseconds) override { DelayRunning = true, LastDelay = milliseconds; }
    void StopRenderDelay() override { DelayRunning = false; }
    void RenderWorkPending() override { ++WorkPending; }
    bool ShowPasswordDialog(std::string& password) override
    {
        ++PasswordPrompts;
        if (PasswordPrompts > static_cast<int>(Answers.size()))
            return false;
        password = Answers[static_cast<size_t>(PasswordPrompts - 1)];
        return true;
    }

    int Invalidations = 0;
    bool DelayRunning = false;
    int LastDelay = 0;
    int WorkPending = 0;
    int PasswordPrompts = 0;
    // The dialog's answers in turn; past the last one the user cancels.
    std::vector<std::string> Answers;
};

} // namespace quillan::test
