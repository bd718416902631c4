// The initialisers of the builtin library's scripts: each defines its
// script's classes on the script's global object, in the order their bases
// need, and then the script's own constants. Also the class initialisers of
// the classes whose static side has nothing to set up yet.

#include <initializer_list>
#include <limits>

#include "vm/abc/Binding.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

namespace classes = builtin::classes;
namespace methods = builtin::methods;

// The name a class is defined under, for definition look-ups.
Multiname definitionName(Traits* traits) { return Multiname(traits->ns(), traits->name()); }

// The name of the class's global slot: a public name in any API version, as
// the definitions of versioned packages carry the version of their
// declaration.
Multiname slotName(Traits* traits)
{
    Namespace* ns = traits->ns();
    if (ns->kind() == Namespace::kPublic)
        return Multiname(traits->core()->publicNamespaces(), traits->name());
    return Multiname(ns, traits->name());
}

Multiname publicName(CompiledFrame& frame, const char* text)
{
    return Multiname(frame.core()->publicNamespaces(), frame.core()->internCString(text));
}

Traits* instanceTraitsOf(CompiledFrame& frame, uint32_t classIndex)
{
    return frame.pool()->classAt(int32_t(classIndex))->instanceTraits();
}

// The class object of the instance traits, from the global object of the
// script that defines it (which runs first when it has not).
Atom lookUpClass(CompiledFrame& frame, Traits* traits)
{
    const Atom global = frame.findDefinition(definitionName(traits));
    return frame.getProperty(slotName(traits), global);
}

// A class of a named package also fills the slot its script declares for
// it, where code of any later version finds it by its package's name.
void fillDeclaredSlot(CompiledFrame& frame, Atom global, Traits* traits, Atom classObject)
{
    const Namespace* ns = traits->ns();
    if (ns->kind() != Namespace::kPublic || ns->uri()->isEmpty())
        return;
    const Multiname definition = definitionName(traits);
    if (!isSlotBinding(frame.toplevel()->getBinding(atomObject(global)->traits(), definition)))
        return;
    frame.initProperty(definition, global, classObject);
}

// The class object made by a class definition, stored in the global slot of
// its name. The base class is looked up by its name as a global definition;
// interfaces have none.
Atom defineClass(CompiledFrame& frame, Atom global, uint32_t classIndex)
{
    Traits* traits = instanceTraitsOf(frame, classIndex);
    Traits* base = traits->isInterface() ? nullptr : traits->base();
    const Atom baseClass = base ? lookUpClass(frame, base) : nullObjectAtom;
    const Atom classObject = frame.newClass(int32_t(classIndex), baseClass);
    frame.initProperty(slotName(traits), global, classObject);
    fillDeclaredSlot(frame, global, traits, classObject);
    return classObject;
}

void defineClasses(CompiledFrame& frame, Atom global, std::initializer_list<uint32_t> classIndices)
{
    for (uint32_t classIndex : classIndices)
        defineClass(frame, global, classIndex);
}

// A script that defines the classes of the list and nothing else.
template <uint32_t... ClassIndices>
Atom classesScriptInit(VmObject* global, MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    defineClasses(frame, global->toAtom(), {ClassIndices...});
    return undefinedAtom;
}

// The namespace constants the scripts store, by the URIs their declarations
// give them (library/99-Globals.decl, library/42-Proxy.decl).
constexpr const char* kAs3Uri = "http://zephyl.razuvez/AS3/builtin";
constexpr const char* kProxyUri = "http://zephyl.razuvez/utils/proxy";

Atom namespaceConstant(CompiledFrame& frame, const char* uri)
{
    VmCore* core = frame.core();
    Namespace* ns = core->internNamespace(core->newNamespace(core->internCString(uri), Namespace::kPublic, 0));
    return atomFromPointer(ns, kNamespaceType);
}

// A public name of a package whose names the library versions.
Multiname versionedPackageName(CompiledFrame& frame, const char* package, const char* name)
{
    VmCore* core = frame.core();
    Namespace* ns = core->internNamespace(
        core->newNamespace(core->internCString(package), Namespace::kPublic, PoolObject::kNativeApiVersion));
    return Multiname(ns, core->internCString(name));
}

Atom emptyScriptInit(VmObject*, MethodEnv*) { return undefinedAtom; }

Atom proxyScriptInit(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom global = receiver->toAtom();
    frame.pushScope(global);
    frame.initProperty(versionedPackageName(frame, "zephyl.utils", "zephyl_proxy"), global, namespaceConstant(frame, kProxyUri));
    defineClass(frame, global, classes::zephyl_utils_Proxy);
    return undefinedAtom;
}

// A class initialiser of a class without static state, or of an interface.
Atom emptyClassInit(VmObject*, MethodEnv*) { return undefinedAtom; }

