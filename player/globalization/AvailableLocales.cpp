/*
 * Keeps one process-wide list of locale records made from the platform's identifiers, and walks it
 * for a service. Filling and freeing take the same lock, and a fill leaves a list that has entries
 * alone. An enumerator fills the list when it is built; each step then opens the service's locales
 * for further entries until one resolves to its own name, which current() copies for the caller.
 */
#include "player/globalization/AvailableLocales.h"

#include <mutex>

#include "player/globalization/LocaleMatch.h"

namespace coreplayer::globalization {

namespace {

// The list grows by this many entries at a time.
constexpr size_t kGrowth = 50;
// Platform identifiers longer than this are not read.
constexpr size_t kIdentifierCapacity = 1024;

std::mutex g_listLock;
std::vector<LocaleRecordPtr> g_list;

} // namespace

void AvailableLocales::load()
{
    // The mutex is not recursive, so nothing called during the fill may come back to load() or
    // entries().
    const std::lock_guard<std::mutex> hold(g_listLock);
    if (!g_list.empty())
        return;
    for (const std::string& identifier : host::LocaleServices::current().availableLocaleIdentifiers()) {
        if (identifier.size() >= kIdentifierCapacity)
            continue;
        LocaleStatus status = kStatusNoError;
        LocaleRecordPtr record = LocaleRecord::create(identifier.c_str(), status);
        if (!record)
            continue;
        record->setPlatformLocale(host::PlatformLocale::create(identifier.c_str()));
        if (g_list.size() == g_list.capacity())
            g_list.reserve(g_list.capacity() + kGrowth);
        g_list.push_back(std::move(record));
    }
}

const std::vector<LocaleRecordPtr>& AvailableLocales::entries()
{
    load();
    return g_list;
}

void AvailableLocales::free()
{
    const std::lock_guard<std::mutex> hold(g_listLock);
    g_list.clear();
    g_list.shrink_to_fit();
}

AvailableLocaleEnumerator::AvailableLocaleEnumerator(const char* keyword) : m_keyword(keyword ? keyword : "")
{
    AvailableLocales::load();
}

bool AvailableLocaleEnumerator::next(LocaleStatus& status)
{
    status = kStatusNoError;
    m_current = nullptr;
    const std::vector<LocaleRecordPtr>& list = AvailableLocales::entries();
    // From -1 the increment makes entry 0 the first one tried; a hit leaves m_index on the entry
    // returned, so the next call resumes just after it.
    for (++m_index; m_index < int64_t(list.size()); ++m_index) {
        const LocaleRecord& entry = *list[size_t(m_index)];
        ServiceLocales locales;
        LocaleStatus openStatus = kStatusNoError;
        if (!locales.open(&entry, m_keyword.c_str(), openStatus))
            continue;
        if (locales.actual()->name() == entry.name()) {
            m_current = &entry;
            return true;
        }
    }
    status = kStatusIndexOutOfBoundsError;
    return false;
}

LocaleRecordPtr AvailableLocaleEnumerator::current(LocaleStatus& status) const
{
    status = kStatusNoError;
    if (!m_current) {
        status = kStatusIllegalArgumentError;
        return nullptr;
    }
    return m_current->copy(status);
}

} // namespace coreplayer::globalization
