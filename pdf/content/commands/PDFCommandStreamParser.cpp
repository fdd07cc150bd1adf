/*
 * Turns the bytes of a content stream into a command list in one forward pass. ReadCommands pushes
 * operands onto a shared stack until an operator starts; ReadOperator then opens a group, reads an
 * inline image, or gives the operator text and the stack to the factory. Groups recurse through
 * ReadGroup back into ReadCommands, and all levels share the position, the operand stack, the
 * command count and FStopped. An abort unwinds as an exception to Read, which keeps the commands
 * already added. The free functions at file level connect this parser to page contents and Type 3
 * glyph procedures.
 */
#include "PDFCommandStreamParser.h"
#include "pdf/common/PDFWarnings.h"

#include "pdf/content/colorspaces/PDFColorSpace.h"
#include "PDFCommandsText.h"
#include "PDFCommandsXObject.h"
#include "pdf/content/images/PDFDocumentImage.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/base/PDFStreamFilter.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFResources.h"
#include "pdf/fonts/PDFFont.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quillan {

namespace {

// A closing parenthesis is not in this set, so a stray one becomes part of the operator text
// around it.
bool EndsOperator(uint8_t byte)
{
    return TPDFUtils::IsWhiteSpace(byte) || byte == '%' || byte == '(' || byte == '/' || byte == '<' || byte == '>' ||
           byte == '[' || byte == ']';
}

// The value stored under the short key, else under the long one.
TPDFBase* GetImageEntry(const TPDFDictionary& dictionary, std::string_view shortKey, std::string_view longKey)
{
    // The short key wins when both are present; null means neither is.
    TPDFBase* value = dictionary.GetObject(shortKey);
    return value ? value : dictionary.GetObject(longKey);
}

bool IsNumber(const TPDFBase* object)
{
    return object && (object->GetObjectType() == otInteger || object->GetObjectType() == otDouble);
}

// A missing or mistyped entry counts as 0, which later marks the size of an unfiltered image as
// unknown.
int32_t GetImageInteger(const TPDFBase* object)
{
    return IsNumber(object) ? object->GetIntegerValue() : 0;
}

// a × b for non-negative values, held at the maximum instead of overflowing.
int64_t SaturatingMultiply(int64_t a, int64_t b)
{
    // Besides being the quick answer, this keeps the division below from dividing by zero.
    if (a == 0 || b == 0)
        return 0;
    // The test divides instead of multiplying first, because signed overflow is undefined. With b
    // = 4, any a above a quarter of the maximum gives the maximum.
    if (a > std::numeric_limits<int64_t>::max() / b)
        return std::numeric_limits<int64_t>::max();
    return a * b;
}

// The filters of an inline image from its filter entry (a name or an array of names) and
// their parameters (a dictionary, or an array as long as the filter array).
std::vector<TPDFStreamFilterPtr> CreateImageFilters(TPDFBase* filter, TPDFBase* parameters)
{
    std::vector<TPDFStreamFilterPtr> filters;
    if (!filter)
        return filters;
    if (filter->GetObjectType() == otName) {
        // A single filter takes only a dictionary; an array of parameters next to a lone name is
        // ignored.
        TPDFBase* filterParameters = parameters && parameters->GetObjectType() == otDictionary ? parameters : nullptr;
        filters.push_back(PDFCreateStreamFilter(static_cast<TPDFName*>(filter)->FValue, filterParameters));
        return filters;
    }
    if (filter->GetObjectType() != otArray)
        return filters;
    auto* names = static_cast<TPDFArray*>(filter);
    auto* parameterArray = parameters && parameters->GetObjectType() == otArray ? static_cast<TPDFArray*>(parameters) : nullptr;
    // Parameters are matched to filters by index, so an array of another length cannot be paired
    // up and every filter then gets none.
    if (parameterArray && parameterArray->Count() != names->Count())
        parameterArray = nullptr;
    for (int i = 0; i < names->Count(); ++i) {
        TPDFBase* name = names->Elements(i);
        // An element that is not a name is skipped, but the index still advances, so later filters
        // keep their own parameters.
        if (!name || name->GetObjectType() != otName)
            continue;
        filters.push_back(PDFCreateStreamFilter(static_cast<TPDFName*>(name)->FValue,
                                                parameterArray ? parameterArray->Elements(i) : nullptr));
    }
    return filters;
}

// Counts the nesting of groups while one is read, also when reading fails inside it.
class TGroupDepthGuard {
public:
    explicit TGroupDepthGuard(int& depth) : FDepth(depth) { ++FDepth; }
    // Runs during stack unwinding too, so an abort deep inside a group still restores the depth.
    ~TGroupDepthGuard() { --FDepth; }
    // A copy would decrement the same counter a second time.
    TGroupDepthGuard(const TGroupDepthGuard&) = delete;
    TGroupDepthGuard& operator=(const TGroupDepthGuard&) = delete;

private:
    int& FDepth;
};

} // namespace

