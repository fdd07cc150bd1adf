/*
 * Reads a classic Type 1 font program by running it as PostScript, and writes the clear-text part
 * of such a program back. Parse executes the clear text, then the decrypted part in the same
 * interpreter; definefont calls back into CreateFontProgram, whose Read copies the font dictionary
 * into fields. FinishReading then takes the glyph names, which must happen while the interpreter
 * still lives. GetGlyphMapping numbers those names as glyphs. Validate gives the program the name
 * of its owner font, and ToPostScript produces the text up to the eexec line from the fields.
 */
#include "Type1FontClassicProgram.h"

#include "Type1FontEncryption.h"
#include "Type1FontFileData.h"

#include "pdf/postscript/PDFPostScriptFileParser.h"
#include "pdf/postscript/PDFPostScriptInterpreter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillan {

namespace {

// The interpreter of a Type 1 program: definefont makes a Type 1 program of the dictionary.
class TType1FontProgramInterpreter : public TPDFPostScriptInterpreter {
public:
    TPDFBasePtr CreateFontProgram(TPDFPostScriptDictionary* dictionary) override
    {
        if (!dictionary)
            return nullptr;
        auto program = MakePDF<TPDFType1FontClassicFontProgram>();
        program->Read(*dictionary);
        return program;
    }

    // Parse relies on this test before it casts a directory entry to the program class.
    bool IsFontProgram(const TPDFBase* object) const override
    {
        return dynamic_cast<const TPDFType1FontClassicFontProgram*>(object) != nullptr;
    }
};

// The text of a string or name object, or null for null and any other type. The pointer refers
// into the object and must not outlive it.
const std::string* AsText(const TPDFBase* value)
{
    if (value && (value->GetObjectType() == otString || value->GetObjectType() == otName))
        return &static_cast<const TPDFString*>(value)->FValue;
    return nullptr;
}

bool IsNumber(const TPDFBase* value)
{
    return value && (value->GetObjectType() == otInteger || value->GetObjectType() == otDouble);
}

double ToNumber(const TPDFBase* value, double defaultValue)
{
    return IsNumber(value) ? value->GetDoubleValue() : defaultValue;
}

// Takes integer objects only: a real number such as 5.0 gives the default, unlike in ToNumber.
int32_t ToInteger(const TPDFBase* value, int32_t defaultValue)
{
    return value && value->GetObjectType() == otInteger ? value->GetIntegerValue() : defaultValue;
}

// The numbers of an array of exactly count numbers; false otherwise.
bool ToNumbers(const TPDFBase* value, size_t count, std::vector<double>& numbers)
{
    // A null value also ends here, since dynamic_cast of null gives null.
    auto* array = dynamic_cast<const TPDFPostScriptArray*>(value);
    if (!array || array->FElements.size() != count)
        return false;
    numbers.clear();
    for (const TPDFBasePtr& element : array->FElements) {
        // Infinities and NaN are refused too. The vector may then be partly filled, so callers use
        // it only after true.
        if (!IsNumber(element.Get()) || !std::isfinite(element->GetDoubleValue()))
            return false;
        numbers.push_back(element->GetDoubleValue());
    }
    return true;
}

// Converting a double beyond the range of float is undefined in C++, so 1e300 becomes the greatest
// float instead. Callers pass finite numbers, as ToNumbers has refused the rest.
float ToSingle(double value)
{
    constexpr double limit = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -limit, limit));
}

} // namespace

// Drops white space, control characters and PostScript delimiters, which would end a literal name:
// "A (B)/C" becomes "ABC". Bytes from 128 up are kept. The result may be empty.
std::string PDFType1FontNameText(std::string_view name)
{
    std::string text;
    for (char c : name) {
        auto byte = static_cast<uint8_t>(c);
        if (byte <= 32 || byte == 127 || byte == '(' || byte == ')' || byte == '<' || byte == '>' || byte == '[' ||
            byte == ']' || byte == '{' || byte == '}' || byte == '/' || byte == '%')
            continue;
        text.push_back(c);
    }
    return text;
}

TPDFType1FontClassicFontProgramPtr TPDFType1FontClassicFontProgram::Parse(const std::string& fontName,
                                                                          const TPDFType1FontFileData& fontFileData)
{
    return Parse(fontName, fontFileData.FData, fontFileData.FPlainTextLength, fontFileData.FCipherTextLength);
}

