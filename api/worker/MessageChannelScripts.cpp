// The natives of MessageChannel and Worker's createMessageChannel, the
// class binding that gives channel objects their native part, and the
// script that defines MessageChannelState, whose class initialiser stores its
// state constants, and MessageChannel.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/worker/MessageChannelClass.h"
#include "api/worker/MessageChannelObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/String.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;

razuvez::Atom messageChannelStateClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const char* names[] = {"OPEN", "CLOSING", "CLOSED"};
    for (const MessageChannel::State state : {MessageChannel::kOpen, MessageChannel::kClosing, MessageChannel::kClosed})
        frame.initProperty(frame.publicName(names[state]), self->toAtom(),
                           MessageChannelClass::stateText(frame.core(), state)->toAtom());
    return razuvez::undefinedAtom;
}

razuvez::Atom messageChannelStateInstanceInit(razuvez::VmObject*, razuvez::MethodEnv*)
{
    return razuvez::undefinedAtom;
}

const ApiBindings kMessageChannelBindings{
    {
        native<&MessageChannelClass::createMessageChannel>(methods::zephyl_system_Worker_createMessageChannel),
        native<&MessageChannelClass::send>(methods::zephyl_system_MessageChannel_send),
        native<&MessageChannelClass::messageAvailable>(methods::zephyl_system_MessageChannel_messageAvailable_get),
        native<&MessageChannelClass::receive>(methods::zephyl_system_MessageChannel_receive),
        native<&MessageChannelClass::close>(methods::zephyl_system_MessageChannel_close),
        native<&MessageChannelClass::state>(methods::zephyl_system_MessageChannel_state_get),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_system_MessageChannelState, classes::zephyl_system_MessageChannel>>(
            methods::MessageChannel_as_init),
        compiled<&messageChannelStateClassInit>(methods::zephyl_system_MessageChannelState_cinit),
        compiled<&messageChannelStateInstanceInit>(methods::zephyl_system_MessageChannelState_iinit),
        compiled<&emptyClassInit>(methods::zephyl_system_MessageChannel_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_system_MessageChannel_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&MessageChannelObject::createInstance>,
                                       razuvez::ClassClosure, MessageChannelObject>(
            classes::zephyl_system_MessageChannel),
    }};

} // namespace

} // namespace coreplayer::api
