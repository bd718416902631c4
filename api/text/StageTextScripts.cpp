// The script halves of the native text input control's option class and of
// the classes naming the texts its properties accept.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/StageTextInitOptionsObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::VmObject;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Options = StageTextInitOptionsObject;

// The option goes through its setter, as script's own assignment would.
Atom initOptionsInstanceInit(VmObject* self, bool multiline, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    frame.setProperty(frame.publicName("multiline"), self->toAtom(),
                      multiline ? razuvez::trueAtom : razuvez::falseAtom);
    return razuvez::undefinedAtom;
}

constexpr TypeConstant kAutoCapitalizes[] = {
    {"NONE", "none"}, {"WORD", "word"}, {"SENTENCE", "sentence"}, {"ALL", "all"}};
constexpr TypeConstant kReturnKeyLabels[] = {
    {"DEFAULT", "default"}, {"DONE", "done"}, {"GO", "go"}, {"NEXT", "next"}, {"SEARCH", "search"}};
constexpr TypeConstant kSoftKeyboardTypes[] = {{"DEFAULT", "default"}, {"PUNCTUATION", "punctuation"},
                                               {"URL", "url"},         {"NUMBER", "number"},
                                               {"CONTACT", "contact"}, {"EMAIL", "email"}};
constexpr TypeConstant kClearButtonModes[] = {
    {"NEVER", "never"}, {"WHILE_EDITING", "whileEditing"}, {"UNLESS_EDITING", "unlessEditing"}, {"ALWAYS", "always"}};

#define NAME_CLASS(Name, table)                                                                                     \
    compiled<&classesScriptInit<classes::zephyl_text_##Name>>(methods::Name##_as_init),                              \
        compiled<&constantsClassInit<table, std::size(table)>>(methods::zephyl_text_##Name##_cinit),                  \
        compiled<&superOnlyInstanceInit>(methods::zephyl_text_##Name##_iinit)

const ApiBindings kStageTextBindings{
    {
        native<&Options::getMultiline>(methods::zephyl_text_StageTextInitOptions_multiline_get),
        native<&Options::setMultiline>(methods::zephyl_text_StageTextInitOptions_multiline_set),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_text_StageTextInitOptions>>(methods::StageTextInitOptions_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_StageTextInitOptions_cinit),
        compiled<&initOptionsInstanceInit>(methods::zephyl_text_StageTextInitOptions_iinit),
        NAME_CLASS(AutoCapitalize, kAutoCapitalizes),
        NAME_CLASS(ReturnKeyLabel, kReturnKeyLabels),
        NAME_CLASS(SoftKeyboardType, kSoftKeyboardTypes),
        NAME_CLASS(StageTextClearButtonMode, kClearButtonModes),
    },
    {
        classBinding<&createClassWithInstances<&Options::createInstance>, razuvez::ClassClosure, Options>(
            classes::zephyl_text_StageTextInitOptions),
    }};

#undef NAME_CLASS

} // namespace

} // namespace coreplayer::api
