#pragma once

// Locale services whose available locales and current locale a test fixes,
// so that scores and resolutions do not depend on the platform's data; the
// list is read afresh for each test.

#include <atomic>
#include <string>
#include <vector>

#include "host/locale/LocaleServices.h"
#include "player/globalization/AvailableLocales.h"

namespace coreplayer::globalization {

class FixedLocaleServices : public host::LocaleServices {
public:
    FixedLocaleServices(std::vector<std::string> available, std::string current)
        : m_available(std::move(available)), m_current(std::move(current))
    {
        AvailableLocales::free();
        host::LocaleServices::install(this);
    }
    ~FixedLocaleServices() override
    {
        host::LocaleServices::install(nullptr);
        AvailableLocales::free();
    }

    std::vector<std::string> availableLocaleIdentifiers() const override
    {
        m_listings.fetch_add(1);
        return m_available;
    }
    std::string currentLocaleIdentifier() const override { return m_current; }

    int listings() const { return m_listings.load(); }

private:
    std::vector<std::string> m_available;
    std::string m_current;
    mutable std::atomic<int> m_listings{0};
};

} // namespace coreplayer::globalization
