/*
 * Backs a script locale object with a locale record made once at construction and read by the
 * accessors afterwards. The name parts share one routine that copies the part through a fixed
 * buffer and records how the lookup went in the object's status. Script code reads that status
 * through a separate call, so it describes the latest operation that wrote it. Choosing preferred
 * locales is separate: it works on the passed lists alone and touches no instance.
 */
#include "api/globalization/LocaleIDObject.h"

#include <cstring>

#include "api/library/ApiScriptSupport.h"
#include "player/globalization/LocaleTools.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

namespace {

using globalization::LocaleRecord;
using globalization::LocaleStatus;

// The buffer each part is read into.
constexpr size_t kPartCapacity = 256;

// Null and undefined elements become empty strings instead of being skipped, so the result has the
// same length and order as the script vector.
std::vector<std::string> namesOf(razuvez::ObjectVectorObject* vector)
{
    std::vector<std::string> names;
    const uint32_t length = vector->getLength();
    for (uint32_t i = 0; i < length; ++i) {
        const razuvez::Atom element = vector->getByIndex(i);
        names.push_back(razuvez::isNullOrUndefined(element) ? std::string()
                                                            : utf8Of(razuvez::atomString(element)));
    }
    return names;
}

} // namespace

// The name is checked before it is converted. Creation writes straight into the object's status,
// and the record is stored before the check that throws when it is null. The temporary UTF-8 text
// is already destroyed by then, as it lives only to the end of the creating statement.
void LocaleIDObject::construct(LocaleIDObject* self, razuvez::String* name, razuvez::MethodEnv* env)
{
    requireArgument(name, "name", env);
    self->m_record = LocaleRecord::create(utf8Of(name).c_str(), self->status());
    requireConstructed(self->m_record.get(), env);
}

razuvez::String* LocaleIDObject::component(int32_t kind, razuvez::MethodEnv* env)
{
    char buffer[kPartCapacity];
    LocaleStatus& status = this->status();
    // Reset first because the plain component branch does not write the status, and an older
    // result would otherwise show through.
    status = globalization::kStatusNoError;
    std::string_view part;
    // Script and region are the two parts whose lookup can report through the status; language,
    // variant and the whole name take the last branch.
    if (kind == LocaleRecord::kScript)
        part = m_record->scriptWithFallback(status);
    else if (kind == LocaleRecord::kRegion)
        part = m_record->regionWithFallback(status);
    else
        part = m_record->component(kind);
    // The copy gets its own status so that a successful copy leaves whatever the script or region
    // lookup reported. Only a failed copy replaces it, and the result is then an empty string, not
    // null.
    LocaleStatus copyStatus = globalization::kStatusNoError;
    if (!globalization::copyOut(part, buffer, sizeof buffer, copyStatus)) {
        status = copyStatus;
        return scriptString(env, std::string_view());
    }
    // The length is taken from the terminator in the buffer, so this relies on copyOut having
    // written one.
    return scriptString(env, std::string_view(buffer));
}

razuvez::String* LocaleIDObject::getLanguage(LocaleIDObject* self, razuvez::MethodEnv* env)
{
    return self->component(LocaleRecord::kLanguage, env);
}

razuvez::String* LocaleIDObject::getRegion(LocaleIDObject* self, razuvez::MethodEnv* env)
{
    return self->component(LocaleRecord::kRegion, env);
}

razuvez::String* LocaleIDObject::getScript(LocaleIDObject* self, razuvez::MethodEnv* env)
{
    return self->component(LocaleRecord::kScript, env);
}

razuvez::String* LocaleIDObject::getVariant(LocaleIDObject* self, razuvez::MethodEnv* env)
{
    return self->component(LocaleRecord::kVariant, env);
}

razuvez::String* LocaleIDObject::name(LocaleIDObject* self, razuvez::MethodEnv* env)
{
    return self->component(LocaleRecord::kWholeName, env);
}

razuvez::Atom LocaleIDObject::getKeysAndValues(LocaleIDObject* self, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    // Slot 0 holds the receiver and is not counted, hence an argument count of 0 with an array of
    // one.
    razuvez::Atom argv[1] = {objectClass->toAtom()};
    razuvez::VmObject* keysAndValues = razuvez::atomObject(objectClass->construct(0, argv));
    LocaleStatus& status = self->status();
    status = globalization::kStatusNoError;
    const size_t count = self->m_record->keywordCount();
    for (size_t i = 0; i < count; ++i) {
        char key[kPartCapacity];
        char value[kPartCapacity];
        // A key that cannot be read ends the loop, and the object returned holds the pairs set so
        // far. With three keywords and a failure at index 1, only the first is present.
        if (!self->m_record->keywordAt(i, key, sizeof key, status))
            break;
        // A value that cannot be read does not stop the loop: its key is still set, with an empty
        // string.
        if (!self->m_record->keywordValue(key, value, sizeof value, status))
            value[0] = '\0';
        // Interned from a copy: the key's buffer does not outlive the call.
        toplevel->setPublicProperty(keysAndValues->toAtom(), env->core()->internUtf8(key, int32_t(std::strlen(key))),
                                    scriptString(env, std::string_view(value))->toAtom());
    }
    return keysAndValues->toAtom();
}

bool LocaleIDObject::isRightToLeft(LocaleIDObject* self, razuvez::MethodEnv*)
{
    return globalization::scriptDirection(self->m_record.get(), self->status()) == globalization::kRightToLeft;
}

// Reads the status without resetting it, so repeated calls give the same answer until another
// operation writes it.
razuvez::String* LocaleIDObject::lastOperationStatus(LocaleIDObject* self, razuvez::MethodEnv* env)
{
    return self->statusText(env);
}

razuvez::VectorBaseObject* LocaleIDObject::determinePreferredLocales(razuvez::ClassClosure*,
                                                                     razuvez::ObjectVectorObject* want,
                                                                     razuvez::ObjectVectorObject* have,
                                                                     razuvez::String* keyword, razuvez::MethodEnv* env)
{
    // All three checks come before any list is converted, so a null argument is reported while no
    // standard strings or vectors exist yet. The first null in the order want, have, keyword is
    // the one named.
    requireArgument(want, "want", env);
    requireArgument(have, "have", env);
    requireArgument(keyword, "keyword", env);
    const std::vector<std::string> ordered =
        globalization::determinePreferredLocales(namesOf(want), namesOf(have), utf8Of(keyword).c_str());
    return newStringVector(ordered, env);
}

} // namespace coreplayer::api
