/*
 * Turns the text of a CMap into a TPDFCharacterMapping. TCMapLexer cuts the bytes into flat
 * tokens, TCMapReader acts on the keywords among them, and Parse wraps both and deals with
 * failure. The reader's main loop and its block methods pull from one lexer, so its position is
 * their shared state. Entries reach the mapping in the order of the text, which decides which one
 * holds where two overlap. Damage is thrown as ECMapFormat from wherever it is found and becomes a
 * null result in Parse, so a half-filled mapping does not get out.
 */
#include "PDFCMapStreamParser.h"
#include "pdf/common/PDFExceptions.h"

#include "PDFPredefinedCMaps.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace quillan {

namespace {

// A CMap that cannot be read: caught by Parse, never seen outside.
class ECMapFormat : public EPDFException {
public:
    ECMapFormat() : EPDFException("The CMap cannot be read.") {}
};

enum TTokenKind : uint8_t {
    tkEnd,
    tkInteger,
    tkOther,
    tkHexString,
    tkString,
    tkName,
    tkKeyword,
    tkArrayOpen,
    tkArrayClose,
};

// A default-made token has the kind tkEnd, which is how Next reports the end of the data.
struct TToken {
    TTokenKind Kind = tkEnd;
    // Hexadecimal strings: the digits alone; literal strings: their bytes; names: without the
    // slash; keywords and numbers: as written.
    std::string Text;
    // Meaningful only when Kind is tkInteger: a failed ParseInteger can leave leading digits here,
    // such as 12 from "12ab".
    int64_t Integer = 0;
};

bool IsWhiteSpace(uint8_t byte)
{
    return byte == 0 || byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' ';
}

bool IsDelimiter(uint8_t byte)
{
    return byte == '(' || byte == ')' || byte == '<' || byte == '>' || byte == '[' || byte == ']' || byte == '{' ||
           byte == '}' || byte == '/' || byte == '%';
}

// Gives -1 for a byte that is not a hexadecimal digit. ReadHexString rejects such bytes, so
// ReadCode and DestinationBytes can use the result unchecked.
int HexValue(uint8_t byte)
{
    if (byte >= '0' && byte <= '9')
        return byte - '0';
    if (byte >= 'a' && byte <= 'f')
        return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F')
        return byte - 'A' + 10;
    return -1;
}

// A flat tokenizer: brackets are tokens of their own, so nothing here recurses.
class TCMapLexer {
public:
    // Keeps a view and not a copy, so the data must outlive the lexer.
    explicit TCMapLexer(std::string_view data) : FData(data) {}

    // Takes at least one byte for each token, so a loop over Next comes to an end. Once the data
    // is used up, further calls return tkEnd again.
    TToken Next()
    {
        SkipSpaceAndComments();
        TToken token;
        if (FPosition >= FData.size())
            return token;
        const uint8_t byte = At(FPosition);
        // "<<" has to be told apart first: read as a hexadecimal string, its second "<" would fail
        // the digit test and the whole CMap would be lost.
        if (byte == '<') {
            if (FPosition + 1 < FData.size() && At(FPosition + 1) == '<') {
                FPosition += 2;
                token.Kind = tkOther;
                token.Text = "<<";
                return token;
            }
            return ReadHexString();
        }
        if (byte == '(')
            return ReadLiteralString();
        if (byte == '/') {
            ++FPosition;
            token.Kind = tkName;
            token.Text = ReadRegular();
            return token;
        }
        if (byte == '[' || byte == ']') {
            ++FPosition;
            token.Kind = byte == '[' ? tkArrayOpen : tkArrayClose;
            return token;
        }
        if (IsDelimiter(byte)) {
            // ">>", "{", "}", a stray ">" or ")": nothing a mapping needs.
            ++FPosition;
            token.Kind = tkOther;
            token.Text = std::string(1, static_cast<char>(byte));
            return token;
        }
        token.Text = ReadRegular();
        token.Kind = ParseInteger(token.Text, token.Integer) ? tkInteger : tkKeyword;
        // A word that starts like a number but is no integer, such as 1.5 or 12ab, becomes
        // tkOther, so the reader does not compare it with its keywords.
        if (token.Kind == tkKeyword && !token.Text.empty() &&
            (token.Text[0] == '-' || token.Text[0] == '+' || token.Text[0] == '.' || (token.Text[0] >= '0' && token.Text[0] <= '9')))
            token.Kind = tkOther;
        return token;
    }

private:
    // The cast keeps bytes from 0x80 up positive where char is signed. There is no bounds check:
    // callers compare the position with the size first.
    uint8_t At(size_t position) const { return static_cast<uint8_t>(FData[position]); }

