/*
 * Implements the script functions for URIs, escaping, class aliases and compatibility questions on
 * top of UriCodec, the toplevel's alias registry and the running context's flags. The URI
 * functions share encodeOrRaise and decodeOrRaise, which replace a null argument, pick the codec's
 * behaviour by flag and turn a null result into a script error. Both alias functions pass the name
 * through checkedAlias first, so the registry is asked with interned names.
 */
#include "vm/core/GlobalFunctions.h"

#include "vm/core/ClassAliasRegistry.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/UriCodec.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

// Content older than this flag combines surrogate pairs its own way and
// cannot decode 4-byte sequences.
constexpr uint16_t kUnicodeUriFix = 0x8000;

String* textOf(VmCore* core, String* s) { return s ? s : core->coreStrings().nullText(); }

bool hasUnicodeUriFix(VmCore* core) { return (core->currentContextFlags()->word() & kUnicodeUriFix) != 0; }

String* encodeOrRaise(Toplevel* toplevel, String* s, bool component, const char* functionName)
{
    VmCore* core = toplevel->core();
    // The flag reaches encode negated but decode as it is, because encode's last argument asks for
    // the older behaviour and decode's for the newer. With bit 0x8000 set, encode gets false and
    // decode gets true.
    String* result = UriCodec::encode(core, textOf(core, s), component, !hasUnicodeUriFix(core));
    if (!result)
        toplevel->throwURIErrorArg(kErrInvalidURI, core->newStringFromUtf8CString(functionName));
    return result;
}

String* decodeOrRaise(Toplevel* toplevel, String* s, bool component, const char* functionName)
{
    VmCore* core = toplevel->core();
    String* result = UriCodec::decode(core, textOf(core, s), component, hasUnicodeUriFix(core));
    // A null result means that the codec refused the text; the error carries the name of the
    // script function that was called.
    if (!result)
        toplevel->throwURIErrorArg(kErrInvalidURI, core->newStringFromUtf8CString(functionName));
    return result;
}

// The interned alias; a null or empty one raises the error that names the
// parameter.
String* checkedAlias(Toplevel* toplevel, String* alias)
{
    if (!alias)
        toplevel->throwTypeErrorName(kErrNullArgument, "aliasName");
    // Interning gives equal spellings one string object, so registration and lookup present the
    // same key.
    String* interned = toplevel->core()->internStringObject(alias);
    if (interned->isEmpty())
        toplevel->throwArgumentErrorCString(kErrEmptyStringArgument, "aliasName");
    return interned;
}

} // namespace

String* GlobalFunctions::encodeURI(Toplevel* toplevel, String* s)
{
    return encodeOrRaise(toplevel, s, false, "encodeURI");
}

String* GlobalFunctions::encodeURIComponent(Toplevel* toplevel, String* s)
{
    return encodeOrRaise(toplevel, s, true, "encodeURIComponent");
}

String* GlobalFunctions::decodeURI(Toplevel* toplevel, String* s)
{
    return decodeOrRaise(toplevel, s, false, "decodeURI");
}

String* GlobalFunctions::decodeURIComponent(Toplevel* toplevel, String* s)
{
    return decodeOrRaise(toplevel, s, true, "decodeURIComponent");
}

String* GlobalFunctions::escape(Toplevel* toplevel, String* s)
{
    VmCore* core = toplevel->core();
    return UriCodec::escape(core, textOf(core, s));
}

String* GlobalFunctions::unescape(Toplevel* toplevel, String* s)
{
    VmCore* core = toplevel->core();
    return UriCodec::unescape(core, textOf(core, s));
}

bool GlobalFunctions::isXMLName(Toplevel* toplevel, Atom value) { return toplevel->core()->isXMLName(value); }

// Each known number selects one bit, in either the word or the byte of the flags. For 574600 and a
// word of 0x1008, the mask 0x1000 leaves a nonzero value and the answer is true.
bool GlobalFunctions::compatSwitch(Toplevel* toplevel, int32_t fix)
{
    const CompatibilityFlags* flags = toplevel->core()->currentContextFlags();
    switch (fix) {
    case 504525:
        return (flags->word() & 0x8) != 0;
    case 574600:
        return (flags->word() & 0x1000) != 0;
    case 661330:
        return (flags->byte() & 0x2) != 0;
    default:
        return false;
    }
}

void GlobalFunctions::registerClassAlias(Toplevel* toplevel, String* alias, VmObject* classObject, DomainEnv* env)
{
    // The class is tested before the alias, so a call with both null raises the error about
    // classObject.
    if (!classObject)
        toplevel->throwTypeErrorName(kErrNullArgument, "classObject");
    toplevel->classAliases()->registerAlias(checkedAlias(toplevel, alias), classObject, env);
}

Atom GlobalFunctions::getClassByAlias(Toplevel* toplevel, String* alias, DomainEnv* env)
{
    String* interned = checkedAlias(toplevel, alias);
    // Only registered classes are stored; a class that has died reads as
    // undefined.
    const Atom found = toplevel->classAliases()->lookupAlias(interned, env, false);
    // Whatever is not an object atom counts as not found, and the error names the alias that was
    // asked for.
    if (!isObjectAtom(found))
        toplevel->throwReferenceErrorOnTraits(kErrClassNotFound, interned);
    return found;
}

} // namespace razuvez
