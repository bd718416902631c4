/*
 * Gives script a markup text one token at a time. startParse must come first: it stores the source
 * and builds a tokenizer over it, and a later call replaces both. Each getNext pulls one token,
 * gathers its attributes into a script object and hands the result to the XMLTagObject passed in.
 */
#include "api/xml/XMLParserObject.h"

#include "api/library/ApiScriptSupport.h"
#include "api/xml/XMLTagObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/e4x/XmlTextParser.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

XMLParserObject::XMLParserObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate)
{
}

XMLParserObject::~XMLParserObject() { TVgc::GC::clearRCSlot(&m_source); }

razuvez::VmObject* XMLParserObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    // The extra size is what the traits count beyond their native part, so that room is allocated
    // together with the C++ object.
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        XMLParserObject(table, classObject->prototype());
}

bool XMLParserObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    // The tokenizer is held by a unique_ptr and is not traced here, so this mark is what reports
    // the text it reads to the collector.
    gc->markReference(m_source);
    return false;
}

void XMLParserObject::startParse(XMLParserObject* self, razuvez::String* source, bool ignoreWhite,
                                 razuvez::MethodEnv* env)
{
    requireArgument(source, "source", env);
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_source, source);
    // NUL characters are text like any other here: the tokenizer keeps the
    // whole source, the very string this parser holds.
    self->m_tokenizer = std::make_unique<razuvez::XmlTextParser>(env->core(), source, true);
    self->m_tokenizer->setOptions(ignoreWhite);
}

int32_t XMLParserObject::getNext(XMLParserObject* self, XMLTagObject* tag, razuvez::MethodEnv* env)
{
    requireArgument(tag, "tag", env);
    // Checked second, so when both are missing the error names the tag.
    requireArgument(self->m_tokenizer.get(), "parser", env);
    razuvez::XmlTextParser::Token token(self->gc());
    const int32_t status = self->m_tokenizer->parseXmlText(token);
    if (status != razuvez::XmlTextParser::kTokenRead)
        return status;
    // Stays null for a token without attributes; script then sees null and not an empty object.
    razuvez::Atom attrs = razuvez::nullObjectAtom;
    uint32_t cursor = 0;
    razuvez::String* name = nullptr;
    razuvez::String* value = nullptr;
    razuvez::Toplevel* toplevel = env->toplevel();
    while (razuvez::XmlTextParser::nextAttribute(token, cursor, name, value)) {
        // The object is made on the first attribute only: for x="1" y="2" the first pass
        // constructs it and the second adds y to it.
        if (attrs == razuvez::nullObjectAtom) {
            razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
            razuvez::Atom argv[1] = {objectClass->toAtom()};
            attrs = objectClass->construct(0, argv);
        }
        toplevel->setPublicProperty(attrs, name, value ? value->toAtom() : razuvez::nullObjectAtom);
    }
    // Written last, so an error raised while the attributes are built leaves the tag with its
    // earlier values.
    tag->write(uint32_t(token.kind), token.selfClosing, token.text, attrs);
    return status;
}

} // namespace coreplayer::api
