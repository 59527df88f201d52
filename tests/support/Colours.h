// Pixel judgements shared by the tests of what the program paints: whether a pixel is
// made of the system's colours only.
#pragma once

#include "framework/Win.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace testcolours {

// Whether `pixel` lies between `a` and `b`: one of them, or a blend of the two as the
// smoothed edge of a letter drawn in one on the other (each channel within `slack` of
// the same mix).
inline bool Between(COLORREF pixel, COLORREF a, COLORREF b, int slack = 3) {
    const int p[3] = {GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)};
    const int from[3] = {GetRValue(a), GetGValue(a), GetBValue(a)};
    const int to[3] = {GetRValue(b), GetGValue(b), GetBValue(b)};
    // The mix from the channel that changes most.
    int widest = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs(to[i] - from[i]) > std::abs(to[widest] - from[widest])) widest = i;
    double t = to[widest] == from[widest] ? 0.0
                                          : static_cast<double>(p[widest] - from[widest]) / (to[widest] - from[widest]);
    if (t < -0.02 || t > 1.02) return false;
    for (int i = 0; i < 3; ++i)
        if (std::abs(p[i] - (from[i] + t * (to[i] - from[i]))) > slack) return false;
    return true;
}

// The pixels of `pixels` (with their places, for the message) that are not between `a`
// and `b`; at most a few, as hex "x,y=RRGGBB".
inline std::string Outside(const std::vector<COLORREF>& pixels, int width, COLORREF a, COLORREF b) {
    std::string out;
    int shown = 0;
    for (size_t i = 0; i < pixels.size() && shown < 8; ++i) {
        if (Between(pixels[i], a, b)) continue;
        char line[64];
        std::snprintf(line, sizeof line, "%d,%d=%02X%02X%02X ", static_cast<int>(i % width),
                      static_cast<int>(i / width), GetRValue(pixels[i]), GetGValue(pixels[i]), GetBValue(pixels[i]));
        out += line;
        ++shown;
    }
    return out;
}

}  // namespace testcolours
