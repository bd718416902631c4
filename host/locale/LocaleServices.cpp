/*
 * Answers locale questions from ICU and lets another instance take the place of the process's own
 * through one atomic pointer, which is read on each call to current(). A locale object comes from
 * create or from copying an existing one, so its identifier has already passed ICU's
 * canonicalisation.
 */
#include "host/locale/LocaleServices.h"

#include <atomic>
#include <unicode/ucal.h>
#include <unicode/uenum.h>
#include <unicode/uloc.h>

namespace host {

namespace {

const LocaleServices& platformServices()
{
    static const LocaleServices services;
    return services;
}

std::atomic<const LocaleServices*> g_installed{nullptr};

} // namespace

std::unique_ptr<PlatformLocale> PlatformLocale::create(const char* identifier)
{
    if (!identifier)
        return nullptr;
    char canonical[ULOC_FULLNAME_CAPACITY];
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = uloc_canonicalize(identifier, canonical, sizeof canonical, &error);
    // ICU only warns when the result fills the buffer and leaves no room for the terminator; that
    // case is refused like an error, and so is an empty result.
    if (U_FAILURE(error) || error == U_STRING_NOT_TERMINATED_WARNING || length <= 0)
        return nullptr;
    return std::unique_ptr<PlatformLocale>(new PlatformLocale(std::string(canonical, size_t(length))));
}

std::unique_ptr<PlatformLocale> PlatformLocale::copy() const
{
    return std::unique_ptr<PlatformLocale>(new PlatformLocale(m_identifier));
}

std::vector<std::string> LocaleServices::availableLocaleIdentifiers() const
{
    std::vector<std::string> identifiers;
    const int32_t count = uloc_countAvailable();
    identifiers.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        identifiers.emplace_back(uloc_getAvailable(i));
    return identifiers;
}

std::string LocaleServices::currentLocaleIdentifier() const { return uloc_getDefault(); }

bool LocaleServices::hasCalendar(const std::string& identifier) const
{
    UErrorCode error = U_ZERO_ERROR;
    // Passing false asks for all calendars, not only those in common use; the match below is
    // exact, case included.
    UEnumeration* calendars = ucal_getKeywordValuesForLocale("calendar", "root", false, &error);
    if (U_FAILURE(error))
        return false;
    bool found = false;
    int32_t length = 0;
    while (const char* name = uenum_next(calendars, &length, &error)) {
        if (U_FAILURE(error))
            break;
        if (identifier == name) {
            found = true;
            break;
        }
    }
    // Both breaks lead here, since the enumeration is the caller's to close.
    uenum_close(calendars);
    return found;
}

const LocaleServices& LocaleServices::current()
{
    const LocaleServices* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : platformServices();
}

void LocaleServices::install(const LocaleServices* services) { g_installed.store(services, std::memory_order_release); }

} // namespace host
