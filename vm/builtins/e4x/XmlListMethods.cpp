#include "vm/builtins/e4x/XmlListMethods.h"

#include "vm/builtins/e4x/QNameObject.h"
#include "vm/builtins/e4x/XmlElementNode.h"
#include "vm/builtins/e4x/XmlListClass.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlMethods.h"
#include "vm/builtins/e4x/XmlNode.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/Multiname.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

constexpr int32_t kErrOneItemMethod = 1086;
constexpr uint32_t kTextKinds = XmlNode::kText | XmlNode::kCData;

// The single item; TypeError 1086 naming the method otherwise.
XmlObject* onlyItem(XmlListObject* self, const char* method)
{
    if (self->length() != 1)
        self->toplevel()->throwTypeErrorArg(kErrOneItemMethod, self->core()->internLatin1(method));
    return self->xmlAt(0);
}

XmlListObject* gathering(XmlListObject* self)
{
    return newXmlListObject(XmlListClass::of(self->toplevel()), self->toAtom(), nullptr);
}

// The method's result for every element item, gathered when not empty.
template <typename Method>
XmlListObject* gatherFromElements(XmlListObject* self, XmlListObject* result, Method method)
{
    for (uint32_t i = 0; i < self->length(); ++i) {
        if (!self->nodeAt(i)->isElement())
            continue;
        XmlListObject* found = method(self->xmlAt(i));
        if (found && found->length() > 0)
            result->appendValue(found->toAtom());
    }
    return result;
}

Atom asterisk(XmlListObject* self) { return self->core()->coreStrings().get(CoreStrings::kAsterisk)->toAtom(); }

} // namespace

// ---- One item ---------------------------------------------------------------------------

XmlObject* XmlListMethods::addNamespace(XmlListObject* self, Atom ns, MethodEnv* env)
{
    return XmlMethods::addNamespace(onlyItem(self, "addNamespace"), ns, env);
}

XmlObject* XmlListMethods::appendChild(XmlListObject* self, Atom child, MethodEnv* env)
{
    return XmlMethods::appendChild(onlyItem(self, "appendChild"), child, env);
}

int32_t XmlListMethods::childIndex(XmlListObject* self, MethodEnv* env)
{
    return XmlMethods::childIndex(onlyItem(self, "childIndex"), env);
}

ArrayObject* XmlListMethods::inScopeNamespaces(XmlListObject* self, MethodEnv* env)
{
    return XmlMethods::inScopeNamespaces(onlyItem(self, "inScopeNamespaces"), env);
}

Atom XmlListMethods::insertChildAfter(XmlListObject* self, Atom child1, Atom child2, MethodEnv* env)
{
    return XmlMethods::insertChildAfter(onlyItem(self, "insertChildAfter"), child1, child2, env);
}

Atom XmlListMethods::insertChildBefore(XmlListObject* self, Atom child1, Atom child2, MethodEnv* env)
{
    return XmlMethods::insertChildBefore(onlyItem(self, "insertChildBefore"), child1, child2, env);
}

Atom XmlListMethods::name(XmlListObject* self, MethodEnv* env) { return XmlMethods::name(onlyItem(self, "name"), env); }

Atom XmlListMethods::_namespace(XmlListObject* self, Atom prefix, int32_t argc, MethodEnv* env)
{
    return XmlMethods::_namespace(onlyItem(self, "namespace"), prefix, argc, env);
}

Atom XmlListMethods::localName(XmlListObject* self, MethodEnv* env)
{
    return XmlMethods::localName(onlyItem(self, "localName"), env);
}

ArrayObject* XmlListMethods::namespaceDeclarations(XmlListObject* self, MethodEnv* env)
{
    return XmlMethods::namespaceDeclarations(onlyItem(self, "namespaceDeclarations"), env);
}

String* XmlListMethods::nodeKind(XmlListObject* self, MethodEnv* env)
{
    return XmlMethods::nodeKind(onlyItem(self, "nodeKind"), env);
}

XmlObject* XmlListMethods::prependChild(XmlListObject* self, Atom value, MethodEnv* env)
{
    return XmlMethods::prependChild(onlyItem(self, "prependChild"), value, env);
}

XmlObject* XmlListMethods::removeNamespace(XmlListObject* self, Atom ns, MethodEnv* env)
{
    return XmlMethods::removeNamespace(onlyItem(self, "removeNamespace"), ns, env);
}

XmlObject* XmlListMethods::replace(XmlListObject* self, Atom name, Atom value, MethodEnv* env)
{
    return XmlMethods::replace(onlyItem(self, "replace"), name, value, env);
}

XmlObject* XmlListMethods::setChildren(XmlListObject* self, Atom value, MethodEnv* env)
{
    return XmlMethods::setChildren(onlyItem(self, "setChildren"), value, env);
}

void XmlListMethods::setLocalName(XmlListObject* self, Atom name, MethodEnv* env)
{
    XmlMethods::setLocalName(onlyItem(self, "setLocalName"), name, env);
}

void XmlListMethods::setName(XmlListObject* self, Atom name, MethodEnv* env)
{
    XmlMethods::setName(onlyItem(self, "setName"), name, env);
}

void XmlListMethods::setNamespace(XmlListObject* self, Atom ns, MethodEnv* env)
{
    XmlMethods::setNamespace(onlyItem(self, "setNamespace"), ns, env);
}

// ---- The whole list --------------------------------------------------------------------------

