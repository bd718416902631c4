/*
 * Guards and carries script's access to one platform clipboard. An object starts with a private
 * board, and becomeGeneral swaps in the system's; the board's isPrivate then decides whether
 * checkRead and checkWrite look at the caller at all. Transfers check access first, then their
 * arguments, and touch the board last. A deferred handler kept by setHandler runs inside getString
 * and returns its text through script's setData, while m_handlerStoringData lifts the write check.
 */
#include "api/desktop/ClipboardObject.h"

#include <csetjmp>
#include <string>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/library/CallerSupport.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

// The factory's board, or the plain one of a player without a factory.
std::unique_ptr<Clipboard> makePlatformClipboard(CorePlayer& player, bool isPrivate)
{
    ComponentFactory* factory = player.componentFactory();
    return factory ? factory->createClipboard(player, isPrivate) : std::make_unique<Clipboard>(isPrivate);
}


} // namespace

ClipboardObject::ClipboardObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

ClipboardObject::~ClipboardObject()
{
    // Both slots hold counted references taken by the write barriers in setHandler, so they are
    // released here.
    TVgc::GC::clearRCSlot(&m_textHandler);
    TVgc::GC::clearRCSlot(&m_textHandlerFormat);
}

bool ClipboardObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_textHandler);
    gc->markReference(m_textHandlerFormat);
    return false;
}

razuvez::VmObject* ClipboardObject::createInstance(razuvez::ClassClosure* classObject)
{
    CorePlayer* player = playerOf(classObject->toplevel());
    // Refused before anything is allocated.
    if (player->isWorkerPlayer())
        player->throwWorkerRestriction();
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The traits' total size covers the native part as well, so just the remainder, the room for
    // script's slots, is asked for on top of the C++ object.
    auto* made = new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        ClipboardObject(table, classObject->prototype());
    made->m_platform = makePlatformClipboard(*player, true);
    // Without a calling context the player's own version is taken. The value later decides whether
    // setData and setDataHandler raise their null-argument errors, which they do above version 9.
    const SecurityContext* maker = callerContext(classObject->core());
    made->m_swfVersion = maker ? maker->swfVersion() : player->swfVersion();
    return made;
}

void ClipboardObject::becomeGeneral(CorePlayer& player)
{
    // The assignment destroys the private board with its contents, so a reference taken from
    // platform() earlier must not be used after this.
    m_platform = makePlatformClipboard(player, false);
}

bool ClipboardObject::callerIsApplication(razuvez::MethodEnv* env)
{
    const SecurityContext* caller = callerContext(env->core());
    // A call without a security context counts as not the application's.
    return caller && caller->sandboxType() == kSandboxApplication;
}

// Passes on the first of three grounds: a private board, an open paste window, or a caller in the
// application sandbox.
void ClipboardObject::checkRead(razuvez::MethodEnv* env) const
{
    if (m_platform->isPrivate())
        return;
    if (playerOf(env->toplevel())->inputState().viewInput.pasteWindowOpen())
        return;
    if (!callerIsApplication(env))
        throwErrorOf(env, PlayerToplevel::kSecurityErrorClass, kErrReadOutsidePaste);
}

// Differs from checkRead in its grounds: the paste window does not count, while a trusted calling
// context and the handler's own store do.
void ClipboardObject::checkWrite(razuvez::MethodEnv* env) const
{
    if (m_platform->isPrivate() || m_handlerStoringData)
        return;
    if (playerOf(env->toplevel())->isContextTrusted(callerContext(env->core())) || callerIsApplication(env))
        return;
    throwErrorOf(env, PlayerToplevel::kSecurityErrorClass, kErrWriteOutsideInteraction);
}

bool ClipboardObject::setHandler(razuvez::String* format, razuvez::VmObject* handler, bool serializable,
                                 razuvez::MethodEnv* env)
{
    checkWrite(env);
    requireArgument(format, "format", env);
    requireArgument(handler, "handler", env);
    // A format the board declines leaves the earlier handler in place. An accepted one replaces
    // it, since there is a single slot for handler, format and serializable flag.
    if (!m_platform->keepsHandlerFor(razuvez::StringUtf8View(format).c_str()))
        return false;
    TVgc::GC* gc = TVgc::GC::collectorOf(this);
    // The barriers keep the reference counts and the collector informed; a plain assignment would
    // bypass both.
    TVgc::GC::writeBarrierRC(gc, this, &m_textHandler, handler);
    TVgc::GC::writeBarrierRC(gc, this, &m_textHandlerFormat, format);
    m_textHandlerSerializable = serializable;
    return true;
}

