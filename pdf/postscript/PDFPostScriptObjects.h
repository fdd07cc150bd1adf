#pragma once

#include "pdf/base/PDFBase.h"
#include "pdf/common/PDFTransformationMatrix.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillan {

class TPDFPostScriptFileParser;

// A PostScript string: mutable and shared, as the language has it.
class TPDFPostScriptString : public TPDFString {
public:
    using TPDFString::TPDFString;
};

// A comment kept by the parser; executing it does nothing.
class TPDFPostScriptComment : public TPDFComment {
public:
    using TPDFComment::TPDFComment;
};

class TPDFPostScriptMark : public TPDFBase {};

// A bare token before resolution into an operator.
class TPDFPostScriptOperatorName : public TPDFName {
public:
    using TPDFName::TPDFName;
};

// A PostScript array or procedure. Unlike a PDF array its elements can be replaced (put), and
// every holder sees the change.
class TPDFPostScriptArray : public TPDFBase {
public:
    TPDFPostScriptArray() = default;
    explicit TPDFPostScriptArray(std::vector<TPDFBasePtr> elements) : FElements(std::move(elements)) {}

    int Count() const { return static_cast<int>(FElements.size()); }
    // None for an index outside the array.
    TPDFBase* Elements(int index) const;
    void Add(TPDFBasePtr object) { FElements.push_back(std::move(object)); }
    // Replaces an element; false for an index outside the array.
    bool Put(int index, TPDFBasePtr object);
    // The numbers of the array; PDFInvalidValue for an element that is no number.
    std::vector<double> GetNumbers() const;

    std::vector<TPDFBasePtr> FElements;
};

// What currentfile gives: the file the interpreter is reading. Once that reading is over the
// object no longer reaches the data.
class TPDFPostScriptFile : public TPDFBase {
public:
    std::shared_ptr<TPDFPostScriptFileParser> FParser;
};

// Base of the font programs that definefont makes (the Type 1 reader derives its program from
// it).
class TPDFPostScriptFontProgram : public TPDFBase {};

struct TPDFPostScriptDictionaryEntry {
    std::string FKey;
    TPDFBasePtr FValue;
};

// A PostScript dictionary: entries in the order they were added. Adding a key again appends a
// second entry; lookups find the first.
class TPDFPostScriptDictionary : public TPDFBase {
public:
    void Add(std::string key, TPDFBasePtr value);
    void Add(std::string key, const std::string& text);
    void Add(std::string key, const char* text) { Add(std::move(key), std::string(text)); }
    void Add(std::string key, bool value);
    void Add(std::string key, const std::vector<uint8_t>& bytes);
    void Add(std::string key, double value);
    void Add(std::string key, int32_t value);

    bool TryGetValue(std::string_view key, TPDFBasePtr& value) const;
    bool Contains(std::string_view key) const;
    int Count() const { return static_cast<int>(FItems.size()); }
    // Removes every entry.
    void Clear();

    // Typed getters: the default when the key is missing or holds another kind.
    TPDFBasePtr GetObject(std::string_view key) const;
    bool GetBoolean(std::string_view key, bool defaultValue = false) const;
    double GetDouble(std::string_view key, double defaultValue = PDFInvalidValue) const;
    int32_t GetInteger(std::string_view key, int32_t defaultValue = PDFInvalidValue) const;
    // The bytes of a string or name.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    // An array of six numbers; the identity otherwise.
    TPDFTransformationMatrix GetMatrix(std::string_view key) const;
    // An array of four numbers (x1 y1 x2 y2); empty otherwise.
    TRectF GetRectangle(std::string_view key) const;

    std::vector<TPDFPostScriptDictionaryEntry> FItems;

private:
    // The position of each key's first entry.
    std::unordered_map<std::string, size_t> FIndex;
};

// A number object: an integer when the value fits one, else a real.
TPDFBasePtr PDFMakePostScriptInteger(int64_t value);
bool PDFIsPostScriptNumber(const TPDFBase* object);

} // namespace quillan