String* XmlListMethods::toString(XmlListObject* self, MethodEnv*) { return self->toString(); }

String* XmlListMethods::toXMLString(XmlListObject* self, MethodEnv*) { return self->toXMLString(); }

bool XmlListMethods::hasOwnProperty(XmlListObject* self, Atom name, MethodEnv*) { return self->hasByAtom(name); }

bool XmlListMethods::propertyIsEnumerable(XmlListObject* self, Atom name, MethodEnv*)
{
    const double n = self->core()->convertToNumber(name);
    return n >= 0 && n < double(self->length());
}

XmlListObject* XmlListMethods::attribute(XmlListObject* self, Atom name, MethodEnv*)
{
    return XmlListObject::fromAtom(self->getByAtom(self->toplevel()->toAttributeName(name)->toAtom()));
}

XmlListObject* XmlListMethods::attributes(XmlListObject* self, MethodEnv* env)
{
    return attribute(self, asterisk(self), env);
}

XmlListObject* XmlListMethods::child(XmlListObject* self, Atom name, MethodEnv* env)
{
    XmlListObject* result = gathering(self);
    for (uint32_t i = 0; i < self->length(); ++i) {
        XmlListObject* found = XmlMethods::child(self->xmlAt(i), name, env);
        if (found->length() > 0)
            result->appendValue(found->toAtom());
    }
    return result;
}

XmlListObject* XmlListMethods::children(XmlListObject* self, MethodEnv*)
{
    return XmlListObject::fromAtom(self->getByAtom(asterisk(self)));
}

XmlListObject* XmlListMethods::comments(XmlListObject* self, MethodEnv* env)
{
    return gatherFromElements(self, gathering(self), [env](XmlObject* item) { return XmlMethods::comments(item, env); });
}

bool XmlListMethods::contains(XmlListObject* self, Atom value, MethodEnv*)
{
    VmCore* core = self->core();
    for (uint32_t i = 0; i < self->length(); ++i) {
        if (core->equals(self->xmlAt(i)->toAtom(), value) == trueAtom)
            return true;
    }
    return false;
}

XmlListObject* XmlListMethods::copy(XmlListObject* self, MethodEnv*) { return self->deepCopyList(); }

XmlListObject* XmlListMethods::descendants(XmlListObject* self, Atom name, MethodEnv*)
{
    Multiname xmlName;
    self->toplevel()->toXmlName(name, xmlName);
    return self->descendants(xmlName);
}

XmlListObject* XmlListMethods::elements(XmlListObject* self, Atom name, MethodEnv* env)
{
    Multiname xmlName;
    self->toplevel()->toXmlName(name, xmlName);
    XmlListObject* result = newXmlListObject(XmlListClass::of(self->toplevel()), self->toAtom(), &xmlName);
    return gatherFromElements(self, result,
                              [env, name](XmlObject* item) { return XmlMethods::elements(item, name, env); });
}

bool XmlListMethods::hasComplexContent(XmlListObject* self, MethodEnv*)
{
    if (self->length() == 1)
        return self->nodeAt(0)->hasComplexContent();
    for (uint32_t i = 0; i < self->length(); ++i) {
        if (self->nodeAt(i)->isElement())
            return true;
    }
    return false;
}

bool XmlListMethods::hasSimpleContent(XmlListObject* self, MethodEnv*) { return self->hasSimpleContent(); }

int32_t XmlListMethods::length(XmlListObject* self, MethodEnv*) { return int32_t(self->length()); }

XmlListObject* XmlListMethods::normalize(XmlListObject* self, MethodEnv* env)
{
    VmCore* core = self->core();
    uint32_t i = 0;
    while (i < self->length()) {
        XmlNode* node = self->nodeAt(i);
        if (node->isElement()) {
            XmlMethods::normalize(self->xmlAt(i), env);
            ++i;
            continue;
        }
        if (!(node->getKind() & kTextKinds)) {
            ++i;
            continue;
        }
        while (XmlNode* next = self->nodeAt(i + 1)) {
            if (!(next->getKind() & kTextKinds))
                break;
            String* joined = core->concatStrings(node->getValue() ? node->getValue() : core->emptyString(),
                                                 next->getValue() ? next->getValue() : core->emptyString());
            node->setValue(joined);
            self->deleteByIndex(i + 1);
        }
        if (!node->getValue() || node->getValue()->isEmpty())
            self->deleteByIndex(i);
        else
            ++i;
    }
    return self;
}

Atom XmlListMethods::parent(XmlListObject* self, MethodEnv*)
{
    if (self->length() == 0)
        return undefinedAtom;
    XmlElementNode* parent = self->nodeAt(0)->parent();
    for (uint32_t i = 1; i < self->length(); ++i) {
        if (self->nodeAt(i)->parent() != parent)
            return undefinedAtom;
    }
    return parent ? XmlObject::create(self->toplevel(), parent)->toAtom() : undefinedAtom;
}

XmlListObject* XmlListMethods::processingInstructions(XmlListObject* self, Atom name, MethodEnv* env)
{
    return gatherFromElements(self, gathering(self), [env, name](XmlObject* item) {
        return XmlMethods::processingInstructions(item, name, env);
    });
}

XmlListObject* XmlListMethods::text(XmlListObject* self, MethodEnv* env)
{
    return gatherFromElements(self, gathering(self), [env](XmlObject* item) { return XmlMethods::text(item, env); });
}

} // namespace razuvez
