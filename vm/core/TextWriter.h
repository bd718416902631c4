#pragma once

// The VM's one way to produce text: verbose traces, warnings, error messages
// and the strings built from values.

#include <cstddef>
#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class MethodInfo;
class Multiname;
class Namespace;
class NamespaceSet;
class String;
class StringOutputBuffer;
class TextSink;
class Traits;
class VmObject;

class TextWriter {
public:
    // Drops all output until a redirect is installed.
    TextWriter() = default;
    explicit TextWriter(StringOutputBuffer* stream) : m_stream(stream) {}
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    // All later output goes to the sink; the stream is dropped.
    void setRedirect(TextSink* sink);
    TextSink* redirect() const { return m_redirect; }
    StringOutputBuffer* stream() const { return m_stream; }

    TextWriter& writeString(const char* text);
    TextWriter& writeChars(const char* text, size_t length);
    // NUL is never written.
    TextWriter& writeChar(char c);
    TextWriter& writeCodePoint(uint32_t codePoint);
    // Each unit as a code point of its own: surrogates are not paired.
    TextWriter& writeUtf16(const char16_t* units, size_t count);

    TextWriter& writeInt(int32_t value);
    TextWriter& writeUint(uint32_t value);
    TextWriter& writeInt64(int64_t value);
    TextWriter& writeUint64(uint64_t value);
    // Without leading zeros, in small letters.
    TextWriter& writeHex(uint64_t value);
    // Fixed widths of 16, 2 and 4 digits, in capitals.
    TextWriter& writeHexWord64(uint64_t value);
    TextWriter& writeHexByte(uint8_t value);
    TextWriter& writeHexShort(uint16_t value);
    // The shortest form that reads back as the same double.
    TextWriter& writeDouble(double value);

    // The characters as UTF-8, or "(null)".
    TextWriter& writeStringOrNull(const String* s);

    // ---- Values (TextWriterValues.cpp) -----------------------------------------

    // By kind: any null "null", objects by their debugFormat, strings between
    // double quotes, namespaces by their URI, then "undefined", "true",
    // "false" and numbers in decimal.
    TextWriter& writeValue(Atom value);
    // The debugFormat, or "null".
    TextWriter& writeObject(const VmObject* object);
    // The printed name, or "*".
    TextWriter& writeTraitsName(const Traits* traits);
    // The qualified name and "()" ("?()" without one), or "null".
    TextWriter& writeMethod(MethodInfo* method);

    // ---- Names (defined with the naming layer, in TextWriterNames.cpp) ----------

    // The URI, or "null".
    TextWriter& writeNamespace(const Namespace* ns);
    // "{", the members separated by "," ("public" or the URI), "}"; or "null".
    TextWriter& writeNamespaceSet(const NamespaceSet* set);
    // The full form.
    TextWriter& writeMultiname(const Multiname& name);

    // The template with "%1", "%2" and "%3" replaced by the strings (nothing
    // for a null one); any other character after '%' is dropped with it.
    TextWriter& formatMessage(const char* format, const String* first, const String* second, const String* third);

private:
    TextWriter& writeDecimal(int64_t value, bool isUnsigned);
    TextWriter& writeFixedHex(uint64_t value, int digits);
    TextWriter& writeLatin1(const uint8_t* chars, size_t count);

    TextSink* m_redirect = nullptr;
    StringOutputBuffer* m_stream = nullptr;
};

} // namespace razuvez