TPDFType1FontClassicFontProgramPtr TPDFType1FontClassicFontProgram::Parse(const std::string& fontName,
                                                                          std::string_view data,
                                                                          int64_t plainTextLength,
                                                                          int64_t cipherTextLength)
{
    int64_t size = static_cast<int64_t>(data.size());
    // The given length may be negative or exceed the data; clamping keeps the substr below within
    // range.
    int64_t plain = std::clamp<int64_t>(plainTextLength, 0, size);
    TType1FontProgramInterpreter interpreter;
    {
        TPDFPostScriptFileParser parser;
        std::vector<TPDFBasePtr> objects = parser.Read(data.substr(0, static_cast<size_t>(plain)), 0);
        for (const TPDFBasePtr& object : objects)
            interpreter.AdoptComposite(object);
        interpreter.Execute(objects);
    }
    // The clear text has to leave the font dictionary on top of the stack, as "currentdict end"
    // does, because the encrypted part goes on filling it. With anything else there the data is
    // not taken as a font, and nothing is decrypted.
    TPDFBasePtr top = interpreter.FStack.Peek();
    if (!dynamic_cast<TPDFPostScriptDictionary*>(top.Get()))
        return nullptr;

    // Runs in the same interpreter, so the decrypted code finds the stack and dictionaries the
    // clear text left. Without a cipher this step is skipped, and whatever the clear text has
    // defined is used.
    if (std::unique_ptr<TPDFType1FontEexecCipher> cipher =
            TPDFType1FontEexecCipher::CreateCipher(data, plain, cipherTextLength))
        interpreter.Execute(cipher->Decrypt());

    TPDFBasePtr program;
    // The name asked for may differ from the one the program registers, or be bound to something
    // that is no font program. The search then takes the last entry of the directory that is one.
    if (!interpreter.FFontDirectory->TryGetValue(fontName, program) || !interpreter.IsFontProgram(program.Get())) {
        program = nullptr;
        const auto& items = interpreter.FFontDirectory->FItems;
        for (auto item = items.rbegin(); item != items.rend() && !program; ++item)
            if (interpreter.IsFontProgram(item->FValue.Get()))
                program = item->FValue;
    }
    // The cast holds because program is either null or has passed IsFontProgram. Null means that
    // the run defined no font.
    TPDFType1FontClassicFontProgramPtr result(static_cast<TPDFType1FontClassicFontProgram*>(program.Get()));
    // Before the interpreter ends and empties the dictionaries of its run.
    if (result)
        result->FinishReading();
    return result;
}

// Copies the known entries of a font dictionary into the fields and ignores other keys. A
// malformed FontMatrix or FontBBox leaves the earlier value in place, whereas a name or number of
// the wrong type falls back to empty or 0.
void TPDFType1FontClassicFontProgram::Read(const TPDFPostScriptDictionary& dictionary)
{
    std::vector<double> numbers;
    for (const TPDFPostScriptDictionaryEntry& entry : dictionary.FItems) {
        const std::string& key = entry.FKey;
        const TPDFBase* value = entry.FValue.Get();
        if (key == "FontInfo") {
            if (auto* info = dynamic_cast<const TPDFPostScriptDictionary*>(value))
                ReadFontInfo(*info);
        } else if (key == "Encoding") {
            ReadEncoding(value);
        } else if (key == "FontName") {
            const std::string* text = AsText(value);
            FFontName = text ? *text : std::string();
        } else if (key == "UniqueID") {
            FUniqueID = ToInteger(value, 0);
        } else if (key == "StrokeWidth") {
            FStrokeWidth = ToNumber(value, 0);
        } else if (key == "WMode") {
            FWMode = static_cast<uint8_t>(ToInteger(value, 0));
        } else if (key == "FontMatrix") {
            if (ToNumbers(value, 6, numbers))
                FFontMatrix = TPDFTransformationMatrix(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]);
        } else if (key == "FontBBox") {
            if (ToNumbers(value, 4, numbers)) {
                FFontBBox.Left = ToSingle(numbers[0]);
                FFontBBox.Bottom = ToSingle(numbers[1]);
                FFontBBox.Right = ToSingle(numbers[2]);
                FFontBBox.Top = ToSingle(numbers[3]);
            }
        } else if (key == "Metrics") {
            // Keeps the dictionary itself rather than a copy, so entries added after definefont
            // are still seen by FinishReading. The const_cast is needed because the pointer type
            // holds a non-const object. A value of another type gives null.
            FMetrics = TPDFPtr<TPDFPostScriptDictionary>(
                const_cast<TPDFPostScriptDictionary*>(dynamic_cast<const TPDFPostScriptDictionary*>(value)));
        } else if (key == "CharStrings") {
            FCharStrings = TPDFPtr<TPDFPostScriptDictionary>(
                const_cast<TPDFPostScriptDictionary*>(dynamic_cast<const TPDFPostScriptDictionary*>(value)));
        }
    }
    // The Private entry has no branch above; the program gets a fresh private data object with its
    // default values.
    SetPrivateData(std::make_unique<TType1FontClassicFontPrivateData>());
}

