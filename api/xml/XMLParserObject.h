#pragma once

// The native part of an XMLParser: at most one tokenizer over a source
// text, which startParse replaces and getNext reads token by token.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
class XmlTextParser;
} // namespace razuvez

namespace coreplayer::api {

class XMLTagObject;

class XMLParserObject final : public razuvez::VmObject {
public:
    XMLParserObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~XMLParserObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // TypeError 2007 naming "source" for a null source.
    static void startParse(XMLParserObject* self, razuvez::String* source, bool ignoreWhite, razuvez::MethodEnv* env);
    // The tokenizer's status; only a token read (0) is written to the tag.
    // TypeError 2007 naming "tag" for a null tag, "parser" before startParse.
    static int32_t getNext(XMLParserObject* self, XMLTagObject* tag, razuvez::MethodEnv* env);

private:
    // The tokenizer reads this text, which the parser keeps alive.
    razuvez::String* m_source = nullptr;
    std::unique_ptr<razuvez::XmlTextParser> m_tokenizer;
};

} // namespace coreplayer::api
