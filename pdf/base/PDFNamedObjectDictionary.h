#pragma once

#include <cstdint>
#include <string>

namespace quillan {

class TPDFDictionary;

// Hands out new resource names of one kind: the prefix followed by a counter, skipping names
// the target dictionary already holds.
class TPDFNamedObjectDictionary {
public:
    explicit TPDFNamedObjectDictionary(std::string prefix) : FPrefix(std::move(prefix)) {}

    // The next name that the dictionary (none: no names are taken) does not hold yet.
    std::string GetNewName(const TPDFDictionary* target);

private:
    std::string FPrefix;
    uint32_t FCounter = 0;
};

} // namespace quillan