void TPDFCommandStreamParser::Parse(TPDFCustomRepository* repository, std::string_view data, TPDFResources* resources,
                                    TPDFCommandList& commands)
{
    if (data.empty())
        return;
    TPDFCommandStreamParser parser(repository);
    parser.Read(data, commands, resources);
}

TPDFCommandListParser& TPDFCommandListParser::Instance()
{
    // One instance can serve every caller because ParseContent keeps all its working state in
    // locals.
    static TPDFCommandListParser parser;
    return parser;
}

TPDFParsedContentPtr TPDFCommandListParser::ParseContent(std::string_view data, TPDFResources* resources,
                                                         TPDFCustomRepository* repository)
{
    // The list exists before parsing, so empty or malformed data gives an empty or partial list,
    // not null.
    auto commands = MakePDF<TPDFCommandList>();
    TPDFCommandStreamParser::Parse(repository, data, resources, *commands);
    return commands;
}

// Only TPDFCommandListParser makes the content these two hand back.
TPDFCommandListPtr PDFGetPageCommands(TPDFPageData& data)
{
    return TPDFCommandListPtr(static_cast<TPDFCommandList*>(data.GetCommands(TPDFCommandListParser::Instance()).Get()));
}

TPDFCommandListPtr PDFGetGlyphProcedure(TPDFType3Font& font, std::string_view glyphName)
{
    // A null procedure stays null through the cast, so the caller can tell a missing glyph from an
    // empty one.
    TPDFParsedContentPtr procedure = font.GetCharProc(glyphName, TPDFCommandListParser::Instance());
    return TPDFCommandListPtr(static_cast<TPDFCommandList*>(procedure.Get()));
}

TPDFCommandListPtr PDFParseGlyphProcedure(TPDFType3Font& font, std::string_view glyphName, TPDFResources* resources)
{
    TPDFParsedContentPtr procedure = font.ParseCharProc(glyphName, TPDFCommandListParser::Instance(), resources);
    return TPDFCommandListPtr(static_cast<TPDFCommandList*>(procedure.Get()));
}

void TPDFCommandStreamParser::Read(std::string_view data, TPDFCommandList& commands, TPDFResources* resources)
{
    // All state is reset here so that one parser can read several streams in turn.
    SetData(data, 0);
    FResources = resources;
    FGroupDepth = 0;
    FCommandCount = 0;
    FStopped = false;
    FOperands.Clear();
    try {
        // The empty name matches no operator, since an operator text has at least one character
        // while data remains; the top level therefore runs to the end of the data.
        ReadCommands({}, commands);
    } catch (const std::exception& error) {
        PDFWarn("content", error);
        // Malformed content: what was read before the fault stays and is drawn.
    }
    // Operands left without an operator, including those stranded by a fault, are released here.
    FOperands.Clear();
}