Atom errorScriptInit(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom global = receiver->toAtom();
    frame.pushScope(global);
    defineClasses(frame, global,
                  {classes::Error, classes::DefinitionError, classes::EvalError, classes::RangeError,
                   classes::ReferenceError, classes::SecurityError, classes::SyntaxError, classes::TypeError,
                   classes::URIError, classes::VerifyError, classes::UninitializedError, classes::ArgumentError});
    struct NamedError {
        uint32_t classIndex;
        const char* name;
    };
    static constexpr NamedError kNamedErrors[] = {
        {classes::zephyl_errors_IOError, "IOError"},
        {classes::zephyl_errors_EOFError, "EOFError"},
        {classes::zephyl_errors_MemoryError, "MemoryError"},
        {classes::zephyl_errors_IllegalOperationError, "IllegalOperationError"},
    };
    Atom classObjects[4];
    for (size_t i = 0; i < 4; ++i)
        classObjects[i] = defineClass(frame, global, kNamedErrors[i].classIndex);
    // Their prototypes name them, in this order.
    for (size_t i : {0, 2, 1, 3}) {
        const Atom prototype = static_cast<ClassClosure*>(atomObject(classObjects[i]))->prototype()->toAtom();
        frame.setProperty(publicName(frame, "name"), prototype, frame.core()->internCString(kNamedErrors[i].name)->toAtom());
    }
    return undefinedAtom;
}

struct Flag {
    const char* name;
    uint32_t value;
};

constexpr Flag kDescribeFlags[] = {
    {"HIDE_NSURI_METHODS", 0x0001}, {"INCLUDE_BASES", 0x0002},    {"INCLUDE_INTERFACES", 0x0004},
    {"INCLUDE_VARIABLES", 0x0008},  {"INCLUDE_ACCESSORS", 0x0010}, {"INCLUDE_METHODS", 0x0020},
    {"INCLUDE_METADATA", 0x0040},   {"INCLUDE_CONSTRUCTOR", 0x0080}, {"INCLUDE_TRAITS", 0x0100},
    {"USE_ITRAITS", 0x0200},        {"HIDE_OBJECT", 0x0400},
};
constexpr uint32_t kUseTraitsFlag = 0x0200;

void initConstants(CompiledFrame& frame, Atom global)
{
    frame.initProperty(publicName(frame, "NaN"), global, frame.core()->nanAtom());
    frame.initProperty(publicName(frame, "Infinity"), global, frame.toAtom(std::numeric_limits<double>::infinity()));
    frame.initProperty(publicName(frame, "undefined"), global, undefinedAtom);
}

// The describe flags, and ZEPHYL10_FLAGS: every flag but USE_ITRAITS.
void initFlags(CompiledFrame& frame, Atom global)
{
    uint32_t all = 0;
    for (const Flag& flag : kDescribeFlags) {
        frame.initProperty(publicName(frame, flag.name), global, intAtom(flag.value));
        if (flag.value != kUseTraitsFlag)
            all |= flag.value;
    }
    frame.initProperty(publicName(frame, "ZEPHYL10_FLAGS"), global, intAtom(all));
}

// The element templates of type description, each an empty element of its
// name, in the script's internal variables.
constexpr struct {
    const char* variable;
    const char* text;
} kXmlTemplates[] = {
    {"extendsXml", "<extendsClass/>"}, {"implementsXml", "<implementsInterface/>"},
    {"constructorXml", "<constructor/>"}, {"constantXml", "<constant/>"},
    {"variableXml", "<variable/>"},     {"accessorXml", "<accessor/>"},
    {"methodXml", "<method/>"},         {"parameterXml", "<parameter/>"},
    {"metadataXml", "<metadata/>"},     {"argXml", "<arg/>"},
    {"typeXml", "<type/>"},             {"factoryXml", "<factory/>"},
};

void initXmlTemplates(CompiledFrame& frame, Atom global)
{
    const Atom xmlClass = frame.toplevel()->builtinClasses()->getOrCreateClass(classes::XML)->toAtom();
    VmCore* core = frame.core();
    Namespace* internal =
        core->internNamespace(Namespace::create(core->gc(), undefinedAtom, core->emptyString(), Namespace::kPackageInternal, 0));
    for (const auto& entry : kXmlTemplates) {
        const Atom xml = frame.construct(xmlClass, core->internCString(entry.text)->toAtom());
        frame.initProperty(Multiname(internal, core->internCString(entry.variable)), global, xml);
    }
}

// Object and Class exist before any script runs (the builtin toplevel makes
// them by hand and runs their class initialisers); their definitions store
// those class objects instead of making second ones.
void defineBootstrapClass(CompiledFrame& frame, Atom global, uint32_t classIndex)
{
    VmObject* classObject = ClassClosure::builtinClass(frame.toplevel(), classIndex);
    frame.initProperty(slotName(instanceTraitsOf(frame, classIndex)), global, classObject->toAtom());
}

Atom entryScriptInit(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom global = receiver->toAtom();
    frame.pushScope(global);
    frame.initProperty(publicName(frame, "AS3"), global, namespaceConstant(frame, kAs3Uri));
    initConstants(frame, global);
    defineBootstrapClass(frame, global, classes::Object);
    defineBootstrapClass(frame, global, classes::Class);
    defineClasses(frame, global,
                  {classes::Function, classes::MethodClosure, classes::Namespace, classes::Boolean, classes::Number,
                   classes::int_, classes::uint, classes::String, classes::Array, classes::__AS3___vec_Vector,
                   classes::__AS3___vec_Vector_object, classes::__AS3___vec_Vector_int,
                   classes::__AS3___vec_Vector_uint, classes::__AS3___vec_Vector_double});
    const Atom objectClass = ClassClosure::builtinClass(frame.toplevel(), classes::Object)->toAtom();
    frame.callProperty(publicName(frame, "_init"), objectClass);
    initXmlTemplates(frame, global);
    initFlags(frame, global);
    return undefinedAtom;
}

