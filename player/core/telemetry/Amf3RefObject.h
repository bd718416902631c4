#pragma once

// The counted base of every object value of the telemetry stream. Two
// kinds of reference: the inline kind (values, linked tables, a session's
// hold on a request) and the tag-keeping kind of the reader's object
// table, which also counts how often the object was met. Objects the
// reader finds referring to each other are put in one cycle group, which
// lives exactly as long as references from outside it.

#include <cstdint>
#include <vector>

namespace coreplayer {

class Amf3RefObject;

struct Amf3CycleGroup {
    // While open: -1 - n, n the references counted so far; once closed: n,
    // the references held on members from outside the group.
    int32_t count = -1;
    std::vector<Amf3RefObject*> members;
};

class Amf3RefObject {
public:
    Amf3RefObject() = default;
    virtual ~Amf3RefObject() = default;
    Amf3RefObject(const Amf3RefObject&) = delete;
    Amf3RefObject& operator=(const Amf3RefObject&) = delete;

    // The marker its values are written under (10 for every object of a
    // class, 11 for XML whatever it came as).
    virtual int32_t kind() const = 0;

    void retainTagged();
    void retain();
    void release();

    int32_t refCount() const { return m_refCount; }
    Amf3CycleGroup* group() const;

    // The reader's cycle groups: the first back reference met while an
    // outermost object is read opens one; objects met after it join;
    // closing turns the count of outside references positive.
    static Amf3CycleGroup* openGroup(Amf3RefObject* object);
    static void joinGroup(Amf3CycleGroup* group, Amf3RefObject* object);
    static void closeGroup(Amf3CycleGroup* group);

private:
    static void releaseGroup(Amf3CycleGroup* group);
    // The tag-keeping retains the object received while in no group.
    int32_t tagCount() const;

    int32_t m_refCount = 0;
    // 0; (n << 1 | 1) after n tag-keeping retains; or the group's address.
    uintptr_t m_link = 0;
};

} // namespace coreplayer