    void SkipSpaceAndComments()
    {
        while (FPosition < FData.size()) {
            const uint8_t byte = At(FPosition);
            if (IsWhiteSpace(byte)) {
                ++FPosition;
            } else if (byte == '%') {
                // Stops at the line break without taking it; the outer loop then skips it as white
                // space.
                while (FPosition < FData.size() && At(FPosition) != '\n' && At(FPosition) != '\r')
                    ++FPosition;
            } else {
                break;
            }
        }
    }

    std::string ReadRegular()
    {
        const size_t start = FPosition;
        while (FPosition < FData.size() && !IsWhiteSpace(At(FPosition)) && !IsDelimiter(At(FPosition)))
            ++FPosition;
        return std::string(FData.substr(start, FPosition - start));
    }

    static bool ParseInteger(const std::string& text, int64_t& value)
    {
        size_t i = 0;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        // A lone sign is no number. At most 12 digits are taken, leading zeros included, so the
        // sum below cannot overflow 64 bits. It can still exceed 32 bits, which is why the reader
        // checks the range of a CID itself.
        if (i == text.size() || text.size() - i > 12)
            return false;
        value = 0;
        for (; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            value = value * 10 + (text[i] - '0');
        }
        if (negative)
            value = -value;
        return true;
    }

    // A damaged or unterminated hexadecimal string loses the whole CMap.
    TToken ReadHexString()
    {
        TToken token;
        token.Kind = tkHexString;
        ++FPosition;
        for (;;) {
            if (FPosition >= FData.size())
                throw ECMapFormat{};
            const uint8_t byte = At(FPosition++);
            if (byte == '>')
                return token;
            // White space between digits does not count: <00 41> gives the text "0041" and thus a
            // code of two bytes.
            if (IsWhiteSpace(byte))
                continue;
            if (HexValue(byte) < 0)
                throw ECMapFormat{};
            token.Text += static_cast<char>(byte);
        }
    }

    TToken ReadLiteralString()
    {
        TToken token;
        token.Kind = tkString;
        ++FPosition;
        // Balanced inner parentheses belong to the text. For (a(b)c) the depth goes 1, 2, 1, 0 and
        // the result is a(b)c.
        size_t depth = 1;
        while (FPosition < FData.size()) {
            uint8_t byte = At(FPosition++);
            if (byte == '(') {
                ++depth;
            } else if (byte == ')') {
                if (--depth == 0)
                    return token;
            } else if (byte == '\\' && FPosition < FData.size()) {
                // An escaped byte bypasses the depth count above, so "\(" adds a parenthesis
                // without opening a level.
                byte = At(FPosition++);
                switch (byte) {
                case 'n': byte = '\n'; break;
                case 'r': byte = '\r'; break;
                case 't': byte = '\t'; break;
                case 'b': byte = '\b'; break;
                case 'f': byte = '\f'; break;
                case '\r':
                case '\n':
                    // This continues the while loop, not the switch, and so passes over the append
                    // at its end.
                    continue;
                default:
                    if (byte >= '0' && byte <= '7') {
                        // One to three octal digits: \101 gives 1 * 64 + 0 * 8 + 1 = 65, the
                        // letter A. Values above 255 keep their low eight bits.
                        unsigned value = byte - '0';
                        for (int k = 0; k < 2 && FPosition < FData.size() && At(FPosition) >= '0' && At(FPosition) <= '7'; ++k)
                            value = value * 8 + (At(FPosition++) - '0');
                        byte = static_cast<uint8_t>(value);
                    }
                    break;
                }
            }
            token.Text += static_cast<char>(byte);
        }
        // Reached when the data ends before the opening parenthesis is closed.
        throw ECMapFormat{};
    }

