/*
 * Reads the descriptor and the settings file once, at construction, and answers later lookups from
 * the parsed trees, while resource and image lookups ask the file system each time. A file that
 * could not be read leaves a null tree, which the lookups treat as a missing value. One bundle can
 * be installed process-wide; the pointer is not owned.
 */
#include "host/bundle/Bundle.h"

#include <sys/stat.h>

#include <atomic>
#include <filesystem>

namespace host {

namespace {
std::atomic<const Bundle*> g_installed{nullptr};
}

Bundle::Bundle(std::string folder) : m_folder(std::move(folder))
{
    m_descriptor = readXmlFile(descriptorPath());
    m_settings = readXmlFile(m_folder + "/Info.plist");
}

std::string Bundle::descriptorPath() const
{
    return m_folder + "/" + kDescriptorFile;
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
    const std::optional<InfoValue> value = infoValue(key);
    return value ? value->strings() : std::vector<std::string>();
}

std::optional<InfoValue> Bundle::infoValue(const char* key) const
{
    return propertyListValue(m_settings.get(), key);
}

// Walks the dict's children for a key element with the text and takes the element after it. The
// first of duplicate keys wins, and a key that ends the dict has no value.
std::optional<InfoValue> Bundle::propertyListValue(const XmlNode* plist, const char* key)
{
    const XmlNode* dict = plist ? plist->child("dict") : nullptr;
    if (!dict)
        return std::nullopt;
    const auto& entries = dict->children;
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        if (entries[i]->name == "key" && entries[i]->text == key)
            return InfoValue(*entries[i + 1]);
    }
    return std::nullopt;
}

std::string Bundle::executableName() const
{
    // A value that is missing, empty or not a string falls back to the name of the running
    // program, and to an empty string if that link cannot be read.
    const std::optional<InfoValue> named = infoValue("CFBundleExecutable");
    if (named && named->isString() && !named->text().empty())
        return named->text();
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.filename().string();
}

std::optional<std::string> Bundle::resourcePath(const std::string& name) const
{
    std::string path = m_folder + "/" + name;
    struct stat status;
    // stat follows links, so a link to a regular file counts; a folder does not.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return path;
}

std::optional<std::string> Bundle::imagePath(const std::string& name, double scale) const
{
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/icon" has no extension and becomes
    // "a.b/icon.png".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : ".png";
    // The scale is cut to a whole number, so 1.5 looks for no scaled file.
    const int32_t factor = int32_t(scale);
    const bool scaledAlready = stem.size() > 3 && stem[stem.size() - 3] == '@' && stem.back() == 'x';
    if (factor > 1 && !scaledAlready) {
        if (auto scaled = resourcePath(stem + "@" + std::to_string(factor) + "x" + extension))
            return scaled;
    }
    return resourcePath(stem + extension);
}

const Bundle* Bundle::current()
{
    return g_installed.load(std::memory_order_acquire);
}

void Bundle::install(const Bundle* bundle)
{
    // Release here pairs with acquire in current(), so a thread that sees the pointer also sees
    // the bundle fully built.
    g_installed.store(bundle, std::memory_order_release);
}

} // namespace host
