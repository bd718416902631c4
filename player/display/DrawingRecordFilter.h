#pragma once

// Which children a recorded drawing takes in along with their parent: the
// script side decides, by whether the parent's code may reach the child's.

namespace coreplayer {

class SObject;

class DrawingRecordFilter {
public:
    virtual ~DrawingRecordFilter() = default;
    virtual bool recordsChild(const SObject& parent, const SObject& child) const = 0;
};

} // namespace coreplayer
