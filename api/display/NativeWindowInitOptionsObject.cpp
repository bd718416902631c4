/*
 * Keeps a script's window options as small codes and flags, and translates the codes to and from
 * the words script uses. A setter runs its text through codeOfName, which either yields a code to
 * store or throws; a getter runs the stored code through nameOfCode, for the type and chrome after
 * folding some codes together. The stored code itself is not folded, so C++ readers of options()
 * see what was set, not what the getter reports. The owner is a counted reference: stored through
 * a write barrier, marked while tracing and released by the destructor.
 */
#include "api/display/NativeWindowInitOptionsObject.h"

#include <span>

#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrInvalidParameter = 2004;

struct CodeName {
    int32_t code;
    const char* name;
};

// Names as the setters take them. The getters read "modal" as
// "lightweight", the chrome's unnamed codes as "standard".
constexpr CodeName kTypeNames[] = {{0, "normal"}, {1, "lightweight"}, {2, "utility"}, {3, "modal"}};
// Entries are found by their code field, not by position: "none" stands first here and still means
// 3.
constexpr CodeName kChromeNames[] = {{3, "none"}, {0, "standard"}, {1, "alternate"}, {2, "utility"}};
constexpr CodeName kRenderModeNames[] = {{0, "auto"}, {1, "cpu"}, {2, "gpu"}, {3, "direct"}};

razuvez::String* nameOfCode(razuvez::MethodEnv* env, std::span<const CodeName> names, int32_t code)
{
    for (const CodeName& entry : names) {
        if (entry.code == code)
            return env->core()->internCString(entry.name);
    }
    return nullptr;
}

// The text is interned and compared by identity with each name's.
int32_t codeOfName(razuvez::MethodEnv* env, std::span<const CodeName> names, razuvez::String* text)
{
    razuvez::VmCore* core = env->core();
    // A null text leaves interned null, which the test in the loop refuses, so null ends in the
    // same error as an unknown word.
    razuvez::String* interned = text ? core->internStringObject(text) : nullptr;
    for (const CodeName& entry : names) {
        if (interned && interned == core->internCString(entry.name))
            return entry.code;
    }
    // Throwing here leaves before the calling setter's assignment, which is how the old code
    // survives a bad text.
    env->toplevel()->throwArgumentError(kErrInvalidParameter);
}

} // namespace

NativeWindowInitOptionsObject::NativeWindowInitOptionsObject(razuvez::DispatchTable* dispatchTable,
                                                             razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

NativeWindowInitOptionsObject::~NativeWindowInitOptionsObject() { TVgc::GC::clearRCSlot(&m_owner); }

razuvez::VmObject* NativeWindowInitOptionsObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra size is what the class's traits count beyond the native part, so the one
    // allocation holds both.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        NativeWindowInitOptionsObject(table, classObject->prototype());
}

bool NativeWindowInitOptionsObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    // Counting alone does not show the collector this edge; a further reference field would need
    // its own mark here.
    gc->markReference(m_owner);
    return false;
}

razuvez::String* NativeWindowInitOptionsObject::getType(NativeWindowInitOptionsObject* self, razuvez::MethodEnv* env)
{
    const int32_t code = self->m_options.type;
    // Setting "modal" stores 3; reading it back looks up 1 and gives "lightweight", while
    // options().type remains 3.
    return nameOfCode(env, kTypeNames, code == 3 ? 1 : code);
}

void NativeWindowInitOptionsObject::setType(NativeWindowInitOptionsObject* self, razuvez::String* value,
                                            razuvez::MethodEnv* env)
{
    self->m_options.type = codeOfName(env, kTypeNames, value);
}

razuvez::String* NativeWindowInitOptionsObject::getSystemChrome(NativeWindowInitOptionsObject* self,
                                                                razuvez::MethodEnv* env)
{
    const int32_t code = self->m_options.systemChrome;
    // A stored 2 gives "utility"; 7 or -1 falls outside 1 to 3, becomes 0 and gives "standard".
    return nameOfCode(env, kChromeNames, code >= 1 && code <= 3 ? code : 0);
}

void NativeWindowInitOptionsObject::setSystemChrome(NativeWindowInitOptionsObject* self, razuvez::String* value,
                                                    razuvez::MethodEnv* env)
{
    self->m_options.systemChrome = codeOfName(env, kChromeNames, value);
}

razuvez::String* NativeWindowInitOptionsObject::getRenderMode(NativeWindowInitOptionsObject* self,
                                                              razuvez::MethodEnv* env)
{
    return nameOfCode(env, kRenderModeNames, self->m_options.renderMode);
}

void NativeWindowInitOptionsObject::setRenderMode(NativeWindowInitOptionsObject* self, razuvez::String* value,
                                                  razuvez::MethodEnv* env)
{
    self->m_options.renderMode = codeOfName(env, kRenderModeNames, value);
}

razuvez::VmObject* NativeWindowInitOptionsObject::getOwner(NativeWindowInitOptionsObject* self, razuvez::MethodEnv*)
{
    return self->m_owner;
}

void NativeWindowInitOptionsObject::setOwner(NativeWindowInitOptionsObject* self, razuvez::VmObject* value,
                                             razuvez::MethodEnv*)
{
    // The barrier is given the containing object as well as the slot; a plain assignment would
    // bypass the counting that the destructor's clearRCSlot relies on.
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(self), self, &self->m_owner, value);
}

} // namespace coreplayer::api
