/*
 * Lets a test create script objects and set, read and call them as a movie would, with edit texts
 * backed by RichEditField. Objects come from newObject as atoms, and set, read and invoke take
 * those atoms and work inside asMovie. For checks below the script level, object and engine reach
 * the native TextFieldObject and its field.
 */
#pragma once

// A movie's code making script TextFields and calling them: each answer
// comes back as its text, or its error's.

#include <initializer_list>
#include <string>

#include "api/ApiIndices.h"
#include "api/text/TextFieldObject.h"
#include "player/display/RichEdit.h"
#include "player/text/field/RichEditField.h"
#include "tests/api/ScriptProbeFixture.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {

class TextFieldScriptFixture : public ScriptProbeFixture {
protected:
    // The shell installs the field engine for edit texts; the tests do as it does.
    void SetUp() override
    {
        // The factory goes in before the base SetUp and comes out after the base TearDown, so it
        // is there for the whole life of the player.
        RichEdit::installFactory(RichEditField::createFor);
        ScriptProbeFixture::SetUp();
    }
    void TearDown() override
    {
        ScriptProbeFixture::TearDown();
        RichEdit::installFactory(nullptr);
    }

    razuvez::Atom newObject(uint32_t classId)
    {
        razuvez::Atom made = razuvez::undefinedAtom;
        asMovie([&] {
            // construct takes the class itself in argv[0] as its receiver; the count of 0 leaves
            // it out.
            razuvez::Atom argv[1] = {PlayerToplevel::from(toplevel)->apiClass(classId)->toAtom()};
            return made = razuvez::atomObject(argv[0])->construct(0, argv);
        });
        return hold(razuvez::atomObject(made))->toAtom();
    }
    razuvez::Atom newField(const char* text = "")
    {
        const razuvez::Atom field = newObject(classes::zephyl_text_TextField);
        set(field, "text", str(text));
        return field;
    }
    void set(razuvez::Atom object, const char* name, razuvez::Atom value)
    {
        // The answer of asMovie is dropped, so an assignment that raises an error passes unnoticed
        // here.
        asMovie([&] {
            toplevel->setPublicProperty(object, core->internCString(name), value);
            return razuvez::undefinedAtom;
        });
    }
    std::string read(razuvez::Atom object, const char* name)
    {
        return asMovie([&] { return get(object, name); });
    }
    std::string invoke(razuvez::Atom object, const char* name, std::initializer_list<razuvez::Atom> arguments)
    {
        return asMovie([&] { return call(object, name, arguments); });
    }
    razuvez::Atom i(int32_t value) { return razuvez::intAtom(value); }
    // The cast is unchecked: the atom must be a TextField's.
    TextFieldObject* object(razuvez::Atom field) { return static_cast<TextFieldObject*>(razuvez::atomObject(field)); }
    RichEditField& engine(razuvez::Atom field) { return *object(field)->field(); }
};

} // namespace coreplayer::api