bool TPDFCommandStreamParser::StartsOperand() const
{
    // The letters t, f and n also begin operators, so the whole keyword is tested: "f" alone fills
    // a path, while "false" is an operand.
    switch (FCurrent) {
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
    case '+': case '-': case '.': case '(': case '/': case '[': case '<':
        return true;
    case 't':
        return IsKeywordAt("true");
    case 'f':
        return IsKeywordAt("false");
    case 'n':
        return IsKeywordAt("null");
    default:
        return false;
    }
}

void TPDFCommandStreamParser::ReadCommands(std::string_view expectedCommandName, TPDFCommandList& commands)
{
    // FStopped is tested before anything is read, so a stop inside a nested group also ends each
    // enclosing loop on return. For "1 0 0 RG" the loop pushes three operands, then reads one
    // operator that finds them on the stack.
    while (!FStopped && SkipSpaces(true)) {
        if (StartsOperand()) {
            TPDFBasePtr operand = DoReadObject();
            if (!operand) {
                FStopped = true;
                return;
            }
            FOperands.Push(std::move(operand));
            continue;
        }
        // The count covers all nesting levels of the stream and includes the operators that close
        // groups.
        if (++FCommandCount > MaxCommandCount) {
            PDFWarn("content", "The content holds more than " + std::to_string(MaxCommandCount) +
                                   " operators; the rest is not drawn.");
            FStopped = true;
            return;
        }
        // False means the closing operator of this group was consumed; the caller goes on in the
        // enclosing list.
        if (!ReadOperator(expectedCommandName, commands))
            return;
    }
}

std::string_view TPDFCommandStreamParser::ReadOperatorText()
{
    int64_t start = FCurrentPosition;
    int64_t end = start;
    while (end < FDataLength && !EndsOperator(FData[end]))
        ++end;
    // A byte such as ']' or '>' ends a run but starts no operand, so the run can be empty here.
    // Taking that one byte as the operator text keeps the reading loop from standing still.
    if (end == start && end < FDataLength)
        ++end;
    SetCurrentPosition(end);
    // The view points into the stream data, so it must be copied if it has to outlive that data.
    return {reinterpret_cast<const char*>(FData + start), static_cast<size_t>(end - start)};
}

TPDFBasePtr TPDFCommandStreamParser::ReadCompositeObject()
{
    if (FCurrent == '<')
        return TPDFStructureParser::ReadCompositeObject();
    return MakePDF<TPDFCommandName>(std::string(ReadOperatorText()));
}

bool TPDFCommandStreamParser::ReadOperator(std::string_view expectedCommandName, TPDFCommandList& commands)
{
    const int64_t start = FCurrentPosition;
    // Looks one byte ahead, because these operators need more than a factory call. Other operators
    // beginning with B, such as "B*", fall through to the general path with the position
    // unchanged.
    if (FCurrent == 'B' && start + 1 < FDataLength) {
        switch (FData[start + 1]) {
        case 'D':
        case 'M': {
            // Aborting here ends the whole parse, as the exception is caught only in Read.
            if (start + 2 >= FDataLength || FData[start + 2] != 'C' || FOperands.GetCount() == 0)
                TPDFUtils::Abort();
            // Takes the operands off the stack even when no group results. The position moves only
            // once a group is accepted, so after the break below the full operator text is read
            // again from its first letter.
            TPDFPtr<TPDFMarkedContentCommand> group = CreateMarkedContent(FData[start + 1] == 'D');
            if (group && FGroupDepth < MaxGroupDepth) {
                SetCurrentPosition(start + 3);
                commands.Add(group.Get());
                ReadGroup(*group, group->FEndToken);
                return true;
            }
            // No group: the operator is unknown and the contents belong to the enclosing
            // list; the closing EMC is unknown as well.
            break;
        }
        case 'X':
            // BX takes no operands; any on the stack remain for the first command inside the
            // group.
            if (FGroupDepth < MaxGroupDepth) {
                auto group = MakePDF<TPDFCommandGroup>();
                SetCurrentPosition(start + 2);
                commands.Add(group.Get());
                ReadGroup(*group, "EX");
                return true;
            }
            break;
        case 'I':
            SetCurrentPosition(start + 2);
            // Null means the data ended inside the image. FStopped then ends the loops, although
            // true is returned.
            if (TPDFCommandPtr image = ReadInlineImage())
                commands.Add(std::move(image));
            else
                FStopped = true;
            return true;
        case 'T':
            // Whatever follows the two letters starts the next token ("BT/F1" is BT, /F1).
            SetCurrentPosition(start + 2);
            // Made without the factory or a Create call, so the operand stack stays as it is.
            commands.Add(MakePDF<TPDFBeginTextCommand>().Get());
            return true;
        default:
            break;
        }
    }
    std::string_view name = ReadOperatorText();
    // The closing operator is not added to a list and leaves the stack untouched.
    if (name == expectedCommandName)
        return false;
    commands.Add(PDFCreateCommand(name, FOperands, FResources));
    return true;
}

