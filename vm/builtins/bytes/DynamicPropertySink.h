#pragma once

// Where a DynamicPropertyOutput's writeDynamicProperty goes when the
// stream's encoding is not the AMF3 of its session: the encoder that
// called the dynamic-property writer writes the name and the value its way.

#include "vm/core/Atom.h"

namespace razuvez {

class String;

class DynamicPropertySink {
public:
    // The name is never null.
    virtual void writeDynamicProperty(String* name, Atom value) = 0;

protected:
    ~DynamicPropertySink() = default;
};

} // namespace razuvez
