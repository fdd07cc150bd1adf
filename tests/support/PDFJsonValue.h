#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillan::test {

// A parsed JSON value, for tests that check what a program printed.
struct TJsonValue {
    enum class TKind { Null, Bool, Number, String, Array, Object } Kind = TKind::Null;
    bool Bool = false;
    double Number = 0;
    std::string String;
    std::vector<TJsonValue> Array;
    std::map<std::string, TJsonValue> Object;

    // The member of an object (a null value when absent).
    const TJsonValue& operator[](const std::string& key) const;
    const TJsonValue& operator[](size_t index) const { return Array.at(index); }
};

// The text as one JSON value (white space around it allowed); none when it is not valid JSON.
std::optional<TJsonValue> ParseJson(const std::string& text);

} // namespace quillan::test
