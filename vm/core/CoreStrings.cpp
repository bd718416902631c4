#include "vm/core/CoreStrings.h"

#include "vm/core/String.h"
#include "vm/core/StringInternTable.h"

namespace razuvez {

namespace {

constexpr const char* kTexts[CoreStrings::kCount] = {
    "constructor",
    "undefined",
    "null",
    "true",
    "false",
    "toString",
    "toLocaleString",
    "valueOf",
    "value",
    "length",
    "object",
    "boolean",
    "void",
    "number",
    "string",
    "xml",
    "function",
    "global",
    "callee",
    "uri",
    "prefix",
    "NeedsDxns",
    "Version",
    "<anonymous>",
    "littleEndian",
    "bigEndian",
    "parent",
    "attribute",
    "comment",
    "processing-instruction",
    "element",
    "text",
    "attributeAdded",
    "attributeRemoved",
    "attributeChanged",
    "nodeAdded",
    "nodeRemoved",
    "nodeChanged",
    "namespaceAdded",
    "namespaceRemoved",
    "namespaceSet",
    "nameSet",
    "textSet",
    "localName",
    "index",
    "input",
    "emptyCtor",
    "Math",
    "Number",
    "*",
    ":",
    "_",
    "http://www.w3.org/XML/1998/namespace",
    "0",
    "Class$",
    "Vector.<Number>",
    "Vector.<int>",
    "Vector.<uint>",
    "Vector.<*>",
    "ExecPolicy",
    "OSR",
    "none",
    "new",
    "canstart",
    "starting",
    "running",
    "finishing",
    "terminated",
    "failed",
    "aborted",
    "exception",
};

// Program constants: static strings over the literals.
String* internConstant(TVgc::GC* gc, StringInternTable& table, const char* text)
{
    return table.intern(String::createLatin1(gc, text, -1, String::kWidthAny, true));
}

// Kept apart from the table, so that a script's string of the same text is
// never taken for it by pointer.
String* countedUninterned(TVgc::GC* gc, const char* text)
{
    String* s = String::createLatin1(gc, text, -1, String::kWidthAny, true);
    s->incrementRef();
    return s;
}

} // namespace

// The order of interning follows the core's start-up: the names before the
// worker states, the one-character strings between them, the empty string last.
CoreStrings::CoreStrings(TVgc::GC* gc, StringInternTable& table)
{
    for (int32_t name = 0; name < kWorkerNone; ++name)
        m_names[name] = name == kAnonymous ? countedUninterned(gc, kTexts[name]) : internConstant(gc, table, kTexts[name]);
    for (char16_t unit = 0; unit < kOneCharLimit; ++unit) {
        const char byte = char(unit);
        m_oneChar[unit] = table.internLatin1(&byte, 1);
    }
    for (int32_t name = kWorkerNone; name < kCount; ++name)
        m_names[name] = internConstant(gc, table, kTexts[name]);
    m_empty = internConstant(gc, table, "");
}

CoreStrings::~CoreStrings() { m_names[kAnonymous]->decrementRef(); }

} // namespace razuvez
