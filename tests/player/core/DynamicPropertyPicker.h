#pragma once

// A script dynamic-property writer for tests of the serialisers: a Picker
// writes the one member its object names in "pick", with the value 1.

#include <map>
#include <string>

#include "tests/vm/builtins/CompiledBlock.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::picker {

// A dynamic-property writer that writes the member its object names in
// "pick", with the value 1.
inline constexpr const char* kPickerDecl = R"(
package {
    import zephyl.net.IDynamicPropertyWriter;
    import zephyl.net.IDynamicPropertyOutput;

    public class Picker implements IDynamicPropertyWriter {
        public function Picker();
        public function writeDynamicProperties(obj:Object, output:IDynamicPropertyOutput):void;
    }
}
)";

inline razuvez::Atom pickerConstructor(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::ClassClosure::runBaseInitialiser(env, self->toAtom());
    return razuvez::undefinedAtom;
}

inline razuvez::Atom pickerClassInit(razuvez::VmObject*, razuvez::MethodEnv*) { return razuvez::undefinedAtom; }

inline razuvez::Atom pickerWrite(razuvez::VmObject*, razuvez::Atom object, razuvez::VmObject* output, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.callProperty(frame.publicName("writeDynamicProperty"), output->toAtom(),
                       frame.getProperty(frame.publicName("pick"), object), razuvez::intAtom(1));
    return razuvez::undefinedAtom;
}

inline razuvez::Atom pickerScriptInit(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    const razuvez::Atom object = frame.getLex(frame.publicName("Object"));
    frame.initProperty(frame.publicName("Picker"), global->toAtom(), frame.newClass(0, object));
    return razuvez::undefinedAtom;
}

inline const std::map<std::string, const void*>& pickerCode()
{
    static const std::map<std::string, const void*> code = {
        {"Picker_iinit", reinterpret_cast<const void*>(&pickerConstructor)},
        {"Picker_cinit", reinterpret_cast<const void*>(&pickerClassInit)},
        {"Picker_writeDynamicProperties", reinterpret_cast<const void*>(&pickerWrite)},
        {"Picker_init", reinterpret_cast<const void*>(&pickerScriptInit)},
    };
    return code;
}

} // namespace coreplayer::picker
