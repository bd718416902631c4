/*
 * Makes plain objects and answers property questions about any value. The constructor makes
 * Object.prototype, while completeLinks later joins up the delegates that need other classes. The
 * natives first bring the name to its interned form, then treat objects and primitives separately,
 * because a primitive has traits but no dynamic properties of its own. dontEnumPrototype builds on
 * _setPropertyIsEnumerable to hide prototype functions from for-in loops.
 */
#include "vm/builtins/ObjectClass.h"

#include "vm/abc/Traits.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Multiname.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

namespace {

// The name as the natives test it: interned, "null" for none.
String* propertyName(VmCore* core, String* name)
{
    // Interning matters because _propertyIsEnumerable compares names by pointer.
    return name ? core->internStringObject(name) : core->coreStrings().get(CoreStrings::kNull);
}

// Asks whether the traits declare the name in the public namespace of the current API; a name
// bound only in some other namespace does not count.
bool bindsPublicName(Toplevel* toplevel, Traits* traits, String* name)
{
    VmCore* core = toplevel->core();
    const Multiname multiname(core->publicNamespaceForCurrentApi(), name);
    return toplevel->getBinding(traits, multiname) != kBindingNone;
}

} // namespace

ClassClosure* ObjectClass::createClass(DispatchTable* classTable)
{
    // Must be set before the constructor runs, which already calls createInstance to make the
    // prototype.
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::plainObjectFactory);
    const size_t extra = classTable->traits()->totalSize() - sizeof(ObjectClass);
    return new (TVgc::GC::collectorOf(classTable), extra) ObjectClass(classTable);
}

ObjectClass::ObjectClass(DispatchTable* classTable) : ClassClosure(classTable)
{
    toplevel()->setCoreClass(Toplevel::CoreClass::Object, this);
    toplevel()->builtinClasses()->setClass(kObjectClassId, this);
    // The prototype is itself a plain instance, made while the class has no prototype to give it.
    setPrototype(createInstance());
}

void ObjectClass::completeLinks()
{
    ScriptEnv* entryScript = toplevel()->scriptEnv();
    // Each link is made only if its objects exist; a missing script, global object or Class class
    // is passed over silently.
    if (VmObject* global = entryScript ? entryScript->global() : nullptr)
        global->setDelegate(prototype());
    if (ClassClosure* classClass = builtinClass(toplevel(), kClassClassId))
        setDelegate(classClass->prototype());
}

Atom ObjectClass::valueOrNewObject(int32_t argc, Atom* argv)
{
    // Only null and undefined are replaced: Object(0) and Object(false) return 0 and false, since
    // the test is not one of truth.
    if (argc >= 1 && !isNullOrUndefined(argv[1]))
        return argv[1];
    return createInstance()->toAtom();
}

Atom ObjectClass::call(int32_t argc, Atom* argv) { return valueOrNewObject(argc, argv); }

Atom ObjectClass::construct(int32_t argc, Atom* argv) { return valueOrNewObject(argc, argv); }

bool ObjectClass::_hasOwnProperty(ObjectClass* self, Atom o, String* name, MethodEnv*)
{
    if (isNullOrUndefined(o))
        return false;
    Toplevel* toplevel = self->toplevel();
    String* key = propertyName(self->core(), name);
    // A primitive can only have what its traits declare, so no dynamic lookup follows.
    if (!isObjectAtom(o))
        return bindsPublicName(toplevel, toplevel->traitsOfAtom(o), key);
    VmObject* object = atomObject(o);
    // Declared members are asked first, then the object's own dynamic ones.
    return bindsPublicName(toplevel, object->traits(), key) || object->hasByAtom(key->toAtom());
}

bool ObjectClass::_propertyIsEnumerable(ObjectClass* self, Atom o, String* name, MethodEnv*)
{
    VmCore* core = self->core();
    String* key = propertyName(core, name);
    const CoreStrings& strings = core->coreStrings();
    // Of the primitives only a namespace has enumerable names, uri and prefix; other primitives
    // answer false for every name.
    if (isNamespaceAtom(o))
        return key == strings.get(CoreStrings::kUri) || key == strings.get(CoreStrings::kPrefix);
    if (isObjectAtom(o))
        return atomObject(o)->isEnumerableByAtom(key->toAtom());
    return false;
}

void ObjectClass::_setPropertyIsEnumerable(ObjectClass* self, Atom o, String* name, bool enumerable, MethodEnv*)
{
    String* key = propertyName(self->core(), name);
    // The throw keeps atomObject below from being applied to a primitive.
    if (!isObjectAtom(o))
        self->toplevel()->throwReferenceErrorOnTraits(kErrCannotCreateProperty, key, self->traits());
    atomObject(o)->setEnumerableByAtom(key->toAtom(), enumerable);
}

bool ObjectClass::_isPrototypeOf(ObjectClass* self, Atom o, Atom v, MethodEnv*)
{
    if (isNullOrUndefined(v))
        return false;
    // The walk starts at v's prototype and not at v, so an object does not count as its own
    // prototype. Starting from protoOf lets primitives take part too.
    for (VmObject* p = self->toplevel()->protoOf(v); p; p = p->delegate()) {
        if (p->toAtom() == o)
            return true;
    }
    return false;
}

void ObjectClass::dontEnumPrototype(MethodEnv* env, Atom prototype)
{
    ObjectClass* self = static_cast<ObjectClass*>(builtinClass(env->toplevel(), kObjectClassId));
    VmCore* core = self->core();
    // The walk gets its own cursor, so that prototype stays the object written to even when the
    // loop yields names from further along the chain.
    Atom cursor = prototype;
    int32_t index = 0;
    while (env->nextForInIndex(cursor, index)) {
        // A for-in name may be an atom that is not a string, hence the conversion.
        String* name = core->convertToString(env->nextName(cursor, index));
        _setPropertyIsEnumerable(self, prototype, name, false, env);
    }
}

String* ObjectClass::_toString(ObjectClass* self, Atom o, MethodEnv*)
{
    if (isObjectAtom(o))
        return atomObject(o)->toObjectString();
    Traits* traits = self->toplevel()->traitsOfAtom(o);
    VmCore* core = self->core();
    // Primitives are described by the name of their traits: one named Boolean gives "[object
    // Boolean]".
    String* text = core->concatStrings(core->internLatin1("[object "), traits->name());
    return core->concatStrings(text, core->internLatin1("]"));
}

} // namespace razuvez
