#pragma once

// VP6 key frames of flat pictures, for tests: every macroblock holds only
// DC coefficients, all zero, so every luma block predicts and reconstructs
// to 128, and so does the alpha picture of a VP6 frame with alpha (its
// luma). The chroma planes are flat at what their DC predictors start
// from, which a picture without coefficients cannot move.
//
// The range-coded part is written by a bool coder in which every decision
// is a zero: the default coefficient model is kept (no update flag set),
// the quantizer's dequantisation never applies, and no macroblock carries
// a coefficient. A bool coder's zeros leave its low end at 0 whatever their
// probabilities, so the coded part is zero bytes, at least one per
// decision (a decision narrows the range by at most eight bits).

#include <cstdint>
#include <vector>

namespace vp6write {

struct KeyFrame {
    // Coded size in macroblocks; the displayed size is the same.
    int columns = 1;
    int rows = 1;
    int quantizer = 32;
};

// One picture: the frame byte, the version byte (version 8, the advanced
// profile, so no partition offset follows), the macroblock counts and the
// coded decisions.
std::vector<uint8_t> keyFrame(const KeyFrame& frame);

// A frame with alpha as a stream carries it after its adjustment byte: the
// 24-bit big-endian length of the main picture, the main picture, then the
// alpha picture.
std::vector<uint8_t> keyFrameWithAlpha(const KeyFrame& frame);

} // namespace vp6write
