/*
 * Holds a path in one leading form and converts to the others when asked, keeping each result
 * until the path changes. Conversions run native to UTF-8 to UTF-16, with UTF-8 in the middle.
 * Every change copies its input first, then drops all forms and stores the new one, so pointers
 * handed out earlier end with the change. Joining and splitting build the whole new text and store
 * it through assignPrimary, which keeps the leading form.
 */
#include "player/core/util/ZephylFileString.h"

#include <cstring>
#include <string>

#include "host/codepage/CodePage.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/TextEncodings.h"
#include "player/core/util/ZephylString.h"
#include "vm/core/StringUtf8View.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

char* sharedEmpty()
{
    return ZephylString::sharedEmptyText();
}

// Null and "" both give the shared empty text, which costs no allocation and must never be freed
// or written.
char* copyOrShared(const char* text)
{
    return !text || !*text ? sharedEmpty() : duplicateCString(text);
}

// The shared empty text is recognized by its address, so it is let go without being freed.
void release(char*& text)
{
    if (text && text != sharedEmpty())
        TVgc::systemFree(text);
    text = nullptr;
}

} // namespace

ZephylFileString::ZephylFileString() : m_utf8(sharedEmpty()) {}

ZephylFileString::ZephylFileString(const char* utf8) : m_utf8(copyOrShared(utf8)) {}

ZephylFileString::ZephylFileString(razuvez::String* s) : m_utf8(sharedEmpty())
{
    assignVmString(s);
}

ZephylFileString::ZephylFileString(const ZephylFileString& other)
{
    assign(other);
}

ZephylFileString& ZephylFileString::operator=(const ZephylFileString& other)
{
    assign(other);
    return *this;
}

// Leaves no form at all: until the next assignment utf8(), native() and utf16() return null and
// isEmpty() is true. The choice of leading form is kept.
void ZephylFileString::clear()
{
    release(m_native);
    release(m_utf8);
    TVgc::systemFreeNonNull(m_utf16);
    m_utf16 = nullptr;
}

void ZephylFileString::dropForms()
{
    clear();
}

void ZephylFileString::assignUtf8(const char* text)
{
    // Copied before the old forms go, because text may point into one of them.
    char* copy = copyOrShared(text);
    dropForms();
    m_utf8 = copy;
    m_utf8IsPrimary = true;
}

void ZephylFileString::assignUtf16(const char16_t* units)
{
    char* converted = utf16ToUtf8(units, false);
    dropForms();
    // An empty conversion is swapped for the shared text, and its own buffer is freed below.
    m_utf8 = converted && *converted ? converted : sharedEmpty();
    if (converted && !*converted)
        TVgc::systemFree(converted);
    m_utf8IsPrimary = true;
}

void ZephylFileString::assignPrimary(const char* text)
{
    if (m_utf8IsPrimary) {
        assignUtf8(text);
        return;
    }
    char* copy = duplicateCString(text ? text : "");
    dropForms();
    m_native = copy;
    m_utf8IsPrimary = false;
}

void ZephylFileString::assignVmString(razuvez::String* s)
{
    razuvez::StringUtf8View view(s);
    assignUtf8(view.c_str());
}

void ZephylFileString::assign(const ZephylFileString& other)
{
    // Nothing to do for the path itself.
    if (&other == this)
        return;
    // All forms that exist are copied, caches included, so the copy need not convert again.
    char* native = other.m_native ? duplicateCString(other.m_native) : nullptr;
    char* utf8 = other.m_utf8 ? copyOrShared(other.m_utf8) : nullptr;
    char16_t* utf16 = nullptr;
    if (other.m_utf16) {
        // Length in units plus the terminator, in bytes: "ab" takes 6.
        const size_t bytes = (size_t(utf16Length(other.m_utf16)) + 1) * sizeof(char16_t);
        utf16 = static_cast<char16_t*>(TVgc::systemAlloc(bytes, 0));
        std::memcpy(utf16, other.m_utf16, bytes);
    }
    dropForms();
    m_native = native;
    m_utf8 = utf8;
    m_utf16 = utf16;
    m_utf8IsPrimary = other.m_utf8IsPrimary;
}

