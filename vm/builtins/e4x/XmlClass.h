#pragma once

// The XML class object and the E4X settings, which belong to it, so that
// each toplevel has its own. Calling it converts a value to XML; `new`
// converts too, and copies XML values. Its instances are made by these
// operations, never by the generic instance factory.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class XmlClass final : public ClassClosure {
public:
    static constexpr uint8_t kIgnoreComments = 1;
    static constexpr uint8_t kIgnoreProcessingInstructions = 2;
    static constexpr uint8_t kIgnoreWhitespace = 4;
    static constexpr uint8_t kPrettyPrinting = 8;
    static constexpr int32_t kDefaultPrettyIndent = 2;
    // The declared constant `length` follows the settings; a class object
    // whose native part is larger than its base's holds its slots in that
    // part, so the binding's size covers it.
    static constexpr size_t kSlotAreaSize = sizeof(Atom);

    static ClassClosure* createClass(DispatchTable* classTable);
    // The toplevel's XML class object.
    static XmlClass* of(Toplevel* toplevel);

    // argv[0] is the receiver; no argument, null and undefined stand for
    // the empty text.
    Atom call(int32_t argc, Atom* argv) override;
    Atom construct(int32_t argc, Atom* argv) override;

    bool setting(uint8_t flag) const { return (m_flags & flag) != 0; }
    void setSetting(uint8_t flag, bool on);
    int32_t prettyIndent() const { return m_prettyIndent; }
    // Any int: a negative indent turns pretty printing off.
    void setPrettyIndent(int32_t indent) { m_prettyIndent = indent; }

private:
    explicit XmlClass(DispatchTable* classTable);

    uint8_t m_flags = kIgnoreComments | kIgnoreProcessingInstructions | kIgnoreWhitespace | kPrettyPrinting;
    int32_t m_prettyIndent = kDefaultPrettyIndent;
};

} // namespace razuvez