void TPDFType1FontClassicFontProgram::FinishReading()
{
    // The program may go on defining glyphs after definefont: what counts is what the
    // dictionary holds when it ends.
    FCharStringNames.clear();
    if (FCharStrings)
        for (const TPDFPostScriptDictionaryEntry& entry : FCharStrings->FItems)
            FCharStringNames.push_back(entry.FKey);
    // Only the presence of Metrics is remembered, which is all ToPostScript asks for. The flag
    // must be set before the pointer is released.
    FHasMetrics = FMetrics != nullptr;
    FCharStrings = nullptr;
    FMetrics = nullptr;
}

void TPDFType1FontClassicFontProgram::ReadFontInfo(const TPDFPostScriptDictionary& dictionary)
{
    auto info = std::make_unique<TPDFType1FontClassicFontInfo>();
    // Both tables map a key to the field it fills. The pointers refer into the object held by
    // info, so they are valid until it is handed over at the end.
    const std::pair<const char*, std::string*> texts[] = {
        {"version", &info->Version},       {"Notice", &info->Notice},         {"Copyright", &info->Copyright},
        {"FamilyName", &info->FamilyName}, {"FullName", &info->FullName},     {"BaseFontName", &info->BaseFontName},
        {"Weight", &info->Weight}};
    const std::pair<const char*, double*> numbers[] = {
        {"ItalicAngle", &info->ItalicAngle}, {"UnderlinePosition", &info->UnderlinePosition},
        {"UnderlineThickness", &info->UnderlineThickness}, {"em", &info->Em}, {"ascent", &info->Ascent},
        {"descent", &info->Descent}};
    // A key that is absent leaves its field at the default. A key that is present with the wrong
    // type empties a text field and sets a numeric one to PDFInvalidValue.
    for (const TPDFPostScriptDictionaryEntry& entry : dictionary.FItems) {
        const TPDFBase* value = entry.FValue.Get();
        for (const auto& [key, field] : texts)
            if (entry.FKey == key) {
                const std::string* text = AsText(value);
                *field = text ? *text : std::string();
            }
        for (const auto& [key, field] : numbers)
            if (entry.FKey == key)
                *field = ToNumber(value, PDFInvalidValue);
        // FSType is optional, so that an absent or malformed value stays distinct from a stored 0.
        if (entry.FKey == "FSType") {
            if (value && value->GetObjectType() == otInteger)
                info->FSType = value->GetIntegerValue();
            else
                info->FSType.reset();
        } else if (entry.FKey == "isFixedPitch") {
            info->IsFixedPitch = value && value->GetObjectType() == otBoolean && value->GetBooleanValue();
        }
    }
    SetFontInfo(std::move(info));
}

void TPDFType1FontClassicFontProgram::ReadEncoding(const TPDFBase* value)
{
    // Cleared first: a value that is no array leaves the encoding empty instead of keeping an
    // earlier one.
    FEncoding.clear();
    auto* array = dynamic_cast<const TPDFPostScriptArray*>(value);
    if (!array)
        return;
    // Elements that name no glyph (null, or the zeros a fresh array holds) keep their code
    // as ".notdef", so that the names after them stay at their codes.
    for (const TPDFBasePtr& element : array->FElements) {
        const std::string* text = AsText(element.Get());
        FEncoding.push_back(text ? *text : std::string(".notdef"));
    }
}

