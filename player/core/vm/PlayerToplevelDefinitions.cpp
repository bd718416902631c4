/*
 * Resolves a textual class or definition name to the value a domain's scripts define for it. The
 * public entry points differ in where they take the domain and API version from and in the error
 * for a missing name; they meet in definitionIn, which finds the defining script, runs it if
 * needed and reads the property from its global. Names of the form "Vector.<T>" branch off to
 * vectorDefinitionIn, which calls back into definitionIn for the element type, so nested vectors
 * resolve by recursion. A lookup can therefore run script code, even when the question is only
 * whether a name exists.
 */
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Namespace.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/TryFrame.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/exec/DomainLookup.h"

namespace coreplayer {

namespace {

constexpr int32_t kErrAmbiguous = 1008;
constexpr int32_t kErrClassNotFound = 1014;
constexpr int32_t kErrNotDefined = 1065;
constexpr int32_t kErrNullArgument = 1507;
constexpr int32_t kErrDefinitionNotFound = 2131;

constexpr uint32_t kVectorClass = 10;
constexpr char kVectorPrefix[] = "Vector.<";
constexpr int32_t kVectorPrefixLength = 8;
constexpr int32_t kVectorNameLength = 6;
// "Vector.<" and the closing ">" around a name of at least one character.
constexpr int32_t kShortestVectorName = 10;

// Where "Vector.<" starts in a vector type's name; -1 for any other name.
int32_t vectorPrefixAt(razuvez::String* name)
{
    const int32_t length = name->length();
    // The shortest form is "Vector.<T>": 8 characters of prefix, 1 of type and the closing bracket
    // make 10.
    if (length < kShortestVectorName || name->charCodeAtIndex(length - 1) != u'>')
        return -1;
    // The result is above 0 when a package comes first: in "__AS3__.vec::Vector.<int>" the prefix
    // starts at 13.
    return name->indexOfLatin1(kVectorPrefix, kVectorPrefixLength, 0, length);
}

} // namespace

razuvez::Multiname PlayerToplevel::parseQualifiedName(razuvez::String* name)
{
    PlayerVmCore* core = playerCore();
    // The double colon is looked for first, so the dots of a package in front of it do not split
    // the name. For "a.b::C" the split is at 3 and the local name starts at 5; for "a.b.C" the
    // split is again 3 but the local name starts at 4.
    int32_t split = name->lastIndexOf(core->internCString("::"));
    int32_t separatorLength = 2;
    if (split < 0) {
        split = name->lastIndexOf(core->internCString("."));
        separatorLength = 1;
    }
    // With no separator the split is -1, the URI is the empty string and the whole name is the
    // local part.
    razuvez::String* uri = split < 0 ? core->emptyString() : core->internStringObject(name->substring(0, split));
    razuvez::String* local =
        core->internStringObject(split < 0 ? name : name->substring(split + separatorLength, name->length()));
    return razuvez::Multiname(core->internNamespace(core->newNamespace(uri, razuvez::Namespace::kPublic, 0)), local);
}

razuvez::Atom PlayerToplevel::getDefinition(PlayerCodeContext* context, razuvez::String* name)
{
    // The version comes from the given context, so the name is seen as that movie's code would see
    // it.
    return definitionIn(context->domainEnv(), context->apiVersion(), name, kErrNotDefined);
}

razuvez::Atom PlayerToplevel::getDomainDefinition(razuvez::DomainEnv* domainEnv, razuvez::String* name)
{
    // There is no code context to take a version from here, so the core's current one is used.
    return definitionIn(domainEnv, core()->currentApiVersion(), name, kErrDefinitionNotFound);
}

razuvez::Atom PlayerToplevel::getDefinitionByName(razuvez::String* name)
{
    razuvez::CodeContext* context = core()->findCodeContext();
    // Outside script the answer is a null atom, which getClassByName then passes on to
    // classOrThrow.
    return context ? getDefinition(PlayerCodeContext::from(context), name) : razuvez::nullObjectAtom;
}

razuvez::ClassClosure* PlayerToplevel::getClassByName(razuvez::String* name)
{
    return classOrThrow(getDefinitionByName(name), name);
}

razuvez::ClassClosure* PlayerToplevel::getClassOrThrow(PlayerCodeContext* context, razuvez::String* name)
{
    return classOrThrow(getDefinition(context, name), name);
}

bool PlayerToplevel::hasDefinition(razuvez::DomainEnv* domainEnv, razuvez::String* name)
{
    // The lookup reports failure by raising, so it runs inside a frame that catches everything and
    // the jump back is read as "not found". An error raised by the script's own initialiser is
    // caught too and also answers false.
    razuvez::TryFrame frame;
    frame.enter(core());
    frame.setKind(razuvez::TryFrame::kCatchesAll);
    bool found = false;
    if (setjmp(frame.jmpbuf()) == 0) {
        definitionIn(domainEnv, core()->currentApiVersion(), name, kErrNotDefined);
        // Reached only if the lookup returned. After a raise, found still has the value it was
        // given before setjmp, and leave() runs on both paths.
        found = true;
    } else {
        frame.resumeInCatch();
    }
    frame.leave();
    return found;
}

razuvez::VmObject* PlayerToplevel::definitionNames(std::span<const razuvez::Multiname> definitions)
{
    PlayerVmCore* core = playerCore();
    auto* stringClass = static_cast<razuvez::ClassClosure*>(builtinClass(kStringClassId));
    // Created at its final length, so the loop fills existing slots by index.
    auto* names = static_cast<razuvez::ObjectVectorObject*>(
        razuvez::VectorClass::of(this)->newVector(stringClass, uint32_t(definitions.size())));
    for (size_t i = 0; i < definitions.size(); ++i) {
        // Each definition must carry a single namespace, as the results of parseQualifiedName do.
        razuvez::String* uri = definitions[i].singleNamespace()->uri();
        razuvez::String* name = definitions[i].name();
        if (!uri->isEmpty())
            name = core->concatStrings(core->concatStrings(uri, core->internCString("::")), name);
        names->setAt(uint32_t(i), name->toAtom());
    }
    return names;
}

razuvez::ClassClosure* PlayerToplevel::classOrThrow(razuvez::Atom definition, razuvez::String* name)
{
    // The first test admits functions as well as classes, and the traits kind then sorts out the
    // functions. The order matters: the traits are read only once the atom is known to hold an
    // object.
    if (razuvez::Toplevel::isClassOrFunction(definition)
        && razuvez::atomObject(definition)->traits()->kind() == razuvez::TraitsPosType::Class)
        return static_cast<razuvez::ClassClosure*>(razuvez::atomObject(definition));
    playerCore()->throwFormattedError(builtinClass(kReferenceErrorClass), kErrClassNotFound, {name});
}

razuvez::Atom PlayerToplevel::definitionIn(razuvez::DomainEnv* domainEnv, int32_t apiVersion, razuvez::String* name,
                                           int32_t missingId)
{
    PlayerVmCore* core = playerCore();
    // The null test comes before vectorPrefixAt, which reads the name's length.
    if (!name)
        core->throwFormattedError(builtinClass(kArgumentErrorClass), kErrNullArgument, {core->internCString("name")});
    if (const int32_t vectorAt = vectorPrefixAt(name); vectorAt >= 0)
        return vectorDefinitionIn(domainEnv, apiVersion, name, vectorAt, missingId);

    razuvez::Multiname multiname = parseQualifiedName(name);
    // A missing domain raises 2131 whatever missingId says; missingId is for a name that the
    // domain does not have.
    if (!domainEnv)
        core->throwFormattedError(builtinClass(kReferenceErrorClass), kErrDefinitionNotFound,
                                  {core->formatMultiname(&multiname)});
    // The API's names carry the caller's version; the builtin ones are
    // public in every version.
    razuvez::Namespace* ns = core->getVersionedNamespace(multiname.singleNamespace(), apiVersion);
    razuvez::MethodInfo* script =
        razuvez::DomainLookup::lookupScriptInDomains(domainEnv->domain(), multiname.name(), ns, false);
    // The fallbacks run only while nothing is found. The ambiguous marker is not null, so an
    // ambiguous name stops the search here and is reported below.
    if (!script) {
        ns = multiname.singleNamespace();
        script = razuvez::DomainLookup::lookupScriptInDomains(domainEnv->domain(), multiname.name(), ns, false);
    }
    if (!script) {
        // A movie's block gives every package it defines the version it was
        // loaded at, the API's own packages or not, and so names them.
        ns = core->internNamespace(core->newNamespace(ns->uri(), razuvez::Namespace::kPublic, apiVersion));
        script = razuvez::DomainLookup::lookupScriptInDomains(domainEnv->domain(), multiname.name(), ns, false);
    }
    // The marker stands for a conflict and not for a script, so it is dealt with before
    // findScriptEnv is called.
    if (script == razuvez::DomainLookup::ambiguousScript())
        core->throwFormattedError(builtinClass(kReferenceErrorClass), kErrAmbiguous, {core->formatMultiname(&multiname)});
    razuvez::ScriptEnv* scriptEnv = script ? domainEnv->findScriptEnv(script) : nullptr;
    if (!scriptEnv)
        core->throwFormattedError(builtinClass(kReferenceErrorClass), missingId, {core->formatMultiname(&multiname)});
    // A script whose initialiser raised has no global, so this runs it again.
    razuvez::VmObject* global = scriptEnv->initGlobal();
    // Reads with the namespace that found the script, which after a fallback is no longer the
    // caller's versioned one.
    const razuvez::Multiname versioned(ns, multiname.name());
    const razuvez::Atom value = readProperty(global->toAtom(), &versioned, toDispatchTable(global->toAtom()));
    // Classes and functions leave here. Null, undefined and primitive values go on to the test of
    // which pool the script belongs to.
    if (razuvez::isObjectAtom(value) && !razuvez::isNull(value))
        return value;
    // The builtin scripts keep the classes of their packages under the
    // public name of any version, leaving the package's slot empty.
    if (script->pool() != core->builtinPool())
        return value;
    const razuvez::Multiname anyVersion(core->publicNamespaces(), multiname.name());
    return readProperty(global->toAtom(), &anyVersion, toDispatchTable(global->toAtom()));
}

razuvez::Atom PlayerToplevel::vectorDefinitionIn(razuvez::DomainEnv* domainEnv, int32_t apiVersion,
                                                 razuvez::String* name, int32_t vectorAt, int32_t missingId)
{
    // The base keeps "Vector" itself: "__AS3__.vec::Vector" names the class.
    razuvez::String* baseName = name->substring(0, vectorAt + kVectorNameLength);
    // A bare "Vector.<T>" takes the builtin class directly, without a domain lookup; with a
    // package in front, the base is looked up by its name up to the end of "Vector", 13 + 6 = 19
    // characters in "__AS3__.vec::Vector.<int>".
    const razuvez::Atom base =
        vectorAt == 0 ? builtinClass(kVectorClass)->toAtom() : definitionIn(domainEnv, apiVersion, baseName, missingId);
    // The element is what lies between the prefix and the last character: positions 8 to 10 of
    // "Vector.<int>", giving "int". For "Vector.<Vector.<int>>" it is "Vector.<int>", which comes
    // back through this method.
    const razuvez::Atom element = definitionIn(
        domainEnv, apiVersion, name->substring(vectorAt + kVectorPrefixLength, name->length() - 1), missingId);
    // A value that is no object cannot take a type.
    if (!razuvez::isObjectAtom(base))
        playerCore()->throwFormattedError(builtinClass(kReferenceErrorClass), missingId, {baseName});
    // The base takes slot 0 as receiver, so the count passed is 1 for the single type argument.
    razuvez::Atom argv[2] = {base, element};
    return razuvez::atomObject(base)->applyTypeArgs(1, argv);
}

} // namespace coreplayer
