// The frame of the printed tables of the stock reports: the line pieces in their graphic form
// (single bytes of the DOS box-drawing set, code pages 437 and 852) or plain characters, and
// the border and row lines built from them.
#pragma once

#include <string>
#include <vector>

namespace stock::reports {

// Horizontal and vertical line, then the corners and junctions row by row: top-left, top,
// top-right, left, cross, right, bottom-left, bottom, bottom-right.
struct Frame {
    char h, v, tl, t, tr, l, x, r, bl, b, br;
};
// The pieces by the toolkit's p_graf (graphic when it is on or does not exist).
Frame frame();

// A border: first, then a run of h per width joined by between, then last.
std::string rule(const Frame& f, const std::vector<int>& widths, char first, char between,
                 char last);
// A row: v, the cells joined by sep, v.
std::string row(const Frame& f, const std::vector<std::string>& cells, const std::string& sep);

}  // namespace stock::reports
