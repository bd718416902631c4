#pragma once

// The platform's locale services: the identifiers of the locales it serves,
// the user's current locale, and which calendars exist. The process has one
// current instance, over ICU; tests install their own to fix the answers.

#include <memory>
#include <string>
#include <vector>

namespace host {

// A locale object of the platform, made from an identifier ("de_DE",
// "ar-SA@calendar=islamic"); it keeps the platform's canonical form.
class PlatformLocale {
public:
    // Null when the platform cannot make a locale of the identifier.
    static std::unique_ptr<PlatformLocale> create(const char* identifier);
    std::unique_ptr<PlatformLocale> copy() const;

    const std::string& identifier() const { return m_identifier; }

private:
    explicit PlatformLocale(std::string identifier) : m_identifier(std::move(identifier)) {}

    std::string m_identifier;
};

class LocaleServices {
public:
    virtual ~LocaleServices() = default;

    // Every locale the platform serves, in the platform's order.
    virtual std::vector<std::string> availableLocaleIdentifiers() const;
    // The user's current locale.
    virtual std::string currentLocaleIdentifier() const;
    // True when the platform has a calendar of that identifier ("gregorian", "islamic-civil").
    virtual bool hasCalendar(const std::string& identifier) const;

    static const LocaleServices& current();
    // Services that outlive their use; null brings the platform's own back.
    static void install(const LocaleServices* services);
};

} // namespace host
