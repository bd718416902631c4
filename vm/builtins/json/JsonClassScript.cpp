// The script half of JSON and Walker: the argument rules of parse and
// stringify, the property list of a replacer array, the reviver's walk; and
// the registration of the natives.

#include <algorithm>
#include <cmath>

#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/json/JsonClass.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

namespace classes = builtin::classes;
namespace methods = builtin::methods;

constexpr int32_t kErrInvalidJson = 1132;
constexpr int32_t kErrBadReplacer = 1131;
// Limits the gap both as a count of spaces and as a count of characters.
constexpr int32_t kLongestGap = 10;

bool isNullish(Atom value) { return value == undefinedAtom || isNull(value); }

// Null and undefined are ruled out before the class is asked, so they are instances of nothing
// here. instanceOf answers with an atom, hence the comparison with trueAtom.
bool isInstanceOf(CompiledFrame& frame, Atom value, uint32_t classId)
{
    Toplevel* toplevel = frame.toplevel();
    return !isNullish(value)
        && toplevel->instanceOf(value, toplevel->builtinClasses()->getOrCreateClass(classId)->toAtom()) == trueAtom;
}

// Finds Walker by its public name and constructs it, which runs walkerConstructor and leaves the
// reviver in a property of the new object.
Atom newWalker(CompiledFrame& frame, VmObject* reviver)
{
    return frame.construct(frame.getLex(frame.publicName("Walker")), reviver->toAtom());
}

// The AS3 namespace is looked up once, here, rather than for every value
// written.
Atom jsonClassInit(ClassClosure* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    JsonClass::setAs3Namespace(self, frame.getLex(frame.publicName("AS3")));
    return undefinedAtom;
}

Atom jsonConstructor(VmObject* self, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    return undefinedAtom;
}

// Parses the whole text first and revives afterwards, so a syntax error is raised before the
// reviver has run at all.
Atom jsonParse(ClassClosure* self, String* text, VmObject* reviver, MethodEnv* env)
{
    CompiledFrame frame(env);
    if (!text)
        frame.throwError(classes::SyntaxError, kErrInvalidJson);
    const Atom parsed = JsonClass::parseCore(self, text, env);
    if (!reviver)
        return parsed;
    // The walk needs a holder and a key even for the outermost value, so that value is put under
    // the empty name of a fresh object. For the text [1,2] the reviver is called with the keys 0
    // and 1 and then with the empty name.
    const Atom root = frame.newObject({{"", parsed}});
    const Atom walked = frame.callProperty(frame.publicName("walk"), newWalker(frame, reviver), root,
                                           frame.core()->emptyString()->toAtom());
    // The outermost value has no container of the caller's to be deleted from, so undefined from
    // the reviver becomes null.
    return walked == undefinedAtom ? nullObjectAtom : walked;
}

// Ten spaces at most, or the first ten characters of a String.
String* gapOf(CompiledFrame& frame, Atom space)
{
    VmCore* core = frame.core();
    if (isStringAtom(space)) {
        String* s = atomString(space);
        return s->length() > kLongestGap ? s->substring(0, kLongestGap) : s;
    }
    if (!isIntAtom(space) && !isDoubleAtom(space))
        return core->emptyString();
    // Fractions are cut before the test: 3.7 gives three spaces, 0.9 gives none.
    const double count = std::floor(core->convertToNumber(space));
    // Negated rather than written as count < 1, so that NaN ends here too, along with zero and
    // negative numbers.
    if (!(count >= 1))
        return core->emptyString();
    static const char kSpaces[] = "          ";
    // The limit is applied while the count is still a double: infinity or a huge number becomes 10
    // before the conversion to int32_t, which could not hold it.
    return core->internLatin1(kSpaces, int32_t(std::min<double>(kLongestGap, count)));
}

ArrayObject* computePropertyList(ClassClosure* self, ArrayObject* list, MethodEnv* env);

// An array replacer reaches the stringifier as a list of names and a function replacer as a
// function, never both. A replacer that is neither is refused before the gap is worked out and
// before any text is written.
String* jsonStringify(ClassClosure* self, Atom value, Atom replacer, Atom space, MethodEnv* env)
{
    CompiledFrame frame(env);
    const bool isFunction = isInstanceOf(frame, replacer, classes::Function);
    const bool isArray = isInstanceOf(frame, replacer, classes::Array);
    if (!isNullish(replacer) && !isFunction && !isArray)
        frame.throwError(classes::TypeError, kErrBadReplacer);
    String* gap = gapOf(frame, space);
    if (isArray) {
        ArrayObject* list = computePropertyList(self, atomObject(replacer)->asArrayObject(), env);
        return JsonClass::stringifySpecializedToString(self, value, list, nullptr, gap, env);
    }
    VmObject* function = isFunction ? atomObject(replacer) : nullptr;
    return JsonClass::stringifySpecializedToString(self, value, nullptr, function, gap, env);
}

