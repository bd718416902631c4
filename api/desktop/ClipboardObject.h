#pragma once

// The native part of a script Clipboard: the platform clipboard it owns
// (the system's board for the general clipboard, a board of its own for
// any other), the access checks of the general one, and its deferred text
// handler. Application content reads and writes the general clipboard at
// any time; other content reads it only while a paste is dispatched and
// writes it only while the player trusts the calling code (user
// interaction) or while the clipboard's own deferred handler stores its
// answer.

#include <cstdint>
#include <memory>

#include "api/events/EventDispatcherObject.h"
#include "player/core/player/Clipboard.h"

namespace razuvez {
class ArrayObject;
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer::api {

class ClipboardObject final : public EventDispatcherObject {
public:
    static constexpr int32_t kErrReadOutsidePaste = 2179;
    static constexpr int32_t kErrWriteOutsideInteraction = 2191;

    ClipboardObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~ClipboardObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The instance factory of Clipboard: IllegalOperationError 3731 on a
    // worker's player; otherwise an object with a private board.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    Clipboard& platform() const { return *m_platform; }
    // Makes this the general clipboard: its private board goes, the
    // system's takes its place.
    void becomeGeneral(CorePlayer& player);
    // The SWF version of the code that made the object.
    int32_t swfVersion() const { return m_swfVersion; }

    // SecurityError 2179 / 2191 unless the calling code may read / write.
    void checkRead(razuvez::MethodEnv* env) const;
    void checkWrite(razuvez::MethodEnv* env) const;

    // Keeps the script's deferred handler of a text format (the only kind
    // the boards keep); false for another format. Write check first, then
    // the two null checks.
    bool setHandler(razuvez::String* format, razuvez::VmObject* handler, bool serializable, razuvez::MethodEnv* env);

    // ---- Natives ---------------------------------------------------------------------

    static razuvez::ArrayObject* formats(ClipboardObject* self, razuvez::MethodEnv* env);
    // Nothing while a deferred handler runs or the object goes away.
    static void clear(ClipboardObject* self, razuvez::MethodEnv* env);
    static void clearData(ClipboardObject* self, razuvez::String* format, razuvez::MethodEnv* env);
    static bool supportsFilePromise(ClipboardObject* self, razuvez::MethodEnv* env);

    // The transfers the script half makes. The text runs the deferred
    // handler first, so that it can put the text; an empty board reads "".
    razuvez::String* getString(razuvez::MethodEnv* env);
    void putString(razuvez::String* text, razuvez::MethodEnv* env);
    // Every other format reaches no board: a read passes the read check and
    // finds nothing, a write passes the write check and the argument's
    // null check (named) and stores nothing.
    void readNothing(razuvez::MethodEnv* env) const;
    void writeNothing(razuvez::Atom value, const char* name, razuvez::MethodEnv* env) const;
    // The same for a keyed format, whose name is checked after the access.
    void readNothingOf(razuvez::String* format, razuvez::MethodEnv* env) const;
    void writeNothingOf(razuvez::String* format, razuvez::Atom value, const char* name, razuvez::MethodEnv* env) const;

private:
    // Whether the calling code is the application's own.
    static bool callerIsApplication(razuvez::MethodEnv* env);
    // The deferred text handler's answer stored through the script's
    // setData, with the write check waived only meanwhile; what it raises
    // is dropped.
    void runTextHandler(razuvez::MethodEnv* env);

    std::unique_ptr<Clipboard> m_platform;
    int32_t m_swfVersion = 0;
    // While true, writes pass the write check: set only around the
    // deferred handler's store.
    bool m_handlerStoringData = false;
    razuvez::VmObject* m_textHandler = nullptr;
    razuvez::String* m_textHandlerFormat = nullptr;
    bool m_textHandlerSerializable = true;
};

} // namespace coreplayer::api
