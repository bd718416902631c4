/*
 * Moves text and locale names between the script VM and the locale layer. Script strings are
 * copied out into standard strings, the layer works on those, and results come back as new VM
 * strings or string vectors. The locale listing runs in two stages: names are first gathered into
 * a plain vector with an error number as the outcome, and only then is a script vector built or an
 * error thrown.
 */
#include "api/globalization/GlobalizationSupport.h"

#include "api/library/ApiScriptSupport.h"
#include "player/globalization/AvailableLocales.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/StringClass.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrIllegalMethodBody = 1067;
constexpr int32_t kErrOutOfMemory = 1000;
// The buffer each listed name is read into.
constexpr size_t kListedNameCapacity = 32;

// Control does not come back from here, so callers need no return path. A null name sends the
// error out without a message argument.
[[noreturn]] void throwIllegalOperation(razuvez::MethodEnv* env, int32_t id, const char* name)
{
    env->core()->throwErrorWithClass(env->toplevel()->builtinClass(razuvez::Toplevel::kIllegalOperationErrorClass), id,
                                     name ? env->core()->internCString(name) : nullptr, nullptr);
}

} // namespace

razuvez::String* GlobalizationObject::statusText(razuvez::MethodEnv* env) const
{
    return env->core()->internCString(globalization::statusName(m_status));
}

// The explicit length keeps embedded zero characters in the copy, but callers that pass on c_str()
// hand over only the part before the first one.
std::string utf8Of(razuvez::String* text)
{
    const razuvez::StringUtf8View view(text);
    return std::string(view.c_str(), size_t(view.length()));
}

std::u16string utf16Of(razuvez::String* text)
{
    const razuvez::StringUtf16View view(text);
    return std::u16string(view.c_str(), size_t(view.length()));
}

razuvez::String* scriptString(razuvez::MethodEnv* env, std::string_view utf8)
{
    return env->core()->newStringFromUtf8(utf8.data(), int32_t(utf8.size()));
}

razuvez::String* scriptString(razuvez::MethodEnv* env, std::u16string_view utf16)
{
    return env->core()->newStringFromUtf16(utf16.data(), int32_t(utf16.size()));
}

// Compares pointers, not characters: an equal text held in a different string object gives false.
bool isConstant(razuvez::String* text, const char* constant, razuvez::MethodEnv* env)
{
    return text == env->core()->internCString(constant);
}

// The status is local and dropped, so the caller learns the outcome from the record alone.
globalization::LocaleRecordPtr requestedLocale(razuvez::String* name)
{
    globalization::LocaleStatus status = globalization::kStatusNoError;
    return globalization::LocaleRecord::create(utf8Of(name).c_str(), status);
}

razuvez::String* serviceLocaleName(const globalization::ServiceLocales& locales, int32_t which,
                                   razuvez::MethodEnv* env)
{
    globalization::LocaleStatus status = globalization::kStatusNoError;
    const globalization::LocaleRecordPtr record = locales.copyOf(which, status);
    return record ? scriptString(env, record->name()) : nullptr;
}

namespace {

// The listed names, or the error the listing ends with (0 for none).
int32_t listAvailableLocales(const char* keyword, std::vector<std::string>& names)
{
    globalization::AvailableLocaleEnumerator enumerator(keyword);
    globalization::LocaleStatus status = globalization::kStatusNoError;
    // Names gathered before a failure stay in the vector, so the caller must test the returned
    // error before using them.
    while (enumerator.next(status)) {
        const globalization::LocaleRecordPtr entry = enumerator.current(status);
        if (!entry)
            return kErrIllegalMethodBody;
        // The capacity counts a terminator: a name of 31 bytes passes, while one of 32 ends the
        // listing with error 1000.
        if (entry->name().size() >= kListedNameCapacity)
            return kErrOutOfMemory;
        names.emplace_back(entry->name());
    }
    return 0;
}

} // namespace

template <typename Text>
razuvez::VectorBaseObject* stringVectorOf(const std::vector<Text>& names, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    auto* stringClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::StringClass::kClassId));
    // The vector is created at its full length, so the loop fills existing slots, and an empty
    // list gives a vector of length 0.
    razuvez::VectorBaseObject* vector =
        razuvez::VectorClass::of(toplevel)->newVector(stringClass, uint32_t(names.size()));
    // The view's character type picks the UTF-8 or UTF-16 overload of scriptString, which lets one
    // template serve both.
    for (uint32_t i = 0; i < names.size(); ++i)
        vector->setByIndex(i, scriptString(env, std::basic_string_view<typename Text::value_type>(names[i]))->toAtom());
    return vector;
}

razuvez::VectorBaseObject* newStringVector(const std::vector<std::string>& names, razuvez::MethodEnv* env)
{
    return stringVectorOf(names, env);
}

razuvez::VectorBaseObject* newStringVector(const std::vector<std::u16string>& names, razuvez::MethodEnv* env)
{
    return stringVectorOf(names, env);
}

razuvez::VectorBaseObject* availableLocaleNames(const char* keyword, const char* listingName,
                                                razuvez::MethodEnv* env)
{
    // Both results are declared outside the block because they must outlive the names, whose
    // destructor runs at the closing brace.
    razuvez::VectorBaseObject* listed = nullptr;
    int32_t error = 0;
    {
        // Errors travel by long jump: nothing owning memory may be alive when one is thrown.
        std::vector<std::string> names;
        error = listAvailableLocales(keyword, names);
        if (!error)
            listed = newStringVector(names, env);
    }
    // Error 1067 carries the listing name, while 1000 goes out with null.
    if (error)
        throwIllegalOperation(env, error, error == kErrIllegalMethodBody ? listingName : nullptr);
    return listed;
}

void requireConstructed(const void* layerObject, razuvez::MethodEnv* env)
{
    requireArgument(layerObject, "Constructor Failed", env);
}

} // namespace coreplayer::api