TType1FontGlyphMapping TPDFType1FontClassicFontProgram::GetGlyphMapping(bool withEncoding) const
{
    // Glyphs are numbered as the font engine numbers a registered program: CharStrings
    // order, except that .notdef must be glyph 0. It swaps places with the first glyph; a
    // program without one gets it in front, and its first glyph moves to the end.
    std::vector<std::string_view> order(FCharStringNames.begin(), FCharStringNames.end());
    // With A, B, .notdef the swap gives .notdef 0, B 1, A 2. With only A and B the result is the
    // same: A is appended at the end and its old place taken by .notdef. An empty font gets
    // .notdef alone.
    auto notdef = std::find(order.begin(), order.end(), ".notdef");
    if (notdef != order.end())
        std::iter_swap(order.begin(), notdef);
    else if (!order.empty()) {
        order.push_back(order.front());
        order.front() = ".notdef";
    } else
        order.push_back(".notdef");
    TType1FontGlyphMapping mapping;
    // Glyph indices are 16-bit; the platform knows no glyph beyond.
    for (size_t index = 0; index < order.size() && index <= 0xFFFF; ++index)
        mapping.FMapping.emplace(std::string(order[index]), static_cast<uint16_t>(index));
    // The encoding is set only on request, so an unset one differs from one that is set but empty.
    // Codes for .notdef are left out, and elements past code 255 are ignored.
    if (withEncoding) {
        TType1FontCodeToNameMap& encoding = mapping.FEncoding.emplace();
        for (size_t code = 0; code < FEncoding.size() && code < 256; ++code)
            if (FEncoding[code] != ".notdef")
                encoding.emplace(static_cast<uint8_t>(code), FEncoding[code]);
    }
    return mapping;
}

// Prepares the program for its owner font. Without an owner it fails and changes nothing. A
// bounding box from the program is kept unless it is empty, but the name is always replaced, so a
// later ToPostScript writes the registration name.
bool TPDFType1FontClassicFontProgram::Validate(const TPDFFontProgramOwner* font)
{
    if (!font)
        return false;
    if (FFontBBox.IsEmpty())
        FFontBBox = font->FontBBox;
    FFontName = font->RegistrationName;
    return true;
}

namespace {

// Text between parentheses in PostScript: the characters that would end the string or start
// an escape are escaped, so the text reads back unchanged.
std::string PostScriptStringText(const std::string& text)
{
    std::string result;
    for (char c : text) {
        // The text a(b) becomes a\(b\) and a single backslash is doubled.
        if (c == '(' || c == ')' || c == '\\')
            result.push_back('\\');
        result.push_back(c);
    }
    return result;
}

} // namespace

// Requires FFontInfo to be set, since it is dereferenced at once; ToPostScript checks this before
// the call.
std::string TPDFType1FontClassicFontProgram::FontInfoToPostScript() const
{
    const TType1FontInfo& info = *FFontInfo;
    // The em, ascent, descent and FSType values exist only in the classic kind of font info; for
    // another kind this is null and they are left out.
    auto* classic = dynamic_cast<const TPDFType1FontClassicFontInfo*>(&info);
    std::string text = "9 dict dup begin\n";
    const std::pair<const char*, const std::string*> texts[] = {
        {"version", &info.Version},       {"Notice", &info.Notice},         {"Copyright", &info.Copyright},
        {"FullName", &info.FullName},     {"FamilyName", &info.FamilyName}, {"BaseFontName", &info.BaseFontName},
        {"Weight", &info.Weight}};
    for (const auto& [key, value] : texts)
        if (!value->empty())
            text += "/" + std::string(key) + " (" + PostScriptStringText(*value) + ") readonly def\n";
    text += "/ItalicAngle " + PDFFormatNumberText(info.ItalicAngle, 3) + " def\n";
    text += std::string("/isFixedPitch ") + (info.IsFixedPitch ? "true" : "false") + " def\n";
    text += "/UnderlinePosition " + PDFFormatNumberText(info.UnderlinePosition, 3) + " def\n";
    text += "/UnderlineThickness " + PDFFormatNumberText(info.UnderlineThickness, 3) + " def\n";
    if (classic) {
        const std::pair<const char*, double> metrics[] = {
            {"em", classic->Em}, {"ascent", classic->Ascent}, {"descent", classic->Descent}};
        // A metric of 0 counts as not given. FSType below is written even when it is 0, as long as
        // it is set.
        for (const auto& [key, value] : metrics)
            if (value != 0)
                text += "/" + std::string(key) + " " + PDFFormatNumberText(value, 3) + " def\n";
        if (classic->FSType)
            text += "/FSType " + std::to_string(*classic->FSType) + " def\n";
    }
    // The opening "dict dup begin" left a second reference to the dictionary on the stack, so
    // after "end" it remains there as the value for /FontInfo.
    return text + "end";
}

