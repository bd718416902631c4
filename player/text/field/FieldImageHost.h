#pragma once

// The script object of a field in a movie of the script VM as the maker of
// its inline images' display objects: each becomes a child of the field's
// display object, and each answer is that child's node.

#include <cstdint>
#include <string>

namespace coreplayer {

class SObject;

class FieldImageHost {
public:
    virtual ~FieldImageHost() = default;

    // An instance of the named display object class, named by the id when
    // one is given; null when the name is no such class (the caller then
    // loads the source as a file). Width and height (pixels, 0 when not
    // given) size classes that take their size from their placement.
    virtual SObject* createImageFromClass(const std::string& className, const std::string& id, int32_t width, int32_t height) = 0;
    // A loader named by the id, loading the URL; null when none was made.
    virtual SObject* createImageLoader(const std::string& url, const std::string& id, bool checkPolicyFile) = 0;
    // A sprite filled white over width × height twips.
    virtual SObject* createImageHolder(int32_t width, int32_t height) = 0;
    virtual void removeImageChild(SObject* child) = 0;
};

} // namespace coreplayer
