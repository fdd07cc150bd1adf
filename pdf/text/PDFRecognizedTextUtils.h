#pragma once

#include "PDFRecognizedObject.h"
#include "PDFTextUnicode.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillan {

// Collects the characters of a line as they stand on the page, left to right, and writes
// the line out in its logical order: runs of right-to-left letters are turned round (with
// their brackets mirrored), numbers inside them keep their own order.
class TPDFBidiTextBuilder {
public:
    // One character's text; an empty text counts as a space.
    void Append(std::u16string_view text);
    bool IsLineEmpty() const { return FRuns.empty(); }
    // The finished line, trimmed of white space and control characters at both ends; the
    // builder is then empty.
    std::u16string EndLine();

private:
    struct TSequence {
        TBidiCharacterClass Class;
        std::u16string Text;
    };
    struct TRun {
        TBidiCharacterClass Direction = bccUnknown;
        std::vector<TSequence> Sequences;
    };
    void CloseRun();

    std::vector<TRun> FRuns;
};

// Text of recognised content.
class TPDFRecognizedTextUtils {
public:
    // The text of a range of a page: the characters of the range line by line, a space after
    // each word, lineBreak after each line the range goes beyond.
    static std::u16string GetRangeText(const TPDFTextLineList& lines, const TPDFPageTextRange& range,
                                       std::u16string_view lineBreak = u"\r\n");
    // The text of each line, in order.
    static std::vector<std::u16string> GetLineTexts(const TPDFTextLineList& lines);
    // The text of count words from the index (0-based into the flat word list), a space after
    // each word that ends, Arabic-Indic digits as ASCII digits, trailing white space trimmed.
    static std::u16string GetWordsText(const std::vector<TPDFTextWordPtr>& words, size_t index, size_t count);
};

} // namespace quillan
