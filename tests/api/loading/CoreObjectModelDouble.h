/*
 * Keeps an in-memory object model that tests fill and inspect in place of the older engine.
 * Constructing the model installs it as the current CoreObjectModel, and destroying it installs
 * null. Objects and boxed numbers live in the model's own deques while atoms carry only their
 * addresses, so an atom is good only as long as the model lives. Names and texts stored in
 * variables go through a shared callback to one collector root, which is made on the first text
 * and has to be dropped before the collector.
 */
#pragma once

// The older engine's objects kept in memory for the bridge's tests: plain
// objects, arrays, dates and script-object holders with their variables in
// order, boxed numbers, movie root handles, and a record of the native
// calls with the answer the test chose.

#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "player/core/legacy/CoreObjectModel.h"
#include "player/core/util/StringRep16.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCRoot.h"

namespace coreplayer::api {

// The names and texts the model's objects hold, kept for the collector as
// the older engine's own objects keep theirs.
class HeldTexts final : public TVgc::GCRoot {
public:
    explicit HeldTexts(TVgc::GC* gc) : GCRoot(gc, Tracing::Exact) {}
    // The whole list is marked in one call, so the cursor argument is ignored.
    bool gcTrace(TVgc::GC* gc, size_t) override
    {
        for (const StringRep16* text : m_texts)
            gc->markReference(text);
        return false;
    }
    // Nothing is taken out or checked for duplicates, so a text stays alive until the root goes,
    // even after its variable was overwritten.
    void keep(const StringRep16* text) { m_texts.push_back(text); }

private:
    std::vector<const StringRep16*> m_texts;
};

class MemoryCoreObject final : public CoreObject {
public:
    MemoryCoreObject(int32_t kind, std::function<void(ScriptAtom)>* keep) : m_kind(kind), m_keep(keep) {}

    int32_t nativeKind() const override { return m_kind; }
    // The kind sits in the low three bits, which objectOf masks off again. The tagged address is
    // that of this class, so it has to be cast back to this class and not to the base.
    ScriptAtom toAtom() const override { return {reinterpret_cast<uint64_t>(this) | ScriptAtom::kObject}; }
    bool dateValue(double& out) const override
    {
        // Written even without a date: the caller then gets 0 along with false.
        out = m_date;
        return m_hasDate;
    }
    razuvez::VmObject* heldScriptObject() const override { return m_held; }
    bool isAttached() const override { return m_attached; }
    int32_t variableCount() const override { return int32_t(m_variables.size()); }
    Variable variableAt(int32_t index) const override { return m_variables[size_t(index)]; }
    void setVariable(StringRep16* name, ScriptAtom value) override { setVariable(name, value, 0); }

    // Names are compared by their text, so two string objects reading "code" mean one variable.
    // Setting an existing variable changes its value only: it keeps its position and its first
    // flags, and the flags passed here are ignored.
    void setVariable(StringRep16* name, ScriptAtom value, uint32_t flags)
    {
        (*m_keep)(ScriptAtom::fromName(name));
        (*m_keep)(value);
        for (Variable& variable : m_variables) {
            if (StringRep16::compare(variable.name, name) == 0) {
                variable.value = value;
                return;
            }
        }
        m_variables.push_back({name, value, flags});
    }
    // The value of the variable, undefined when there is none.
    ScriptAtom variable(StringRep16* name) const
    {
        for (const Variable& variable : m_variables) {
            if (StringRep16::compare(variable.name, name) == 0)
                return variable.value;
        }
        return ScriptAtom::undefined();
    }
    void setDate(double time)
    {
        m_hasDate = true;
        m_date = time;
    }
    void hold(razuvez::VmObject* object) { m_held = object; }
    void setAttached(bool attached) { m_attached = attached; }

private:
    int32_t m_kind;
    std::function<void(ScriptAtom)>* m_keep;
    bool m_hasDate = false;
    double m_date = 0;
    razuvez::VmObject* m_held = nullptr;
    bool m_attached = false;
    std::vector<Variable> m_variables;
};

class MemoryCoreObjectModel final : public CoreObjectModel {
public:
    struct NativeCall {
        CoreObject* receiver;
        int32_t nativeClassId;
        uint32_t method;
        std::vector<ScriptAtom> arguments;
    };

