#pragma once

// An image an "img" element of a field's HTML placed in the text: the one
// space it occupies is anchored at a text index, and the element's
// attributes say what to load and how to flow text around it.

#include <cstdint>
#include <string>

namespace coreplayer {

class SObject;

struct ImageTag {
    int64_t anchor = 0;
    std::string source;
    std::string url;
    std::string target;
    std::string alt;
    std::string id;
    int32_t width = 0;
    int32_t height = 0;
    int32_t hspace = 8;
    int32_t vspace = 8;
    // 0 left, 1 right.
    int32_t align = 0;
    bool firstInText = false;
    // The source names a file to load rather than a symbol.
    bool isFile = false;
    bool checkPolicyFile = false;
    // The file's content has arrived.
    bool loaded = false;

    // Where the flow put it: the running text height (layout units) at the
    // bottom of its line, and the paragraph margin (pixels) beside it.
    enum FlowState : int32_t { kNotFlowing = 0, kWaitingBelow = 1, kFlowing = 2 };
    int32_t y = 0;
    int32_t flowState = kNotFlowing;
    int32_t leftInset = 0;
    int32_t rightInset = 0;

    // Children of the field's owner: the object showing the image and the
    // clip masking it to the field; both go with the image.
    SObject* displayObject = nullptr;
    SObject* holder = nullptr;

    bool hasSize() const { return width != 0 && height != 0; }
    int32_t occupiedWidthPixels() const { return width + 2 * hspace; }
    int32_t occupiedHeightPixels() const { return height + 2 * vspace; }
};

} // namespace coreplayer