// Runs in two steps under one catch-all frame: the handler is called without arguments, then its
// answer goes to this object's setData under the format it was registered with. If either step
// raises, the board keeps what it had before or what was stored up to then, and the read goes on.
void ClipboardObject::runTextHandler(razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    razuvez::CompiledFrame frame(env);
    const razuvez::Atom receiver = toAtom();
    m_platform->setHandlerRunning(true);
    razuvez::TryFrame guard;
    guard.enter(core);
    guard.setKind(razuvez::TryFrame::kCatchesAll);
    // setjmp answers 0 on the way in. An error raised in either call jumps back here with another
    // value and lands in the else branch.
    if (setjmp(guard.jmpbuf()) == 0) {
        const razuvez::Atom answer = frame.call(m_textHandler->toAtom(), razuvez::nullObjectAtom);
        // Raised after the handler has returned, so writes the handler makes itself still face the
        // write check.
        m_handlerStoringData = true;
        frame.callProperty(frame.publicName("setData"), receiver, m_textHandlerFormat->toAtom(), answer,
                           razuvez::booleanAtom(m_textHandlerSerializable));
    } else {
        guard.resumeInCatch();
    }
    // Reached on both paths. Clearing the flags here keeps an error in the handler from leaving
    // the write check lifted.
    guard.leave();
    m_handlerStoringData = false;
    m_platform->setHandlerRunning(false);
}

// Builds a new array on each call and lists text at most, so hasFormat, which searches this list,
// can find no other format.
razuvez::ArrayObject* ClipboardObject::formats(ClipboardObject* self, razuvez::MethodEnv* env)
{
    razuvez::ArrayObject* names = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    if (self->m_platform->hasText()) {
        const std::string_view format = Clipboard::kTextFormat;
        names->setByIndex(0, env->core()->newStringLatin1(format.data(), int32_t(format.size()))->toAtom());
    }
    return names;
}

void ClipboardObject::clear(ClipboardObject* self, razuvez::MethodEnv* env)
{
    // The check comes before the test of the running handler, so a caller without access gets its
    // error even while clear would do nothing.
    self->checkWrite(env);
    if (!self->m_platform->handlerRunning())
        self->m_platform->clear();
}

void ClipboardObject::clearData(ClipboardObject* self, razuvez::String* format, razuvez::MethodEnv* env)
{
    self->checkWrite(env);
    requireArgument(format, "format", env);
    self->m_platform->clearData(razuvez::StringUtf8View(format).c_str());
}

bool ClipboardObject::supportsFilePromise(ClipboardObject* self, razuvez::MethodEnv*)
{
    // The general clipboard answers false without asking its board.
    return self->m_platform->isPrivate() && self->m_platform->supportsFilePromise();
}

razuvez::String* ClipboardObject::getString(razuvez::MethodEnv* env)
{
    // Checked first, so that a refused read does not run the handler. The handler stays registered
    // afterwards and runs again on the next read.
    checkRead(env);
    if (m_textHandler)
        runTextHandler(env);
    const std::string text = m_platform->text();
    return env->core()->newStringFromUtf8(text.data(), int32_t(text.size()));
}

void ClipboardObject::putString(razuvez::String* text, razuvez::MethodEnv* env)
{
    checkWrite(env);
    requireArgument(text, "string", env);
    m_platform->putText(razuvez::StringUtf8View(text).c_str());
}

void ClipboardObject::readNothing(razuvez::MethodEnv* env) const { checkRead(env); }

void ClipboardObject::writeNothing(razuvez::Atom value, const char* name, razuvez::MethodEnv* env) const
{
    checkWrite(env);
    // requireArgument tests a pointer for null, and this merely stands for some object that is not
    // null. The value itself is not looked at further.
    requireArgument(razuvez::isNullOrUndefined(value) ? nullptr : this, name, env);
}

void ClipboardObject::readNothingOf(razuvez::String* format, razuvez::MethodEnv* env) const
{
    checkRead(env);
    requireArgument(format, "format", env);
}

void ClipboardObject::writeNothingOf(razuvez::String* format, razuvez::Atom value, const char* name,
                                     razuvez::MethodEnv* env) const
{
    checkWrite(env);
    requireArgument(format, "format", env);
    // A null name switches the value test off, which lets a reference transfer pass with null
    // data.
    if (name)
        requireArgument(razuvez::isNullOrUndefined(value) ? nullptr : this, name, env);
}

} // namespace coreplayer::api
