/*
 * Gives AMF3 tests one-call encoding and decoding, and turns raised errors into values they can
 * compare. Each call pairs a new memory stream with a new session, so no references carry over
 * between calls. For expected failures, raisedValue() runs a body under a TryFrame and returns
 * what it raised, and errorOf() reduces that to a short text.
 */
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/bytes/MemoryStream.h"

namespace razuvez {

// Values written and read through sessions of a started core.
class Amf3Fixture : public BuiltinCoreFixture {
protected:
    std::vector<uint8_t> encode(Atom value)
    {
        MemoryStream stream(toplevel);
        Amf3Session session(toplevel);
        stream.writeAmf3Value(session, value);
        return stream.bytes();
    }

    Atom decode(std::vector<uint8_t> bytes)
    {
        MemoryStream stream(toplevel, std::move(bytes));
        Amf3Session session(toplevel);
        return stream.readAmf3Value(session);
    }

    // The value that reading the bytes raised, 0 when it returned.
    // The stream lives outside the jump: errors skip destructors.
    Atom decodeRaised(std::vector<uint8_t> bytes)
    {
        MemoryStream stream(toplevel, std::move(bytes));
        // The body's result is dropped; only a raised value or 0 comes back.
        return raisedValue([&] {
            Amf3Session session(toplevel);
            stream.readAmf3Value(session);
        });
    }

    template <typename Body>
    Atom raisedValue(Body body)
    {
        TryFrame frame;
        frame.enter(core);
        // setjmp returns 0 on the first pass, which runs the body; a raise jumps back here with a
        // nonzero result and falls through to the code below.
        if (setjmp(frame.jmpbuf()) == 0) {
            body();
            frame.leave();
            return 0;
        }
        // The record is fetched before the frame is resumed and left, and its value is returned
        // after both.
        ExceptionRecord* record = core->currentException();
        frame.resumeInCatch();
        frame.leave();
        return record->value();
    }

    // "#<digits>" of an error's text "...Error #2006: ...".
    static std::string errorNumber(const std::string& text)
    {
        const size_t start = text.find('#');
        if (start == std::string::npos)
            return text;
        size_t end = start + 1;
        // isdigit is undefined for negative values, hence the cast for characters above 127.
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        return text.substr(start, end - start);
    }

    // "<class id> #<error id>" of the error raised, "" when nothing was.
    std::string errorOf(Atom raised)
    {
        if (!raised)
            return "";
        // An error is also an instance of its base classes, so the order decides the answer. Error
        // itself has the lowest id and is tried last; tried first, it would match a RangeError
        // too.
        for (uint32_t classId = Toplevel::kEOFErrorClass; classId >= Toplevel::kErrorClass; --classId) {
            if (toplevel->instanceOf(raised, builtinClass(classId)->toAtom()) == trueAtom)
                return std::to_string(classId) + " " + errorNumber(textOf(raised));
        }
        return "not an error: " + textOf(raised);
    }

    VmObject* newObject()
    {
        return builtinClass(Toplevel::kObjectClassId)->constructObject();
    }

    void set(VmObject* object, const char* name, Atom value)
    {
        toplevel->setPublicProperty(object->toAtom(), core->internLatin1(name), value);
    }

    Atom get(Atom object, const char* name) { return toplevel->getPublicProperty(object, core->internLatin1(name)); }

    ArrayObject* newArray(std::vector<Atom> values)
    {
        return ArrayClass::of(toplevel)->newArrayFromValues(values.data(), uint32_t(values.size()));
    }

    Atom string(const char* text) { return core->internLatin1(text)->toAtom(); }
    std::string textOf(Atom value) { return text(core->convertToString(value)); }
};

} // namespace razuvez
