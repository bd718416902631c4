// The script half of the product installer's interface: its constructor, and
// the joining of a download's path from name elements that validate lets
// through, each only of letters, digits, '-' and '_', so that a path never
// climbs out of its folder or names another.

#include <cstring>

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/system/ProductManagerClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

constexpr int32_t kErrNullObject = 1009;
constexpr int32_t kErrUndefinedObject = 1010;
// The whole set validate accepts; '.', '/', '\\' and ':' are absent, so "..", a separator or a
// drive letter's colon is refused.
constexpr char kNameCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890-_";

// The range is tested before the unit is narrowed to char; otherwise U+0141 would be cut to 0x41
// and pass as 'A'. Zero is excluded because strchr also finds the string's terminator.
bool isNameCharacter(char16_t unit) { return unit < 128 && unit != 0 && std::strchr(kNameCharacters, char(unit)); }

Atom productManagerInstanceInit(razuvez::VmObject* self, razuvez::String* name, bool shared, razuvez::MethodEnv* env)
{
    // The base constructor runs before the native one, so the native part gets an object whose
    // base is already set up.
    constructSuper(env, self->toAtom(), {});
    ProductManagerClass::construct(self, name, shared, env);
    return razuvez::undefinedAtom;
}

razuvez::String* validate(razuvez::VmObject*, Atom value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Undefined has to be tested first, because isNullOrUndefined below matches it as well and
    // would report 1009 instead of 1010.
    if (value == razuvez::undefinedAtom)
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrUndefinedObject);
    if (razuvez::isNullOrUndefined(value))
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kErrNullObject);
    razuvez::String* text = frame.core()->convertToString(value);
    const razuvez::StringUtf16View units(text);
    for (int32_t i = 0; i < units.length(); ++i) {
        if (isNameCharacter(units.c_str()[i]))
            continue;
        const Atom argumentError = frame.toplevel()->builtinClass(razuvez::Toplevel::kArgumentErrorClass)->toAtom();
        // Constructs an ArgumentError with an empty message and id 0 and throws it as a value,
        // where the checks above throw by error number. The first unit outside the set ends the
        // check.
        frame.throwValue(frame.construct(argumentError, frame.core()->internCString("")->toAtom(), razuvez::intAtom(0)));
    }
    return text;
}

// Each element and the file through the object's own validate, so that a
// subclass's takes part.
bool download(razuvez::VmObject* self, razuvez::String* title, razuvez::String* file, razuvez::ArrayObject* pathParts,
              razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::VmCore* core = frame.core();
    const Atom receiver = self->toAtom();
    const razuvez::Multiname validateName = frame.publicName("validate");
    // Stays null without a file; the path parts are then not read or validated, but doDownload is
    // still called.
    Atom path = razuvez::nullObjectAtom;
    if (file) {
        razuvez::String* joined = core->internCString("");
        razuvez::String* separator = core->internCString("/");
        const uint32_t count = pathParts ? pathParts->getLengthProperty() : 0;
        for (uint32_t i = 0; i < count; ++i) {
            razuvez::String* part = frame.coerceToString(pathParts->getByIndex(i));
            // A null part is handed on as null, for which the validate above throws 1009, so it
            // does not turn into the text "null".
            const Atom element = frame.callProperty(validateName, receiver, part ? part->toAtom() : razuvez::nullObjectAtom);
            // Uses what validate returned, not the part itself, so an override can replace the
            // text. Parts "a" and "b" with the file "c" build "a/", then "a/b/", then "a/b/c".
            joined = core->concatStrings(core->concatStrings(joined, frame.coerceToString(element)), separator);
        }
        const Atom last = frame.callProperty(validateName, receiver, file->toAtom());
        path = core->concatStrings(joined, frame.coerceToString(last))->toAtom();
    }
    const Atom titleAtom = title ? title->toAtom() : razuvez::nullObjectAtom;
    // Called by name on the object, so that a subclass's doDownload is reached too. Only the
    // Boolean true counts as success; any other value, even a truthy one, gives false.
    return frame.callProperty(frame.publicName("doDownload"), receiver, titleAtom, path) == razuvez::trueAtom;
}

// The constructor's native is bound here for scripts and also called directly by
// productManagerInstanceInit. validate and download are compiled functions that find each other by
// public name, not by a C++ call. The third list is empty, as the class needs no native class or
// instance type.
const ApiBindings kProductManagerBindings{
    {
        native<&ProductManagerClass::construct>(methods::kelvane_utils_ProductManager_private_ctor),
        native<&ProductManagerClass::isAllowed>(methods::kelvane_utils_ProductManager_static_isAllowed_get),
        native<&ProductManagerClass::running>(methods::kelvane_utils_ProductManager_running_get),
        native<&ProductManagerClass::installed>(methods::kelvane_utils_ProductManager_installed_get),
        native<&ProductManagerClass::installedVersion>(methods::kelvane_utils_ProductManager_installedVersion_get),
        native<&ProductManagerClass::launch>(methods::kelvane_utils_ProductManager_launch),
        native<&ProductManagerClass::doDownload>(methods::kelvane_utils_ProductManager_doDownload),
        native<&ProductManagerClass::doSelfUpgrade>(methods::kelvane_utils_ProductManager_doSelfUpgrade),
    },
    {
        compiled<&classesScriptInit<classes::kelvane_utils_ProductManager>>(methods::ProductManager_as_init),
        compiled<&emptyClassInit>(methods::kelvane_utils_ProductManager_cinit),
        compiled<&productManagerInstanceInit>(methods::kelvane_utils_ProductManager_iinit),
        compiled<&validate>(methods::kelvane_utils_ProductManager_validate),
        compiled<&download>(methods::kelvane_utils_ProductManager_download),
    },
    {}};

} // namespace

} // namespace coreplayer::api
