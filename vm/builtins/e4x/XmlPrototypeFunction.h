#pragma once

// The functions that the XML and XMLList class initialisers store on their
// prototypes: each takes any receiver, coerces it to the class (TypeError
// 1034 otherwise) and applies the method of the same name.

#include <tuple>

#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

template <typename Receiver>
struct XmlReceiver;

template <>
struct XmlReceiver<XmlObject> {
    static constexpr const char* kClassName = "XML";
    static XmlObject* fromAtom(Atom value) { return XmlObject::fromAtom(value); }
};

template <>
struct XmlReceiver<XmlListObject> {
    static constexpr const char* kClassName = "XMLList";
    static XmlListObject* fromAtom(Atom value) { return XmlListObject::fromAtom(value); }
};

template <typename Receiver>
Receiver* coerceXmlReceiver(CompiledFrame& frame, Atom self)
{
    if (Receiver* receiver = XmlReceiver<Receiver>::fromAtom(self))
        return receiver;
    VmCore* core = frame.core();
    frame.throwError(Toplevel::kTypeErrorClass, kErrTypeCoercion, core->describeAtom(self),
                     core->internLatin1(XmlReceiver<Receiver>::kClassName));
}

template <auto Method, typename = decltype(Method)>
struct XmlPrototypeFunction;

// Method: (receiver, declared parameters..., MethodEnv*).
template <auto Method, typename R, typename Receiver, typename... P>
struct XmlPrototypeFunction<Method, R (*)(Receiver*, P...)> {
    static R call(Atom self, P... args)
    {
        MethodEnv* env = std::get<sizeof...(P) - 1>(std::tie(args...));
        CompiledFrame frame(env);
        return Method(coerceXmlReceiver<Receiver>(frame, self), args...);
    }
};

} // namespace razuvez
