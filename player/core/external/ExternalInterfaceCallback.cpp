/*
 * Keeps a counted reference to a script closure for the record's lifetime and runs the closure
 * when the container calls in. The request becomes a VM string, the closure runs inside a try
 * frame, and its result goes back as UTF-8 text.
 */
#include "player/core/external/ExternalInterfaceCallback.h"

#include <csetjmp>
#include <utility>

#include "player/core/player/CorePlayer.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/gc/RCObject.h"

namespace coreplayer {

ExternalInterfaceCallback::ExternalInterfaceCallback(CorePlayer* player, std::string name, SecurityContext* context,
                                                     razuvez::VmObject* closure, bool hasNullCallback)
    : ExternalCallback(player, std::move(name), context),
      m_closure(closure),
      m_hasNullCallback(hasNullCallback)
{
    if (m_closure)
        m_closure->incrementRef();
}

// An object whose count reaches zero goes to the collector's zero-count table.
ExternalInterfaceCallback::~ExternalInterfaceCallback()
{
    if (m_closure)
        m_closure->decrementRef();
}

std::optional<std::string> ExternalInterfaceCallback::invoke(std::string_view request, razuvez::ArrayObject* args)
{
    if (!m_closure)
        return std::nullopt;
    razuvez::VmCore* core = m_closure->core();
    razuvez::String* text = core->newStringFromUtf8(request.data(), int32_t(request.size()));
    if (!text)
        return std::nullopt;
    // Slot 0 is the receiver, here null, and is not part of the count of 2 passed to call.
    razuvez::Atom argv[3] = {razuvez::nullObjectAtom, text->toAtom(),
                             args ? args->toAtom() : razuvez::nullObjectAtom};
    // A raise must not unwind through the container's frames: the
    // container gets no answer instead.
    razuvez::Atom result = razuvez::undefinedAtom;
    razuvez::TryFrame frame;
    frame.enter(core);
    // setjmp gives 0 on the first pass; a raise returns here with a nonzero value and takes the
    // else branch, which does not read result.
    if (setjmp(frame.jmpbuf()) == 0) {
        result = m_closure->call(2, argv);
        frame.leave();
    } else {
        frame.resumeInCatch();
        frame.leave();
        return std::nullopt;
    }
    // A closure that returns nothing yields undefined and so no answer, while an empty string is
    // still an answer.
    if (razuvez::isNullOrUndefined(result))
        return std::nullopt;
    return std::string(razuvez::StringUtf8View(core->convertToString(result)).c_str());
}

} // namespace coreplayer
