#pragma once

// The native part of a script TextSnapshot: the snapshot of a container's
// static text that the container's textSnapshot getter attaches, owned by
// the object. Its end indexes lie one past the range; with no static text,
// or a container too deep to snapshot, every query answers its empty value.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "player/display/TextSnapshotCore.h"
#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer::api {

class DisplayObjectContainerObject;

class TextSnapshotObject final : public razuvez::VmObject {
public:
    TextSnapshotObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~TextSnapshotObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The container's textSnapshot: a new snapshot of its static text.
    static razuvez::VmObject* ofContainer(DisplayObjectContainerObject* container, razuvez::MethodEnv* env);

    // ---- Natives -------------------------------------------------------------------

    static int32_t getCharCount(TextSnapshotObject* self, razuvez::MethodEnv* env);
    static int32_t findText(TextSnapshotObject* self, int32_t begin, razuvez::String* find, bool caseSensitive,
                            razuvez::MethodEnv* env);
    static bool getSelected(TextSnapshotObject* self, int32_t begin, int32_t end, razuvez::MethodEnv* env);
    static razuvez::String* getSelectedText(TextSnapshotObject* self, bool lineEndings, razuvez::MethodEnv* env);
    static razuvez::String* getText(TextSnapshotObject* self, int32_t begin, int32_t end, bool lineEndings,
                                    razuvez::MethodEnv* env);
    static razuvez::Atom getTextRunInfo(TextSnapshotObject* self, int32_t begin, int32_t end, razuvez::MethodEnv* env);
    static double hitTestTextNearPos(TextSnapshotObject* self, double x, double y, double maxDistance,
                                     razuvez::MethodEnv* env);
    static void setSelectColor(TextSnapshotObject* self, uint32_t color, razuvez::MethodEnv* env);
    static void setSelected(TextSnapshotObject* self, int32_t begin, int32_t end, bool selected,
                            razuvez::MethodEnv* env);

private:
    std::unique_ptr<TextSnapshotCore> m_core;
};

} // namespace coreplayer::api