    MemoryCoreObjectModel() { install(this); }
    ~MemoryCoreObjectModel()
    {
        install(nullptr);
        dropHeldTexts();
    }
    // The installed pointer, the objects and m_keep all refer to this model's address, which a
    // copy would not update.
    MemoryCoreObjectModel(const MemoryCoreObjectModel&) = delete;
    MemoryCoreObjectModel& operator=(const MemoryCoreObjectModel&) = delete;

    // A deque never moves its elements when it grows at the end, so the addresses inside earlier
    // atoms stay valid.
    MemoryCoreObject* make(int32_t kind) { return &m_objects.emplace_back(kind, &m_keep); }
    // Before the collector goes: its root of the held texts leaves it.
    void dropHeldTexts()
    {
        // Deleting null does nothing, so a test may drop the texts in its teardown and the
        // destructor can do it again.
        delete m_texts;
        m_texts = nullptr;
    }
    static MemoryCoreObject* of(ScriptAtom value) { return static_cast<MemoryCoreObject*>(CoreObject::fromAtom(value)); }

    CoreObject* objectOf(ScriptAtom value) override
    {
        return value.kind() == ScriptAtom::kObject ? reinterpret_cast<MemoryCoreObject*>(value.bits & ~uint64_t(7)) : nullptr;
    }
    CoreObject* newObject() override { return make(CoreObject::kPlainObject); }
    CoreObject* newScriptObjectHolder(razuvez::VmObject* object) override
    {
        MemoryCoreObject* made = make(CoreObject::kScriptObjectHolder);
        made->hold(object);
        if (holdScriptObject)
            holdScriptObject(object);
        return made;
    }
    ScriptAtom newNumber(double value) override { return ScriptAtom::fromBoxedDouble(&m_numbers.emplace_back(value)); }
    ScriptAtom rootObjectHandle(SObject* node) override
    {
        handledNodes.push_back(node);
        // The handle is the count of nodes so far, shifted past the tag bits: the first gives 1 <<
        // 3 = 8 plus the tag. A node asked for twice gets two entries and two handles.
        return {uint64_t(handledNodes.size()) << 3 | ScriptAtom::kObjectHandle};
    }
    ScriptAtom callNative(CoreObject* receiver, int32_t nativeClassId, uint32_t method, const ScriptAtom* arguments,
                          int32_t count) override
    {
        // Recorded before the answer is computed, with the arguments copied, so they can be read
        // after the caller's array is gone.
        calls.push_back({receiver, nativeClassId, method, std::vector<ScriptAtom>(arguments, arguments + count)});
        return answer ? answer(calls.back()) : ScriptAtom::undefined();
    }

    std::vector<NativeCall> calls;
    std::function<ScriptAtom(const NativeCall&)> answer;
    std::vector<SObject*> handledNodes;
    // The test keeps held script objects alive for the collector.
    std::function<void(razuvez::VmObject*)> holdScriptObject;

private:
    void keep(ScriptAtom value)
    {
        if (value.kind() != ScriptAtom::kString && value.kind() != ScriptAtom::kName)
            return;
        StringRep16* text = value.asText();
        // The collector is found from the first text, since the model is built without one.
        if (!m_texts)
            m_texts = new HeldTexts(TVgc::GC::collectorOf(text));
        m_texts->keep(text);
    }

    std::deque<MemoryCoreObject> m_objects;
    std::deque<double> m_numbers;
    HeldTexts* m_texts = nullptr;
    std::function<void(ScriptAtom)> m_keep = [this](ScriptAtom value) { keep(value); };
};

} // namespace coreplayer::api
