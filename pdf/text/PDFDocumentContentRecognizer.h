#pragma once

#include "PDFRecognizedContent.h"
#include "PDFTextParser.h"
#include "pdf/content/interpreter/PDFCustomCommandInterpreter.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillan {

// Reads a page's content for its text and images instead of drawing it: every string shown
// (in any rendering mode, invisible text too) becomes a block of characters, every image its
// box, all in page space with the crop box's lower-left corner at the origin; after the page
// the blocks are made into words and lines of the content object. The appearances of the
// annotations shown on screen are read after the page as the renderer draws them, so that
// the values of form fields and the text of free-text notes are found, copied and searched
// like the page's own text.
class TPDFDocumentContentRecognizer : public TPDFCustomCommandInterpreter {
public:
    explicit TPDFDocumentContentRecognizer(TPDFRecognizedContent* content);
    ~TPDFDocumentContentRecognizer() override;

    void DrawImage(TPDFDocumentImage* image) override;
    // Marked content with an ActualText stands for the glyphs drawn inside it.
    void BeginMarkedContent(std::string_view tag, TPDFDictionary* properties) override;
    void EndMarkedContent() override;

protected:
    bool CheckRenderingMode() override { return true; }
    bool GetDrawsAnnotations() const override { return true; }
    void InitializeTransformMatrix() override;
    void BeforeExport() override;
    void AfterExport() override;
    void DrawString(TPointF location, const TPDFStringData& stringData, const std::vector<double>& positions) override;

private:
    TPDFPtr<TPDFRecognizedContent> FContent;
    std::unique_ptr<TPDFTextParser> FParser;
    // Where each glyph of the string being drawn starts, kept across strings.
    std::vector<double> FGlyphStarts;
    // The marked content open now: where each span's blocks begin and the text it gives them,
    // if any.
    struct TMarkedSpan {
        size_t FirstBlock = 0;
        std::optional<std::u16string> ActualText;
    };
    std::vector<TMarkedSpan> FMarkedSpans;
};

} // namespace quillan
