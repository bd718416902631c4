#pragma once

// A movie's root object whose version and parent a test sets as it needs:
// what the player asks a root for, without a loaded movie behind it.

#include <cstdint>

#include "player/swf/MovieRootObject.h"

namespace coreplayer::test {

class TestMovieRoot : public MovieRootObject {
public:
    explicit TestMovieRoot(int32_t v, ScriptPlayer* parent = nullptr) : version(v), parent(parent) {}
    int32_t swfVersion() const override { return version; }
    ScriptPlayer* parentMovie() const override { return parent; }
    int32_t version;
    ScriptPlayer* parent;
};

} // namespace coreplayer::test