TPDFPtr<TPDFMarkedContentCommand> TPDFCommandStreamParser::CreateMarkedContent(bool withProperties)
{
    // Taken before popping, since the operand count must match exactly: one for BMC, two for BDC.
    // "/Span BMC" makes a group; "3 /Span BMC" does not, though its tag is popped.
    const int count = FOperands.GetCount();
    if (!withProperties) {
        std::string tag = FOperands.PopAsString();
        if (count != 1)
            return nullptr;
        auto group = MakePDF<TPDFMarkedContentCommand>();
        group->FTag = std::move(tag);
        return group;
    }

    // The properties are the last operand and so come off first, before the tag.
    TPDFBasePtr properties = FOperands.PopAsObject();
    std::string tag = FOperands.PopAsString();
    if (count != 2 || !properties)
        return nullptr;
    TPDFPtr<TPDFCustomProperties> customProperties;
    switch (properties->GetObjectType()) {
    case otDictionary:
        customProperties = MakePDF<TPDFCustomProperties>(static_cast<TPDFDictionary*>(properties.Get()), std::string());
        break;
    case otName: {
        const std::string& name = static_cast<TPDFName*>(properties.Get())->FValue;
        // The name is looked up under Properties in the resources. A failed lookup leaves the
        // entry null, but the group is still opened and keeps the name.
        TPDFPtr<TPDFDictionary> entry = PDFLookupResource([&] {
            TPDFPtr<TPDFDictionary> found;
            TPDFDictionary* resourceDictionary = FResources ? FResources->GetDictionary() : nullptr;
            if (resourceDictionary) {
                if (TPDFDictionary* list = resourceDictionary->TPDFDictionary::GetDictionary("Properties"))
                    found = list->GetDictionary(name);
            }
            return found;
        });
        customProperties = MakePDF<TPDFCustomProperties>(entry.Get(), name);
        break;
    }
    default:
        return nullptr;
    }
    auto group = MakePDF<TPDFMarkedContentCommand>();
    group->FTag = std::move(tag);
    group->FProperties = std::move(customProperties);
    group->FHasPropertiesOperand = true;
    return group;
}

void TPDFCommandStreamParser::ReadGroup(TPDFCommandGroup& group, std::string_view endToken)
{
    TGroupDepthGuard guard(FGroupDepth);
    // If the data ends before the end token, the group simply keeps what was read.
    ReadCommands(endToken, group.GetCommands());
}

