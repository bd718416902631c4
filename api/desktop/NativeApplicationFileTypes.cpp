// The file types of the application's descriptor, as the application object
// looks them up by extension: the first fileType under a fileTypes element
// whose extension, lower-cased, is the text asked for, its name, content
// type and icon images. Every element is taken in the descriptor's own
// namespace.

#include <iterator>

#include "api/desktop/NativeApplicationObject.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/e4x/XmlNode.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"

namespace coreplayer::api {

namespace {

using razuvez::XmlNode;

// Thrown both when no declared file type matches and for the reserved extension, so script cannot
// tell the two cases apart by the number.
constexpr int32_t kErrInvalidParameter = 2004;
// The runtime's own files, which no application is made the default for.
constexpr const char* kReservedExtension = "vyr";
// The order fixes the indices of the array knownExtensionIcons returns: index 0 is the 16 pixel
// image and index 3 the 128 pixel one. Reordering the names changes what script reads.
constexpr const char* kIconSizes[] = {"image16x16", "image32x32", "image48x48", "image128x128"};

// Null for no namespace or the empty one.
razuvez::String* namespaceOf(const XmlNode* node)
{
    // A missing namespace, a null URI and a zero-length URI all fold into null, so callers compare
    // one form only.
    const razuvez::Namespace* ns = node->auxNamespace();
    razuvez::String* uri = ns ? ns->uri() : nullptr;
    return uri && uri->length() > 0 ? uri : nullptr;
}

// True for an element with this local name in this namespace. A null ns matches only elements that
// have no namespace themselves, because the comparison accepts null on both sides and holds just
// when both are null or both are equal.
bool isNamed(const XmlNode* node, razuvez::String* ns, const char* name)
{
    // Only elements are asked for a local name; other nodes get null here and fail the test below.
    const razuvez::String* local = node->isElement() ? node->localName() : nullptr;
    return local && local->equalsLatin1(name) && razuvez::String::equalsNullable(namespaceOf(node), ns);
}

// Calls take for the matching direct children in document order, never for deeper descendants.
// take returns true to go on and false to stop.
template <typename Take>
void forEachChildNamed(const XmlNode* node, razuvez::String* ns, const char* name, Take take)
{
    // A null node runs no round at all. Lookups can therefore be chained without checks: with no
    // icon element, the search for its images finds null and textOf supplies the fallback text.
    for (uint32_t i = 0; node && i < node->numChildren(); ++i) {
        XmlNode* child = node->childAt(i);
        if (isNamed(child, ns, name) && !take(child))
            return;
    }
}

XmlNode* firstChildNamed(const XmlNode* node, razuvez::String* ns, const char* name)
{
    XmlNode* found = nullptr;
    forEachChildNamed(node, ns, name, [&](XmlNode* child) {
        // Returning false ends the walk, so the first match wins and later duplicates are ignored.
        found = child;
        return false;
    });
    return found;
}

// The element's text as script's toString gives it; empty for none.
razuvez::String* textOf(razuvez::Toplevel* toplevel, XmlNode* node)
{
    return node ? razuvez::XmlObject::create(toplevel, node)->toString() : toplevel->core()->internCString("");
}

// The first file type of the descriptor whose lower-cased extension is the
// one given; TypeError 1009 without a descriptor or an extension,
// ArgumentError 2004 when none matches.
XmlNode* fileTypeOf(razuvez::VmObject* descriptor, razuvez::String* extension, razuvez::MethodEnv* env)
{
    // A null descriptor stays null here and falls into the same null reference error as a null
    // extension.
    razuvez::XmlObject* xml = descriptor ? razuvez::XmlObject::fromAtom(descriptor->toAtom()) : nullptr;
    if (!xml || !extension)
        razuvez::aotThrowNullReference(env);
    razuvez::Toplevel* toplevel = env->toplevel();
    const XmlNode* root = xml->getNode();
    // The root's namespace is the one that the fileTypes and extension elements must share.
    razuvez::String* ns = namespaceOf(root);
    XmlNode* match = nullptr;
    forEachChildNamed(root, ns, "fileTypes", [&](XmlNode* fileTypes) {
        // Testing match in both loops ends the whole search at the first hit: with "txt" declared
        // in two fileTypes groups, the second group is not looked at.
        for (uint32_t i = 0; i < fileTypes->numChildren() && !match; ++i) {
            XmlNode* fileType = fileTypes->childAt(i);
            // Only the node kind is tested; the element's own name is not compared.
            if (!fileType->isElement())
                continue;
            // Only the declared side is lower-cased. A declared "TXT" answers a request for "txt",
            // while a request for "TXT" finds nothing, so a caller that wants to ignore case has
            // to lower its argument first.
            razuvez::String* own = textOf(toplevel, firstChildNamed(fileType, ns, "extension"))->toLowerCase();
            if (own->equals(extension))
                match = fileType;
        }
        return !match;
    });
    // The throw does not return, so callers may use the result without a null check.
    if (!match)
        toplevel->throwArgumentError(kErrInvalidParameter);
    return match;
}

// The child is sought in the namespace of the file type element itself. A file type that lacks the
// child gives the text textOf has for null, not an error; only an undeclared extension throws.
razuvez::String* fileTypeText(razuvez::VmObject* descriptor, razuvez::String* extension, const char* name,
                              razuvez::MethodEnv* env)
{
    XmlNode* fileType = fileTypeOf(descriptor, extension, env);
    return textOf(env->toplevel(), firstChildNamed(fileType, namespaceOf(fileType), name));
}

} // namespace

razuvez::String* NativeApplicationObject::defaultApplicationExtension(razuvez::String* extension,
                                                                     razuvez::MethodEnv* env)
{
    // This test comes before the one for a null extension, so in a worker, on an unsupporting
    // platform or without a descriptor even a null argument is accepted quietly and null is
    // returned.
    if (!supportsDefaultApplication(nullptr, env) || !m_descriptor)
        return nullptr;
    if (!extension)
        razuvez::aotThrowNullReference(env);
    razuvez::String* lowered = extension->toLowerCase();
    // Compared after lowering, so "VYR" is refused too, and before the lookup, so declaring the
    // extension in the descriptor does not help.
    if (lowered->equalsLatin1(kReservedExtension))
        env->toplevel()->throwArgumentError(kErrInvalidParameter);
    // Called for its ArgumentError alone; the element found is not needed.
    fileTypeOf(m_descriptor, lowered, env);
    return lowered;
}

razuvez::String* NativeApplicationObject::defaultApplication(NativeApplicationObject* self, razuvez::String* extension,
                                                             razuvez::MethodEnv* env)
{
    // The result is dropped: the call is made for the errors it throws on a bad extension. The
    // three operations below use it the same way.
    self->defaultApplicationExtension(extension, env);
    return nullptr;
}

bool NativeApplicationObject::isSetAsDefaultApplication(NativeApplicationObject* self, razuvez::String* extension,
                                                        razuvez::MethodEnv* env)
{
    self->defaultApplicationExtension(extension, env);
    return false;
}

razuvez::Atom NativeApplicationObject::setAsDefaultApplication(NativeApplicationObject* self,
                                                               razuvez::String* extension, razuvez::MethodEnv* env)
{
    self->defaultApplicationExtension(extension, env);
    return razuvez::undefinedAtom;
}

razuvez::Atom NativeApplicationObject::removeAsDefaultApplication(NativeApplicationObject* self,
                                                                  razuvez::String* extension, razuvez::MethodEnv* env)
{
    self->defaultApplicationExtension(extension, env);
    return razuvez::undefinedAtom;
}

razuvez::String* NativeApplicationObject::knownExtensionName(NativeApplicationObject* self, razuvez::String* extension,
                                                             razuvez::MethodEnv* env)
{
    // The argument is passed on as script gave it, without the lowering the default-application
    // operations do.
    return fileTypeText(self->m_descriptor, extension, "name", env);
}

razuvez::String* NativeApplicationObject::knownExtensionContentType(NativeApplicationObject* self,
                                                                    razuvez::String* extension,
                                                                    razuvez::MethodEnv* env)
{
    return fileTypeText(self->m_descriptor, extension, "contentType", env);
}

razuvez::ArrayObject* NativeApplicationObject::knownExtensionIcons(NativeApplicationObject* self,
                                                                   razuvez::String* extension, razuvez::MethodEnv* env)
{
    // An undeclared extension throws here, before an array is made.
    XmlNode* fileType = fileTypeOf(self->m_descriptor, extension, env);
    razuvez::String* ns = namespaceOf(fileType);
    XmlNode* icon = firstChildNamed(fileType, ns, "icon");
    razuvez::ArrayObject* icons = razuvez::ArrayClass::of(env->toplevel())->newArray(0);
    // Pushes one text for each size whether or not the image exists, so the array has four entries
    // and a missing image does not shift the later ones.
    for (const char* size : kIconSizes) {
        const razuvez::Atom image = textOf(env->toplevel(), firstChildNamed(icon, ns, size))->toAtom();
        icons->push(&image, 1);
    }
    return icons;
}

} // namespace coreplayer::api
