#pragma once

#include "pdf/common/PDFGeometry.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quillan::cli {

// Writes one JSON value to a stream as it is built: objects and arrays are opened and closed,
// commas placed between members. Strings are UTF-8 with control characters escaped;
// numbers that are not finite are written as null.
class TCliJsonWriter {
public:
    explicit TCliJsonWriter(std::ostream& stream) : FStream(stream) {}

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    // The name of the next member of the open object.
    void Key(std::string_view name);

    void String(std::string_view text);
    // With the given number of decimals, trailing zeros dropped.
    void Number(double value, int decimals = 2);
    void Integer(long long value);
    void Bool(bool value);
    void Null();
    // A box as [left, bottom, right, top] (the order of a PDF rectangle).
    void Box(const TRectF& box, int decimals = 2);

    // A member with a value, in one call.
    template <typename T>
    void Member(std::string_view name, const T& value)
    {
        Key(name);
        Value(value);
    }

private:
    void Value(std::string_view text) { String(text); }
    void Value(const std::string& text) { String(text); }
    void Value(const char* text) { String(text); }
    void Value(bool value) { Bool(value); }
    void Value(int value) { Integer(value); }
    void Value(long long value) { Integer(value); }
    void Value(long value) { Integer(value); }
    void Value(double value) { Number(value); }
    void Value(float value) { Number(value); }

    void Open(char bracket);
    void Close(char bracket);
    // Before a value: the comma after an earlier one.
    void Separate();

    std::ostream& FStream;
    // One entry per open object or array: whether it holds a value yet.
    std::vector<bool> FHasValue;
    bool FAfterKey = false;
};

} // namespace quillan::cli
