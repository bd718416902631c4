#pragma once

// The class object of Clipboard: it keeps the general clipboard, made the
// first time script asks for it, for as long as the class lives.

#include "vm/builtins/ClassClosure.h"

namespace razuvez {
class MethodEnv;
}

namespace coreplayer::api {

class ClipboardObject;

class ClipboardClass final : public razuvez::ClassClosure {
public:
    explicit ClipboardClass(razuvez::DispatchTable* classTable);
    ~ClipboardClass() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    static razuvez::ClassClosure* createClass(razuvez::DispatchTable* classTable);

    // Null on a worker's player, which has no system board.
    static ClipboardObject* generalClipboard(ClipboardClass* self, razuvez::MethodEnv* env);

private:
    ClipboardObject* m_general = nullptr;
};

} // namespace coreplayer::api