TPDFCommandPtr TPDFCommandStreamParser::ReadInlineImage()
{
    // The dictionary: a name is a key and the next object its value, up to the operator ID.
    TPDFPtr<TPDFDictionary> dictionary = CreateDictionary();
    std::string key;
    // A separate flag is needed because a lone '/' is a valid empty name, so an empty key does not
    // mean that no key is pending.
    bool haveKey = false;
    for (;;) {
        if (!SkipSpaces(true))
            return nullptr;
        if (!StartsOperand()) {
            // Any other bare word in the dictionary is skipped, and a pending key goes on waiting
            // for its value.
            if (ReadOperatorText() == "ID")
                break;
            continue;
        }
        TPDFBasePtr object = DoReadObject();
        if (!object)
            return nullptr;
        // A pending key is checked first, so a name can also be a value: "/CS /RGB" stores RGB
        // under CS. An object that is not a name where a key is due is dropped.
        if (haveKey) {
            dictionary->Add(key, object);
            haveKey = false;
        } else if (object->GetObjectType() == otName) {
            key = static_cast<TPDFName*>(object.Get())->FValue;
            haveKey = true;
        }
    }

    const int32_t width = GetImageInteger(GetImageEntry(*dictionary, "W", "Width"));
    const int32_t height = GetImageInteger(GetImageEntry(*dictionary, "H", "Height"));
    TPDFBase* bitsObject = GetImageEntry(*dictionary, "BPC", "BitsPerComponent");
    TPDFBase* maskObject = GetImageEntry(*dictionary, "IM", "ImageMask");
    const bool isMask = maskObject && maskObject->GetObjectType() == otBoolean && static_cast<TPDFBoolean*>(maskObject)->FValue;
    int32_t bitsPerComponent = GetImageInteger(bitsObject);
    if (isMask) {
        // A mask may omit the bits entry or give 1; any other value aborts. An ordinary image must
        // have the entry.
        if (bitsObject && bitsPerComponent != 1)
            TPDFUtils::Abort();
        bitsPerComponent = 1;
    } else if (!bitsObject) {
        TPDFUtils::Abort();
    }

    std::vector<TPDFStreamFilterPtr> filters =
        CreateImageFilters(GetImageEntry(*dictionary, "F", "Filter"), GetImageEntry(*dictionary, "DP", "DecodeParms"));

    TPDFCustomColorSpacePtr colorSpace;
    // The cast gives null when there is no repository or it is of another kind; the colour space
    // is parsed all the same.
    if (TPDFBase* colorSpaceObject = GetImageEntry(*dictionary, "CS", "ColorSpace"))
        colorSpace = TPDFCustomColorSpace::Parse(dynamic_cast<TPDFDocumentRepository*>(FRepository), colorSpaceObject, FResources);

    std::string data;
    if (filters.empty()) {
        // The length is known: rows of whole bytes. Sizes are checked against the data before
        // anything is copied, so a huge declared size costs nothing; a size that cannot be
        // right (not positive) is found by scanning for EI instead.
        const int64_t components = isMask || !colorSpace ? 1 : colorSpace->GetComponentCount();
        int64_t length = PDFInvalidValue;
        if (width > 0 && height > 0 && bitsPerComponent > 0 && components > 0) {
            int64_t rowBits = SaturatingMultiply(SaturatingMultiply(width, components), bitsPerComponent);
            // Rounds up without adding 7 first, which would overflow a saturated value. Ten pixels
            // of one 1-bit component are 10 bits, so 2 bytes a row, and five rows take 10 bytes.
            int64_t rowBytes = rowBits / 8 + (rowBits % 8 != 0 ? 1 : 0);
            length = std::min(SaturatingMultiply(rowBytes, height), FDataLength);
        }
        data = DoReadData(length, "EI");
    } else {
        // The encoded length is unknown: the data runs to an EI between white space.
        ReadNext();
        data = DoReadData("EI", false);
    }

    // Height comes before width in this call.
    TPDFDocumentImagePtr image = TPDFDocumentImage::Create(std::move(data), dictionary.Get(), isMask, bitsPerComponent,
                                                           height, width, std::move(filters), colorSpace.Get());
    auto command = MakePDF<TPDFPaintImageCommand>(image.Get());
    // Called directly because the image command does not pass through the factory, which otherwise
    // hands over the operands.
    command->Create(FOperands, FResources);
    return command;
}

} // namespace quillan
