#pragma once

#include <cstdint>
#include <vector>

namespace quillan {

class TJPXPacketHeaderReader;

// A tag tree over a grid of code blocks: each node holds the minimum of its children, coded
// from the root down as a run of 0 bits ended by a 1.
class TJPXTagTree {
public:
    TJPXTagTree() = default;
    TJPXTagTree(int width, int height) { Reset(width, height); }

    void Reset(int width, int height);

    // Reads bits until the leaf's value is known or is at least threshold; true when the value
    // is known to be below threshold.
    bool Decode(TJPXPacketHeaderReader& reader, int leaf, int threshold);
    // The leaf's value once Decode has found it.
    int GetValue(int leaf) const { return FNodes[leaf].Value; }

private:
    static constexpr int Unknown = 0x7FFFFFFF;

    struct TNode {
        int Parent = -1;
        int Value = Unknown;
        int Low = 0;
    };

    std::vector<TNode> FNodes;
};

} // namespace quillan