const builtin::BuiltinBindings kScriptBindings{
    {},
    {
        builtin::compiled<&emptyScriptInit>(methods::ClassAlias_as_0_init),
        builtin::compiled<&emptyScriptInit>(methods::Version_as_1_init),
        builtin::compiled<&classesScriptInit<classes::Math>>(methods::Math_as_2_init),
        builtin::compiled<&errorScriptInit>(methods::Error_as_3_init),
        builtin::compiled<&classesScriptInit<classes::Date>>(methods::Date_as_4_init),
        builtin::compiled<&classesScriptInit<classes::RegExp>>(methods::RegExp_as_5_init),
        builtin::compiled<&classesScriptInit<classes::JSON, classes::Walker>>(methods::JSON_as_6_init),
        builtin::compiled<&classesScriptInit<classes::XML, classes::XMLList, classes::QName>>(methods::XML_as_7_init),
        builtin::compiled<&classesScriptInit<classes::zephyl_utils_IDataInput>>(methods::IDataInput_as_8_init),
        builtin::compiled<&classesScriptInit<classes::zephyl_utils_IDataOutput>>(methods::IDataOutput_as_9_init),
        builtin::compiled<&proxyScriptInit>(methods::Proxy_as_10_init),
        builtin::compiled<&classesScriptInit<classes::zephyl_utils_Dictionary>>(methods::Dictionary_as_11_init),
        builtin::compiled<&classesScriptInit<classes::zephyl_net_IDynamicPropertyOutput>>(
            methods::IDynamicPropertyOutput_as_12_init),
        builtin::compiled<&classesScriptInit<classes::zephyl_net_IDynamicPropertyWriter>>(
            methods::IDynamicPropertyWriter_as_13_init),
        builtin::compiled<&classesScriptInit<classes::zephyl_utils_IExternalizable>>(methods::IExternalizable_as_14_init),
        builtin::compiled<&classesScriptInit<classes::zephyl_net_ObjectEncoding>>(methods::ObjectEncoding_as_15_init),
        builtin::compiled<&classesScriptInit<classes::zephyl_concurrent_Mutex, classes::zephyl_concurrent_Condition>>(
            methods::Concurrent_as_16_init),
        builtin::compiled<&classesScriptInit<classes::zephyl_utils_ObjectInput>>(methods::ObjectInput_as_17_init),
        builtin::compiled<&classesScriptInit<classes::zephyl_utils_CompressionAlgorithm, classes::zephyl_utils_IDataInput2,
                                             classes::zephyl_utils_IDataOutput2, classes::zephyl_utils_ByteArray>>(
            methods::ByteArray_as_18_init),
        builtin::compiled<&classesScriptInit<classes::zephyl_utils_ObjectOutput>>(methods::ObjectOutput_as_19_init),
        builtin::compiled<&classesScriptInit<classes::zephyl_net_DynamicPropertyOutput>>(
            methods::DynamicPropertyOutput_as_20_init),
        builtin::compiled<&entryScriptInit>(methods::builtin_as_0_init),

        builtin::compiled<&emptyClassInit>(methods::__AS3___vec_Vector_cinit),
        builtin::compiled<&emptyClassInit>(methods::Walker_cinit),
        builtin::compiled<&emptyClassInit>(methods::zephyl_utils_Proxy_cinit),
        builtin::compiled<&emptyClassInit>(methods::zephyl_concurrent_Mutex_cinit),
        builtin::compiled<&emptyClassInit>(methods::zephyl_concurrent_Condition_cinit),
        builtin::compiled<&emptyClassInit>(methods::zephyl_utils_ObjectInput_cinit),
        builtin::compiled<&emptyClassInit>(methods::zephyl_utils_ObjectOutput_cinit),
        builtin::compiled<&emptyClassInit>(methods::zephyl_net_DynamicPropertyOutput_cinit),
        builtin::compiled<&emptyClassInit>(methods::zephyl_utils_IDataInput_cinit),
        builtin::compiled<&emptyClassInit>(methods::zephyl_utils_IDataOutput_cinit),
        builtin::compiled<&emptyClassInit>(methods::zephyl_net_IDynamicPropertyOutput_cinit),
        builtin::compiled<&emptyClassInit>(methods::zephyl_net_IDynamicPropertyWriter_cinit),
        builtin::compiled<&emptyClassInit>(methods::zephyl_utils_IExternalizable_cinit),
        builtin::compiled<&emptyClassInit>(methods::zephyl_utils_IDataInput2_cinit),
        builtin::compiled<&emptyClassInit>(methods::zephyl_utils_IDataOutput2_cinit),
    }};

} // namespace

} // namespace razuvez
