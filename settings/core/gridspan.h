#pragma once
// A block of merged cells of a settings grid: the top-left cell and its size.

namespace sora {

struct GridSpan {
    int row = 0;
    int column = 0;
    int rows = 1;
    int columns = 1;
    bool operator==(const GridSpan&) const = default;
};

} // namespace sora