    std::string_view FData;
    size_t FPosition = 0;
};

// A source code: the digits as one big-endian number of ceil(digits / 2) bytes, so <1> is
// the byte 0x01. Codes longer than four bytes cannot be represented and are skipped.
struct TCode {
    uint32_t Length = 0;
    uint32_t Value = 0;
    // Length 0 stands for "no code at all", so this one test covers both a token of the wrong kind
    // and a code that is too long.
    bool Valid() const { return Length > 0 && Length <= TPDFCharacterMapping::MaxCodeLength; }
};

TCode ReadCode(const TToken& token)
{
    TCode code;
    if (token.Kind != tkHexString || token.Text.empty())
        return code;
    // The length comes from the digits written, not from the value: <0041> is a two-byte code and
    // differs from the one-byte <41>. With three digits, <123> gives (3 + 1) / 2 = 2 bytes and the
    // value 0x0123.
    code.Length = static_cast<uint32_t>((token.Text.size() + 1) / 2);
    // Leaves before the loop because a longer code would push its first digits out of the 32-bit
    // value.
    if (!code.Valid())
        return code;
    for (char digit : token.Text)
        code.Value = (code.Value << 4) | static_cast<uint32_t>(HexValue(static_cast<uint8_t>(digit)));
    return code;
}

// Destination bytes: pairs of digits, a final odd digit being the high half of a byte.
std::string DestinationBytes(const TToken& token)
{
    std::string bytes;
    for (size_t i = 0; i < token.Text.size(); i += 2) {
        // The digits 414 give the bytes 0x41 and 0x40.
        int value = HexValue(static_cast<uint8_t>(token.Text[i])) << 4;
        if (i + 1 < token.Text.size())
            value |= HexValue(static_cast<uint8_t>(token.Text[i + 1]));
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// UTF-16 units of destination bytes: big-endian pairs; with an odd count the first byte is a
// unit of its own.
std::u16string ToUnicode(std::string_view bytes)
{
    std::u16string units;
    size_t i = 0;
    // <41> becomes the single unit 0x0041, and the three bytes 41 00 42 become 0x0041 and 0x0042.
    if (bytes.size() % 2 == 1)
        units += static_cast<char16_t>(static_cast<uint8_t>(bytes[i++]));
    for (; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>((static_cast<uint8_t>(bytes[i]) << 8) | static_cast<uint8_t>(bytes[i + 1]));
    return units;
}

bool IsTextToken(const TToken& token)
{
    return token.Kind == tkHexString || token.Kind == tkString;
}

std::u16string TokenText(const TToken& token)
{
    // Hexadecimal digits must be packed into bytes first; a literal string holds its bytes
    // already. Both are then read as UTF-16, so (A) and <0041> give the same text.
    return ToUnicode(token.Kind == tkHexString ? DestinationBytes(token) : token.Text);
}

class TCMapReader {
public:
    // Serves for one Read, since the lexer cannot go back. The resolver is held by reference and
    // must live until Read returns.
    TCMapReader(std::string_view data, const TPDFCMapStreamParser::TResolver& resolver, int depth)
        : FLexer(data), FResolver(resolver), FDepth(depth), FMapping(std::make_shared<TPDFCharacterMapping>())
    {
    }

    // Tells whether a usecmap was found and applied, so it has its final answer only after Read.
    bool UsedCMap() const { return FUsed; }

    std::shared_ptr<TPDFCharacterMapping> Read()
    {
        // The last two tokens, for "/WMode 1 def", "/CMapName /X def" and "/X usecmap".
        TToken beforeLast;
        TToken last;
        // A begin keyword hands the lexer to a block method, and this loop goes on with whatever
        // follows the block. Words it does not know merely pass through the two remembered tokens.
        for (TToken token = FLexer.Next(); token.Kind != tkEnd; token = FLexer.Next()) {
            if (token.Kind == tkKeyword) {
                const std::string& word = token.Text;
                // Nothing behind endcmap is looked at, so damage there does no harm.
                if (word == "endcmap")
                    break;
                if (word == "begincodespacerange")
                    ReadCodeSpace();
                else if (word == "begincidchar")
                    ReadChars("endcidchar", false);
                else if (word == "beginbfchar")
                    ReadChars("endbfchar", false);
                else if (word == "beginnotdefchar")
                    ReadChars("endnotdefchar", true);
                else if (word == "begincidrange")
                    ReadRanges("endcidrange", false);
                else if (word == "beginbfrange")
                    ReadRanges("endbfrange", false);
                else if (word == "beginnotdefrange")
                    ReadRanges("endnotdefrange", true);
                else if (word == "usecmap" && last.Kind == tkName)
                    UseCMap(last.Text);
                else if (word == "def" && beforeLast.Kind == tkName) {
                    // At "def" in "/WMode 1 def", last is the integer 1 and beforeLast the name
                    // WMode. Any integer other than 1 means horizontal writing.
                    if (beforeLast.Text == "WMode" && last.Kind == tkInteger)
                        FMapping->SetVertical(last.Integer == 1);
                    else if (beforeLast.Text == "CMapName" && last.Kind == tkName)
                        FMapping->SetName(last.Text);
                }
            }
            // Shifted only after the keyword was handled, as the branches above need the tokens
            // before it. The move empties token, and with it the text that word refers to.
            beforeLast = std::move(last);
            last = std::move(token);
        }
        return FMapping;
    }

private:
    // The token after a block's entries; true when it ends the block (or the data).
    static bool EndsBlock(const TToken& token, std::string_view endKeyword)
    {
        // The end of the data counts as an end too, so a block cut off between entries keeps those
        // already read.
        return token.Kind == tkEnd || (token.Kind == tkKeyword && token.Text == endKeyword);
    }

    void ReadCodeSpace()
    {
        for (TToken token = FLexer.Next(); !EndsBlock(token, "endcodespacerange"); token = FLexer.Next()) {
            // When a low bound is no usable code, just that one token is dropped and the next one
            // is tried as a low bound.
            const TCode low = ReadCode(token);
            if (!low.Valid())
                continue;
            const TCode high = ReadCode(FLexer.Next());
            if (!high.Valid())
                continue;
            TPDFCodeSpaceRange range;
            // The shorter bound is padded with leading zero bytes.
            range.Length = static_cast<uint8_t>(std::max(low.Length, high.Length));
            // Both bounds are written out with the same number of bytes, the highest first. For
            // <20> and <FFFF> the length is 2, the shifts are 8 and 0, and Low becomes 00 20.
            for (uint32_t i = 0; i < range.Length; ++i) {
                const uint32_t shift = 8 * (range.Length - 1 - i);
                range.Low[i] = static_cast<uint8_t>(low.Value >> shift);
                range.High[i] = static_cast<uint8_t>(high.Value >> shift);
            }
            FMapping->AddCodeSpaceRange(range);
        }
    }

    void ReadChars(std::string_view endKeyword, bool notDef)
    {
        for (TToken token = FLexer.Next(); !EndsBlock(token, endKeyword); token = FLexer.Next()) {
            // Checked only after the value has been read too: leaving earlier would make the value
            // pass for the next code and put all later pairs out of step.
            const TCode code = ReadCode(token);
            TToken value = FLexer.Next();
            if (EndsBlock(value, endKeyword))
                return;
            // The array is read to its end, since its strings would otherwise be taken for codes.
            if (value.Kind == tkArrayOpen) {
                SkipArray();
                continue;
            }
            if (!code.Valid())
                continue;
            // The kind of the value decides, not the kind of block: an integer is stored as a CID
            // and a string as text in both cid and bf blocks.
            if (value.Kind == tkInteger && value.Integer >= 0 && value.Integer <= 0xFFFFFFFF) {
                const auto cid = static_cast<uint32_t>(value.Integer);
                if (notDef)
                    FMapping->AddNotDefRange(code.Length, code.Value, code.Value, cid);
                else
                    FMapping->AddCIDRange(code.Length, code.Value, code.Value, cid);
            } else if (!notDef && IsTextToken(value)) {
                // An empty <> is accepted here and maps the code to an empty text; ReadRanges
                // treats it as damage.
                FMapping->AddTextRange(code.Length, code.Value, code.Value, TokenText(value));
            }
        }
    }

    void ReadRanges(std::string_view endKeyword, bool notDef)
    {
        for (TToken token = FLexer.Next(); !EndsBlock(token, endKeyword); token = FLexer.Next()) {
            const TCode first = ReadCode(token);
            TToken next = FLexer.Next();
            if (EndsBlock(next, endKeyword))
                return;
            const TCode last = ReadCode(next);
            TToken value = FLexer.Next();
            if (EndsBlock(value, endKeyword))
                return;
            // The array is taken in before the bounds are judged, so that the lexer stands behind
            // "]" even when the range is dropped.
            std::vector<std::u16string> texts;
            if (value.Kind == tkArrayOpen)
                texts = ReadTextArray();
            if (!first.Valid() || !last.Valid())
                continue;
            // A shorter bound counts as padded with zero bytes: <20> to <00FF> covers the two-byte
            // codes 0x0020 to 0x00FF.
            const uint32_t length = std::max(first.Length, last.Length);
            if (first.Value > last.Value)
                continue; // a range that would wrap through zero: refused
            // Counted in 64 bits, because a range over all four-byte codes holds 2^32 of them and
            // would come out as 0 in 32 bits.
            const uint64_t count = uint64_t{last.Value} - first.Value + 1;
            if (value.Kind == tkInteger && value.Integer >= 0 && value.Integer <= 0xFFFFFFFF) {
                const auto cid = static_cast<uint32_t>(value.Integer);
                if (notDef)
                    FMapping->AddNotDefRange(length, first.Value, last.Value, cid);
                else
                    FMapping->AddCIDRange(length, first.Value, last.Value, cid);
            } else if (notDef) {
                continue;
            } else if (IsTextToken(value)) {
                std::u16string text = TokenText(value);
                // Codes after the first get their text by counting up the last unit, and an empty
                // text has none.
                if (text.empty())
                    throw ECMapFormat{};
                FMapping->AddTextRange(length, first.Value, last.Value, std::move(text));
            } else if (value.Kind == tkArrayOpen) {
                // The range <0001> to <0003> needs three texts. Two would lose the whole CMap; a
                // fourth would be left unused.
                if (texts.size() < count)
                    throw ECMapFormat{};
                FMapping->AddTextArray(length, first.Value, last.Value, std::move(texts));
            }
        }
    }

    // The texts of an array up to its "]"; what is not a string keeps its place as an empty
    // text. An array inside the array or the end of the data is damage.
    std::vector<std::u16string> ReadTextArray()
    {
        std::vector<std::u16string> texts;
        for (TToken token = FLexer.Next(); token.Kind != tkArrayClose; token = FLexer.Next()) {
            if (token.Kind == tkEnd || token.Kind == tkArrayOpen)
                throw ECMapFormat{};
            texts.push_back(IsTextToken(token) ? TokenText(token) : std::u16string());
        }
        return texts;
    }

    // Has the same idea of damage as ReadTextArray, so a broken array ends the CMap whether or not
    // its texts are wanted.
    void SkipArray()
    {
        for (TToken token = FLexer.Next(); token.Kind != tkArrayClose; token = FLexer.Next())
            if (token.Kind == tkEnd || token.Kind == tkArrayOpen)
                throw ECMapFormat{};
    }

    void UseCMap(const std::string& name)
    {
        // The first usecmap that finds its CMap wins. At the depth limit the keyword is ignored
        // and the CMap's own mappings still count.
        if (FUsed || FDepth >= TPDFCMapStreamParser::MaxUseCMapDepth)
            return;
        // The depth passed on is one higher than this CMap's own; the limit can cut a chain only
        // as long as a resolver hands it on to the next Parse.
        TPDFCharacterMappingPtr parent =
            FResolver ? FResolver(name, FDepth + 1) : TPDFPredefinedCMaps::Get(name, FDepth + 1);
        if (parent) {
            FMapping->SetUseCMap(std::move(parent));
            // Set only on success, so after an unknown name a later usecmap can still supply the
            // parent, or else the one given to Parse.
            FUsed = true;
        }
    }

    TCMapLexer FLexer;
    const TPDFCMapStreamParser::TResolver& FResolver;
    int FDepth;
    bool FUsed = false;
    std::shared_ptr<TPDFCharacterMapping> FMapping;
};

} // namespace

TPDFCharacterMappingPtr TPDFCMapStreamParser::Parse(std::string_view data, const TResolver& resolver, int depth,
                                                     TPDFCharacterMappingPtr parent)
{
    try {
        TCMapReader reader(data, resolver, depth);
        std::shared_ptr<TPDFCharacterMapping> mapping = reader.Read();
        // Has to wait until the whole text is read, as a usecmap may stand anywhere before
        // endcmap.
        if (parent && !reader.UsedCMap())
            mapping->SetUseCMap(std::move(parent));
        // Asked after the parent is set: a CMap with no entries of its own still counts if its
        // parent has some.
        if (mapping->IsEmpty())
            return nullptr;
        return mapping;
    } catch (const std::bad_alloc&) {
        // This handler must stay ahead of the next one, which would match std::bad_alloc as well
        // and make a lack of memory look like a damaged CMap.
        throw;
    } catch (const std::exception&) {
        // Damaged or not a CMap at all: the font goes on without it.
        return nullptr;
    }
}

} // namespace quillan
