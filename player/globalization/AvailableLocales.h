#pragma once

// The locales the platform serves, read once for the life of the process by
// whichever service needs them first, and the listing of those that resolve
// back to themselves for a service.

#include <cstdint>
#include <string>
#include <vector>

#include "player/globalization/LocaleRecord.h"

namespace coreplayer::globalization {

class AvailableLocales {
public:
    // Fills the list from the platform when it is empty (an empty platform
    // answer leaves it empty, to be tried again). Safe from several script
    // threads at once: one fills, the others wait for it.
    static void load();
    // The loaded list; filled first when empty.
    static const std::vector<LocaleRecordPtr>& entries();
    // Frees every record; the next use reads the platform again.
    static void free();
};

// One listing of the available locales for a service's keyword.
class AvailableLocaleEnumerator {
public:
    explicit AvailableLocaleEnumerator(const char* keyword);

    // On to the next entry that resolves to itself; false with status 10 at the end.
    bool next(LocaleStatus& status);
    // A copy of the current entry; status 6 when there is none.
    LocaleRecordPtr current(LocaleStatus& status) const;

private:
    int64_t m_index = -1;
    const LocaleRecord* m_current = nullptr;
    std::string m_keyword;
};

} // namespace coreplayer::globalization
