#pragma once

// Writes a script value as JSON text: one stringifier per JSON.stringify
// call. The text grows in 4 KiB chunks outside the collector, joined once at
// the end, so that a long text is never copied while it grows; every way out
// of the call frees them: the end, a skipped value, a cycle (TypeError 1129)
// and any error raised by toJSON, the replacer or a getter, which travels on.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class ArrayObject;
class HeapHashtable;
class MethodEnv;
class Multiname;
class Namespace;
class String;
class Toplevel;
class VmCore;
class VmObject;

class JsonStringifier {
public:
    // as3: where toJSON is looked for before the public namespace;
    // propertyList: the names an object writes, or null for every member;
    // replacer: a Function or null; gap: the indentation step, maybe empty.
    JsonStringifier(MethodEnv* env, Namespace* as3, ArrayObject* propertyList, VmObject* replacer, String* gap);
    JsonStringifier(const JsonStringifier&) = delete;
    JsonStringifier& operator=(const JsonStringifier&) = delete;

    // The text, or null when the value itself is skipped.
    String* run(Atom value);

private:
    // Where a value stands: alone, first in its container, or after others.
    enum class Place : uint8_t { Alone, First, Later };

    // The value held by the holder under the key, written with the
    // separator of its place; false when skipped.
    bool writeProperty(Atom value, Atom key, Atom holder, Place place, bool writeKey);
    Atom applyToJson(Atom value, Atom key);
    Atom toJsonMethod(Atom value);
    void writeSeparator(Place place);
    void writeClosing(bool wroteAny);
    void writeKeyPart(Atom key);
    void writeObject(VmObject* object);
    // Each member, written or not, moves the place on from First.
    void writeListedMembers(VmObject* object, Place& place);
    void writeTraitList(VmObject* object, Atom list, Place& place);
    void writeDynamicMembers(VmObject* object, Place& place);
    void writeMember(VmObject* object, Atom key, Place& place);
    void writeArrayLike(VmObject* object, uint32_t length);
    // Enters the object in the set of objects being written (TypeError 1129
    // when it is there) and opens one indentation level.
    void enter(VmObject* object);
    void leave(VmObject* object);
    void writeQuoted(String* s);
    void writeNumber(Atom value);

    // MemoryError 1000 when a chunk cannot be had or the text would reach
    // 2^31 bytes.
    void write(const char* text);
    void write(const char* bytes, uint32_t count);
    void appendChunk();
    // The chunks as one String.
    String* joinedText();
    void freeText();

    struct Chunk;

    MethodEnv* const m_env;
    Toplevel* const m_toplevel;
    VmCore* const m_core;
    Namespace* const m_as3;
    ArrayObject* const m_propertyList;
    VmObject* const m_replacer;
    String* const m_gap;
    // The gap as UTF-8, and how many gaps the current indent holds.
    const char* m_gapText;
    uint32_t m_gapLength;
    uint32_t m_depth = 0;
    HeapHashtable* m_writing;
    String* m_toJsonName;
    Chunk* m_first = nullptr;
    Chunk* m_last = nullptr;
    // The chunks' text in one piece, only while it is decoded.
    char* m_joined = nullptr;
    uint32_t m_length = 0;
};

} // namespace razuvez