// Writes the clear-text part of the program, ending with the eexec line that the encrypted part
// has to follow. Optional entries are written only when they differ from their neutral value.
std::string TPDFType1FontClassicFontProgram::ToPostScript() const
{
    std::string name = PDFType1FontNameText(FFontName);
    std::string version = FFontInfo ? FFontInfo->Version : std::string("001.001");
    // The version stands in a comment line, which a line end would close.
    std::replace_if(version.begin(), version.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    std::string text = "%!FontType1-1.0: " + name + " " + version + "\n";
    text += "11 dict begin\n";
    if (FFontInfo)
        text += "/FontInfo " + FontInfoToPostScript() + " readonly def\n";
    text += "/FontName /" + name + " def\n";
    // For each code from 0 to 255 the loop copies the array reference, swaps it under the code and
    // stores .notdef. The array stays on the stack, so the lines below only need to set the codes
    // that have a glyph.
    text += "/Encoding 256 array 0 1 255 {1 index exch /.notdef put} for\n";
    // Code 65 with the name "A" gives "dup 65 /A put". A name such as "A B" would change when
    // cleaned to "AB", so its line is left out and the code keeps .notdef.
    for (size_t code = 0; code < FEncoding.size() && code < 256; ++code) {
        std::string glyph = PDFType1FontNameText(FEncoding[code]);
        // A name that cannot be written as a literal name names no glyph of the program.
        if (FEncoding[code] != ".notdef" && !glyph.empty() && glyph == FEncoding[code])
            text += "dup " + std::to_string(code) + " /" + glyph + " put\n";
    }
    text += "readonly def\n";
    text += "/PaintType " + std::to_string(FPaintType) + " def\n";
    text += "/FontType 1 def\n";
    const TPDFTransformationMatrix& m = FFontMatrix;
    text += "/FontMatrix [" + PDFFormatNumberText(m.a, 3) + " " + PDFFormatNumberText(m.b, 3) + " " +
            PDFFormatNumberText(m.c, 3) + " " + PDFFormatNumberText(m.d, 3) + " " + PDFFormatNumberText(m.e, 3) + " " +
            PDFFormatNumberText(m.f, 3) + "] readonly def\n";
    text += "/FontBBox {" + PDFFormatNumberText(FFontBBox.Left, 5) + " " + PDFFormatNumberText(FFontBBox.Bottom, 5) +
            " " + PDFFormatNumberText(FFontBBox.Right, 5) + " " + PDFFormatNumberText(FFontBBox.Top, 5) +
            "} readonly def\n";
    // An ID of 0 stands for none and is not written; StrokeWidth and WMode below follow the same
    // rule.
    if (FUniqueID != 0)
        text += "/UniqueID " + std::to_string(FUniqueID) + " def\n";
    // The entries of Metrics were not kept after reading, so an empty dictionary is written in
    // their place.
    if (FHasMetrics)
        text += "/Metrics 1 dict dup begin\nend def\n";
    if (FStrokeWidth != 0)
        text += "/StrokeWidth " + PDFFormatFixedText(FStrokeWidth, 2) + " def\n";
    if (FWMode != 0)
        text += "/WMode " + std::to_string(FWMode) + " def\n";
    // Pushes the font dictionary and then closes it, which leaves it on top of the stack, where
    // Parse looks for it after the clear text.
    text += "currentdict end\n";
    text += "currentfile eexec\n";
    return text;
}

} // namespace quillan
