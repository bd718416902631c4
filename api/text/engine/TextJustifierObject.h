/*
 * Gives scripts two kinds of text justifier and a tab stop as garbage-collected objects, with
 * settings kept in fields behind static natives. The justifiers share a base that holds the
 * locale, the line justification and the engine rules. Line layout calls engineJustifier on the
 * base, which reaches the settings of the actual kind through the virtual makeRules, so a setting
 * counts only if it was made before that call. Named choices are stored as int32_t and cross to
 * scripts as strings. A tab stop stands apart from this: it keeps its settings but has no engine
 * rules.
 */
#pragma once

// The native parts of the script justifiers and tab stops. A justifier
// makes the layout engine's rules for itself at the first line layout that
// asks and keeps them: later changes reach a text block only through a new
// copy, which the block takes when the justifier is assigned again.

#include <cstddef>
#include <cstdint>

#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
class Toplevel;
} // namespace razuvez

namespace fontengine {
struct JustifierRules;
struct LanguageRecord;
} // namespace fontengine

namespace coreplayer {
class FontEngineHost;
}

namespace coreplayer::api {

class TextJustifierObject : public razuvez::VmObject {
public:
    TextJustifierObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~TextJustifierObject() override;

    // Static, so a subclass hides this function rather than overriding it: the class named at the
    // call decides which kind of object is made.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    razuvez::String* locale() const { return m_locale; }
    int32_t lineJustification() const { return m_lineJustification; }
    // The engine's rules, made on first use through the font engine host;
    // an engine failure is raised. Null for a justifier of neither kind.
    fontengine::JustifierRules* engineJustifier(razuvez::Toplevel* toplevel);

    // ---- Natives -------------------------------------------------------------------

    static razuvez::String* getLocale(TextJustifierObject* self, razuvez::MethodEnv* env);
    static void setLocale(TextJustifierObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* getLineJustification(TextJustifierObject* self, razuvez::MethodEnv* env);
    static void setLineJustification(TextJustifierObject* self, razuvez::String* value, razuvez::MethodEnv* env);

protected:
    // The rules of the justifier's kind for its language, with its settings.
    virtual fontengine::JustifierRules* makeRules(const fontengine::LanguageRecord* language, int32_t* status,
                                                  FontEngineHost* host);

private:
    // A plain pointer to a garbage-collected string, so gcTrace has to report it; a new member of
    // this sort needs the same.
    razuvez::String* m_locale = nullptr;
    int32_t m_lineJustification = 0;
    // Starts null and stays so for a justifier that no line layout has asked about.
    fontengine::JustifierRules* m_rules = nullptr;
};

class SpaceJustifierObject final : public TextJustifierObject {
public:
    using TextJustifierObject::TextJustifierObject;
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // ---- Natives -------------------------------------------------------------------

    static bool getLetterSpacing(SpaceJustifierObject* self, razuvez::MethodEnv* env);
    static void setLetterSpacing(SpaceJustifierObject* self, bool value, razuvez::MethodEnv* env);
    // One body serves all three spacings. The field is a template argument, so each instantiation
    // is a separate plain function with the usual native signature, as in
    // getSpacing<&SpaceJustifierObject::m_minimumSpacing>.
    template <double SpaceJustifierObject::*Field>
    static double getSpacing(SpaceJustifierObject* self, razuvez::MethodEnv*)
    {
        return self->*Field;
    }
    static void setMinimumSpacing(SpaceJustifierObject* self, double value, razuvez::MethodEnv* env);
    static void setOptimumSpacing(SpaceJustifierObject* self, double value, razuvez::MethodEnv* env);
    static void setMaximumSpacing(SpaceJustifierObject* self, double value, razuvez::MethodEnv* env);
    static void cloneSpacing(SpaceJustifierObject* self, SpaceJustifierObject* source, razuvez::MethodEnv* env);

    bool m_letterSpacing = false;
    // The three defaults stand in rising order, 0.5, 1.0 and 1.5. The fields are public, so code
    // outside the class can name them as arguments to getSpacing, but a direct write passes by the
    // setters.
    double m_minimumSpacing = 0.5;
    double m_optimumSpacing = 1.0;
    double m_maximumSpacing = 1.5;

private:
    // Private, yet reached from the base by virtual dispatch. A failure is reported through status
    // rather than raised here; engineJustifier is the one that raises it.
    fontengine::JustifierRules* makeRules(const fontengine::LanguageRecord* language, int32_t* status,
                                          FontEngineHost* host) override;
};

class EastAsianJustifierObject final : public TextJustifierObject {
public:
    using TextJustifierObject::TextJustifierObject;
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    // ---- Natives -------------------------------------------------------------------

    static razuvez::String* getJustificationStyle(EastAsianJustifierObject* self, razuvez::MethodEnv* env);
    static void setJustificationStyle(EastAsianJustifierObject* self, razuvez::String* value,
                                      razuvez::MethodEnv* env);
    static bool getComposeTrailingIdeographicSpaces(EastAsianJustifierObject* self, razuvez::MethodEnv* env);
    static void setComposeTrailingIdeographicSpaces(EastAsianJustifierObject* self, bool value,
                                                    razuvez::MethodEnv* env);

    // Kept as a number, while the natives above take and return the style as a string.
    int32_t m_justificationStyle = 0;
    bool m_composeTrailingIdeographicSpaces = false;

private:
    fontengine::JustifierRules* makeRules(const fontengine::LanguageRecord* language, int32_t* status,
                                          FontEngineHost* host) override;
};

class TabStopObject final : public razuvez::VmObject {
public:
    TabStopObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~TabStopObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // ---- Natives -------------------------------------------------------------------

    static razuvez::String* getAlignment(TabStopObject* self, razuvez::MethodEnv* env);
    static void setAlignment(TabStopObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static double getPosition(TabStopObject* self, razuvez::MethodEnv* env);
    static void setPosition(TabStopObject* self, double value, razuvez::MethodEnv* env);
    static razuvez::String* getDecimalAlignmentToken(TabStopObject* self, razuvez::MethodEnv* env);
    static void setDecimalAlignmentToken(TabStopObject* self, razuvez::String* value, razuvez::MethodEnv* env);

    int32_t m_alignment = 0;
    double m_position = 0;

private:
    // Private, unlike the two values above, so outside code goes through the natives. It is a
    // garbage-collected string held by a plain pointer, which gcTrace has to report.
    razuvez::String* m_decimalAlignmentToken = nullptr;
};

} // namespace coreplayer::api
