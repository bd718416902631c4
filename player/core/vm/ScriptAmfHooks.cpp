#include "player/core/vm/ScriptAmfHooks.h"

#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/Amf3Marker.h"
#include "vm/builtins/bytes/Amf3ReadSession.h"
#include "vm/builtins/bytes/Amf3Writer.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace coreplayer {

namespace {

constexpr int32_t kErrIndexOutOfBounds = 2006;
// An inline traits record: dynamic, no sealed members (U29 0b1011).
constexpr uint32_t kAnonymousDynamicTraits = 0x0B;

bool isDictionary(razuvez::Toplevel* toplevel, razuvez::VmObject* object)
{
    razuvez::ClassClosure* dictionary =
        razuvez::ClassClosure::builtinClass(toplevel, razuvez::builtin::classes::zephyl_utils_Dictionary);
    return dictionary && object->traits()->isSubtypeOf(dictionary->instanceTraits());
}

} // namespace

ScriptAmfHooks::ScriptAmfHooks(PlayerToplevel* toplevel, int32_t contentVersion)
    : m_toplevel(toplevel), m_contentVersion(contentVersion)
{
}

bool ScriptAmfHooks::writeCustom(razuvez::Amf3Writer& writer, razuvez::VmObject* object)
{
    if (isOldContent() && isDictionary(m_toplevel, object)) {
        writeDictionaryAsObject(writer, object);
        return true;
    }
    return m_toplevel->amf3CustomTypes()->writeCustom(writer, object);
}

void ScriptAmfHooks::writeDictionaryAsObject(razuvez::Amf3Writer& writer, razuvez::VmObject* dictionary)
{
    writer.writeMarker(razuvez::Amf3Marker::kObject);
    if (writer.writeObjectReference(dictionary))
        return;
    razuvez::VmCore* core = m_toplevel->core();
    // Dictionaries pass the writer's nesting count: the stack check bounds a chain of them.
    core->checkStack(m_toplevel);
    writer.writeU29(kAnonymousDynamicTraits);
    writer.writeStringBody(core->emptyString());
    for (int32_t i = dictionary->nextIndex(0); i > 0; i = dictionary->nextIndex(i)) {
        razuvez::String* name = core->internStringObject(core->convertToString(dictionary->nameAtIndex(i)));
        if (name->isEmpty())
            continue;
        writer.writeStringBody(name);
        writer.writeValue(dictionary->valueAtIndex(i));
    }
    writer.writeStringBody(core->emptyString());
}

bool ScriptAmfHooks::readCustom(razuvez::Amf3ReadSession& reader, uint8_t marker, razuvez::Atom& value)
{
    if (isOldContent() && marker >= razuvez::Amf3Marker::kVectorInt && marker <= razuvez::Amf3Marker::kDictionary)
        m_toplevel->throwRangeError(kErrIndexOutOfBounds);
    return m_toplevel->amf3CustomTypes()->readCustom(reader, marker, value);
}

} // namespace coreplayer
