/*
 * Parses both XML files of a bundle folder once, at construction, and answers lookups from the
 * trees, so later changes on disk go unseen. A file without a tree makes its lookups come back
 * empty. The installed bundle is a shared atomic pointer that owns nothing.
 */
#include "platform/host/bundle/Bundle.h"

#include <atomic>

namespace host {

namespace {
std::atomic<const Bundle*> g_installed{nullptr};
}

Bundle::Bundle(std::string folder) : m_folder(std::move(folder))
{
    m_descriptor = readXmlFile(m_folder + "/META-INF/application.xml");
    m_settings = readXmlFile(m_folder + "/Info.plist");
}

std::optional<std::string> Bundle::descriptorSetting(const char* element, const char* child) const
{
    const XmlNode* parent = m_descriptor ? m_descriptor->child(element) : nullptr;
    const XmlNode* node = parent ? parent->child(child) : nullptr;
    if (!node)
        return std::nullopt;
    return node->text;
}

std::vector<std::string> Bundle::settingsList(const char* key) const
{
    std::vector<std::string> values;
    const XmlNode* dict = m_settings ? m_settings->child("dict") : nullptr;
    if (!dict)
        return values;
    const auto& entries = dict->children;
    // A value is the sibling right after its key. The bound keeps i + 1 in range, so a last key
    // without a value is passed over.
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        if (entries[i]->name != "key" || entries[i]->text != key)
            continue;
        const XmlNode& value = *entries[i + 1];
        if (value.name == "array") {
            for (const auto& item : value.children) {
                if (item->name == "string")
                    values.push_back(item->text);
            }
        }
        // The first matching key decides, even when its value is no array.
        break;
    }
    return values;
}

const Bundle* Bundle::current()
{
    return g_installed.load(std::memory_order_acquire);
}

void Bundle::install(const Bundle* bundle)
{
    g_installed.store(bundle, std::memory_order_release);
}

} // namespace host
