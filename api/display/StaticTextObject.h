#pragma once

// The native part of a script StaticText: the face of a text laid out in
// the movie, which only the player makes, for a node it placed.

#include "api/display/DisplayObjectObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
}

namespace coreplayer::api {

class StaticTextObject : public DisplayObjectObject {
public:
    using DisplayObjectObject::DisplayObjectObject;

    // ArgumentError 2012 unless the player is making the object for a node.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // The node's whole text; content of version 10 and later puts a line
    // feed between its lines. Null without a node or text.
    static razuvez::String* getText(StaticTextObject* self, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
