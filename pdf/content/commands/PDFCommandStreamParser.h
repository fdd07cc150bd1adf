#pragma once

#include "PDFCommand.h"
#include "PDFCommandsGroup.h"
#include "pdf/base/PDFStructureParser.h"

#include <string_view>

namespace quillan {

class TPDFPageData;
class TPDFResources;
class TPDFType3Font;

// Turns a content stream into commands: operands are read with the object reader, each
// operator becomes a command made by the factory; inline images and nested groups
// (compatibility sections, marked content) are read here. Nothing is executed.
class TPDFCommandStreamParser : public TPDFStructureParser {
public:
    // Groups nested deeper than this are not opened: their opening operator becomes an
    // unknown command and their contents join the enclosing list.
    static constexpr int MaxGroupDepth = 64;
    // Operators one content stream may hold: the most complex real pages stay far below it,
    // and beyond it a hostile stream would only cost memory and time. Reading stops there and
    // what was read is drawn.
    static constexpr size_t MaxCommandCount = 2000000;

    explicit TPDFCommandStreamParser(TPDFCustomRepository* repository) : TPDFStructureParser(repository) {}

    // Appends the commands of the data to the list. The repository may be none (page
    // contents are parsed without one). Never raises for bad content: reading stops at the
    // first malformed construct and the commands before it stay.
    static void Parse(TPDFCustomRepository* repository, std::string_view data, TPDFResources* resources,
                      TPDFCommandList& commands);
    // The same on this parser; the data must outlive the call only.
    void Read(std::string_view data, TPDFCommandList& commands, TPDFResources* resources);

protected:
    // Content streams hold no indirect references: a number is only a number.
    TPDFBasePtr ReadNumericObject() override { return DoReadNumber(); }
    // Inside an array or dictionary, a bare word is an operator text (which a TJ array, for
    // one, ignores); '<' still starts a hexadecimal string or a dictionary.
    TPDFBasePtr ReadCompositeObject() override;

private:
    // Reads commands into the list until the expected operator (which closes a group) or
    // the end of the data.
    void ReadCommands(std::string_view expectedCommandName, TPDFCommandList& commands);
    // Reads the operator at the position; false when it is the expected one.
    bool ReadOperator(std::string_view expectedCommandName, TPDFCommandList& commands);
    // The run of characters up to white space or one of % ( / < > [ ]; at least one
    // character, so that reading always moves on.
    std::string_view ReadOperatorText();
    // Whether the current character starts an operand rather than an operator.
    bool StartsOperand() const;
    // BMC or BDC: the group, or none when the operands do not make one (then the tag and
    // properties are consumed all the same).
    TPDFPtr<TPDFMarkedContentCommand> CreateMarkedContent(bool withProperties);
    // The group is already in its list, so that what is read before a failure is kept.
    void ReadGroup(TPDFCommandGroup& group, std::string_view endToken);
    // After BI: the image command, or none when the data ends before ID.
    TPDFCommandPtr ReadInlineImage();

    TPDFCommandOperandStack FOperands;
    // Not counted: the caller keeps the resources for the whole parse.
    TPDFResources* FResources = nullptr;
    int FGroupDepth = 0;
    size_t FCommandCount = 0;
    // Set when nothing more can be read; every level of nesting stops.
    bool FStopped = false;
};

// The parser that pages and Type 3 fonts are handed: content becomes a command list.
class TPDFCommandListParser : public IPDFContentParser {
public:
    static TPDFCommandListParser& Instance();
    TPDFParsedContentPtr ParseContent(std::string_view data, TPDFResources* resources,
                                      TPDFCustomRepository* repository) override;
};

// The page's commands, parsed on first request. Never none.
TPDFCommandListPtr PDFGetPageCommands(TPDFPageData& data);
// A Type 3 glyph procedure's commands, parsed on its first use; none when the font has no
// procedure for the glyph.
TPDFCommandListPtr PDFGetGlyphProcedure(TPDFType3Font& font, std::string_view glyphName);
// A glyph procedure of a font without resources, read with the showing content's resources.
TPDFCommandListPtr PDFParseGlyphProcedure(TPDFType3Font& font, std::string_view glyphName, TPDFResources* resources);

} // namespace quillan
