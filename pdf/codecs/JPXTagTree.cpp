#include "pdf/codecs/JPXTagTree.h"

#include "pdf/codecs/JPXPacketHeaderReader.h"

namespace quillan {

void TJPXTagTree::Reset(int width, int height)
{
    FNodes.clear();
    if (width <= 0 || height <= 0)
        return;
    // Levels from the leaves up; each level's nodes are stored after the previous level's.
    std::vector<int> levelStart;
    std::vector<int> levelWidth;
    int w = width, h = height, total = 0;
    while (true) {
        levelStart.push_back(total);
        levelWidth.push_back(w);
        total += w * h;
        if (w == 1 && h == 1)
            break;
        w = (w + 1) / 2;
        h = (h + 1) / 2;
    }
    FNodes.resize(total);
    w = width;
    h = height;
    for (size_t level = 0; level + 1 < levelStart.size(); ++level) {
        const int parentWidth = levelWidth[level + 1];
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                FNodes[levelStart[level] + y * w + x].Parent = levelStart[level + 1] + (y / 2) * parentWidth + x / 2;
        w = (w + 1) / 2;
        h = (h + 1) / 2;
    }
}

bool TJPXTagTree::Decode(TJPXPacketHeaderReader& reader, int leaf, int threshold)
{
    // The path from the root down to the leaf; trees are at most 16 levels deep for the code
    // block grids a precinct can hold, but the list is sized by the tree itself.
    int path[64];
    int depth = 0;
    for (int node = leaf; node >= 0 && depth < 64; node = FNodes[node].Parent)
        path[depth++] = node;
    int low = 0;
    for (int i = depth - 1; i >= 0; --i) {
        TNode& node = FNodes[path[i]];
        if (low > node.Low)
            node.Low = low;
        else
            low = node.Low;
        while (low < threshold && low < node.Value) {
            if (reader.ReadBit())
                node.Value = low;
            else
                ++low;
            if (reader.IsExhausted())
                break;
        }
        node.Low = low;
        if (reader.IsExhausted())
            break;
    }
    return FNodes[leaf].Value < threshold;
}

} // namespace quillan