const char* ZephylFileString::utf8()
{
    // The native form is the only source for a missing UTF-8 form; with neither, the result is
    // null.
    if (!m_utf8 && m_native)
        m_utf8 = copyOrShared(host::codePageToUtf8(m_native, kEncodingSystem, false).c_str());
    return m_utf8;
}

const char* ZephylFileString::native()
{
    // The call to utf8() also makes sure that m_utf8 is filled for the conversion.
    if (!m_native && utf8())
        m_native = duplicateCString(host::utf8ToSystemCodePage(m_utf8).c_str());
    return m_native;
}

const char16_t* ZephylFileString::utf16()
{
    if (m_utf16)
        return m_utf16;
    const char* text = utf8();
    // A refusal is not cached, so the check runs again on the next call.
    if (!text || !isStrictUtf8(reinterpret_cast<const uint8_t*>(text), std::strlen(text)))
        return nullptr;
    m_utf16 = utf8ToUtf16(text);
    return m_utf16;
}

// Compares the UTF-8 forms, building them if needed, which is why other is not const. A cleared
// path equals nothing, not even another cleared one.
bool ZephylFileString::equals(ZephylFileString& other)
{
    const char* mine = utf8();
    const char* theirs = other.utf8();
    return mine && theirs && std::strcmp(mine, theirs) == 0;
}

bool ZephylFileString::isEmpty() const
{
    const char* text = primary();
    return !text || !*text;
}

void ZephylFileString::joined(const char* first, const char* second)
{
    // The text is put together before anything is stored, so a path can be appended to itself.
    std::string text = first ? first : "";
    text += second ? second : "";
    assignPrimary(text.c_str());
}

bool ZephylFileString::ensureTrailingChar(char c)
{
    // Zero is refused, and where char is signed so are bytes from 0x80 up, which are no whole
    // character in UTF-8.
    if (c <= 0)
        return false;
    const char* text = utf8();
    const size_t length = text ? std::strlen(text) : 0;
    if (length > 0 && text[length - 1] == c)
        return false;
    const char tail[2] = {c, 0};
    ZephylFileString suffix(tail);
    append(suffix);
    return true;
}

void ZephylFileString::append(ZephylFileString& other)
{
    // Both sides are taken in this path's leading form, so the two encodings are never mixed in
    // one text.
    if (m_utf8IsPrimary)
        joined(utf8(), other.utf8());
    else
        joined(native(), other.native());
}

void ZephylFileString::prepend(ZephylFileString& other)
{
    if (m_utf8IsPrimary)
        joined(other.utf8(), utf8());
    else
        joined(other.native(), native());
}

// "a" and "a/" with "b" both give "a/b"; an empty path gives "/b".
void ZephylFileString::appendComponent(const char* utf8Component)
{
    ensureTrailingChar('/');
    ZephylFileString component(utf8Component);
    append(component);
}

void ZephylFileString::appendComponentFrom(ZephylFileString& other)
{
    ensureTrailingChar('/');
    append(other);
}

bool ZephylFileString::splitLastComponent(ZephylFileString* out)
{
    // Done before the search, so without a '/' out holds the whole path even though the result is
    // false.
    if (out)
        out->assign(*this);
    std::string text = primary() ? primary() : "";
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos)
        return false;
    const bool utf8Primary = m_utf8IsPrimary;
    if (out) {
        out->m_utf8IsPrimary = utf8Primary;
        // "a/b/c" is cut at index 3: out gets "c" and this path keeps "a/b". With "a/" out becomes
        // empty, and "/a" leaves this path empty.
        out->assignPrimary(text.c_str() + slash + 1);
    }
    text.resize(slash);
    assignPrimary(text.c_str());
    return true;
}

} // namespace coreplayer
