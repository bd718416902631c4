#include "api/net/RequestErrors.h"

#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/SecurityRefusal.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {

namespace {

struct ErrorClassRow {
    int32_t id;
    uint32_t classId;
};

constexpr ErrorClassRow kErrorClasses[] = {
    {2000, PlayerToplevel::kSecurityErrorClass},
    {2004, razuvez::Toplevel::kArgumentErrorClass},
    {2006, razuvez::Toplevel::kRangeErrorClass},
    {2007, razuvez::Toplevel::kTypeErrorClass},
    {2008, razuvez::Toplevel::kArgumentErrorClass},
    {2026, razuvez::Toplevel::kIOErrorClass},
    {2034, razuvez::Toplevel::kArgumentErrorClass},
    {2037, razuvez::Toplevel::kErrorClass},
    {2042, razuvez::Toplevel::kIOErrorClass},
    {2051, PlayerToplevel::kSecurityErrorClass},
    {2096, razuvez::Toplevel::kArgumentErrorClass},
    {2137, PlayerToplevel::kSecurityErrorClass},
    {2145, razuvez::Toplevel::kArgumentErrorClass},
    {2146, PlayerToplevel::kSecurityErrorClass},
    {2157, PlayerToplevel::kSecurityErrorClass},
    {3205, PlayerToplevel::kSecurityErrorClass},
    {3769, PlayerToplevel::kSecurityErrorClass},
};

} // namespace

uint32_t RequestErrors::errorClassOf(int32_t id)
{
    for (const ErrorClassRow& row : kErrorClasses) {
        if (row.id == id)
            return row.classId;
    }
    return razuvez::Toplevel::kErrorClass;
}

RequestErrors::Refusal RequestErrors::bare(int32_t id)
{
    Refusal made;
    made.id = id;
    made.errorClass = errorClassOf(id);
    return made;
}

RequestErrors::Refusal RequestErrors::refusal(razuvez::MethodEnv* env, int32_t id, const std::vector<std::string>& texts)
{
    Refusal made = bare(id);
    for (size_t i = 0; i < texts.size() && i < size_t(kMostTexts); ++i)
        made.texts[i] = env->core()->newStringFromUtf8(texts[i].data(), int32_t(texts[i].size()));
    return made;
}

RequestErrors::Refusal RequestErrors::failure(razuvez::MethodEnv* env, const URLRequestState::Failure& failure)
{
    if (!failure)
        return {};
    if (failure.argument.empty())
        return bare(failure.id);
    return refusal(env, failure.id, {failure.argument});
}

RequestErrors::Refusal RequestErrors::securityRefusal(const SecurityRefusal& refused)
{
    Refusal made;
    made.id = refused.errorId;
    made.errorClass = PlayerToplevel::kSecurityErrorClass;
    for (int32_t i = 0; i < 3; ++i)
        made.texts[i] = refused.texts[i];
    return made;
}

void RequestErrors::raise(razuvez::MethodEnv* env, const Refusal& refusal)
{
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    toplevel->playerCore()->throwFormattedError(
        toplevel->builtinClass(refusal.errorClass), refusal.id,
        {refusal.texts[0], refusal.texts[1], refusal.texts[2], refusal.texts[3], refusal.texts[4]});
}

} // namespace coreplayer::api