// Gives the distinct names of a replacer array in order of first appearance. Strings count as they
// are and numbers by their text, while holes and other elements are passed over: "b", 1, "1",
// true, "b" gives b and 1.
ArrayObject* computePropertyList(ClassClosure*, ArrayObject* list, MethodEnv* env)
{
    CompiledFrame frame(env);
    if (!list)
        frame.throwError(classes::TypeError, kErrNullObjectReference);
    ArrayObject* names = ArrayClass::of(frame.toplevel())->newArray(0);
    const Atom seen = frame.newObject({});
    VmCore* core = frame.core();
    const uint32_t length = list->getLengthProperty();
    for (uint32_t i = 0; i < length; ++i) {
        if (!list->hasByIndex(i))
            continue;
        const Atom element = list->getByIndex(i);
        String* name;
        if (isStringAtom(element))
            name = atomString(element);
        else if (isIntAtom(element) || isDoubleAtom(element))
            name = core->convertToString(element);
        else
            continue;
        // Numbers have become text by now, so the number 1 and the string "1" arrive at the same
        // key and the second one is dropped.
        const Atom key = core->internStringObject(name)->toAtom();
        if (atomObject(seen)->hasByAtom(key))
            continue;
        atomObject(seen)->setByAtom(key, trueAtom);
        names->push(&key, 1);
    }
    return names;
}

Atom walkerConstructor(VmObject* self, VmObject* reviver, MethodEnv* env)
{
    CompiledFrame frame(env);
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    // Kept as a script property, which walk reads back by the same name. A missing reviver is
    // stored as null and raises a TypeError in walk, not here.
    frame.setProperty(frame.publicName("reviver"), self->toAtom(), reviver ? reviver->toAtom() : nullObjectAtom);
    return undefinedAtom;
}

// Walks the value's members first (undefined deletes, anything else
// replaces), then hands the value to the reviver.
Atom walk(VmObject* self, Atom holder, String* name, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom key = name ? name->toAtom() : nullStringAtom;
    // Null and undefined holders raise different errors, and both are stopped before the property
    // is read.
    if (isNullish(holder))
        frame.throwError(classes::TypeError, isNull(holder) ? kErrNullObjectReference : kErrUndefinedTerm);
    Atom value = frame.toplevel()->getPublicProperty(holder, name);
    // From here on a missing member looks like null, so the reviver is handed null for it and not
    // undefined.
    if (value == undefinedAtom)
        value = nullObjectAtom;
    VmCore* core = frame.core();
    const Multiname walkName = frame.publicName("walk");
    if (isObjectAtom(value) && !isNull(value) && atomObject(value)->asArrayObject()) {
        VmObject* array = atomObject(value);
        // Read once, ahead of the loop: elements that a reviver adds past this length are not
        // walked.
        const uint32_t length = array->getLengthProperty();
        for (uint32_t i = 0; i < length; ++i) {
            // The index goes as a decimal string, because walk takes its key as a String. The
            // nested call has dealt with everything inside the element before its result is stored
            // here.
            const Atom result = frame.callProperty(walkName, self->toAtom(), value, core->convertToString(VmCore::atomFromUint32(i))->toAtom());
            if (result == undefinedAtom)
                array->deleteByIndex(i);
            else
                array->setByIndex(i, result);
        }
    } else if (isObjectAtom(value) && !isNull(value)) {
        VmObject* object = atomObject(value);
        for (int32_t i = object->nextIndex(0); i > 0; i = object->nextIndex(i)) {
            const Atom member = core->convertToString(object->nameAtIndex(i))->toAtom();
            // The reviver is script and can remove members that are still to come. A name the
            // object no longer has ends the loop, and the object then goes to the reviver as it
            // stands.
            if (!object->hasByAtom(member))
                break;
            const Atom result = frame.callProperty(walkName, self->toAtom(), value, member);
            if (result == undefinedAtom)
                object->deleteByAtom(member);
            else
                object->setByAtom(member, result);
        }
    }
    const Atom reviver = frame.getProperty(frame.publicName("reviver"), self->toAtom());
    if (isNullish(reviver))
        frame.throwError(classes::TypeError, kErrNullObjectReference);
    // The holder is the receiver, so the reviver sees the containing object as this, with the key
    // and the value as arguments. The caller decides by the result whether to replace or delete
    // the member.
    return frame.call(reviver, holder, key, value);
}

// Ties the functions to their method indices: first the two natives of JsonClass, then the
// functions defined above.
const builtin::BuiltinBindings kJsonBindings{
    {
        builtin::native<&JsonClass::parseCore>(methods::JSON_static_private_parseCore),
        builtin::native<&JsonClass::stringifySpecializedToString>(methods::JSON_static_private_stringifySpecializedToString),
    },
    {
        builtin::compiled<&jsonClassInit>(methods::JSON_cinit),
        builtin::compiled<&jsonConstructor>(methods::JSON_iinit),
        builtin::compiled<&jsonParse>(methods::JSON_static_parse),
        builtin::compiled<&jsonStringify>(methods::JSON_static_stringify),
        builtin::compiled<&computePropertyList>(methods::JSON_static_private_computePropertyList),
        builtin::compiled<&walkerConstructor>(methods::Walker_iinit),
        builtin::compiled<&walk>(methods::Walker_walk),
    },
};

} // namespace

} // namespace razuvez
