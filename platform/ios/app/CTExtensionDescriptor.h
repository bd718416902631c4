#pragma once

// A native extension's descriptor (META-INF/QNE/extension.xml in the
// extension's folder), read with namespaces on and no external entities.
// Elements count by their local name wherever they sit; a "platforms"
// element starts the list of platform entries anew, each "platform" element
// is one entry named by its "name" attribute and joins the list when it
// ends. An element's text is the last piece the parser delivered of it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyr {

struct CTExtensionPlatform {
    std::string platformName;
    std::string nativeLibrary;
    std::string initializerName;
    std::optional<std::string> finalizerName;
    bool extIsAppDeployed = false;
};

class CTExtensionDescriptor {
public:
    // None when the file cannot be read or is not well-formed XML.
    static std::optional<CTExtensionDescriptor> readFile(const std::string& path);
    static std::optional<CTExtensionDescriptor> parse(std::string_view text);

    const std::string& namespaceURI() const { return m_namespaceUri; }
    const std::string& extensionId() const { return m_extensionId; }
    const std::string& versionNumber() const { return m_versionNumber; }
    const std::vector<CTExtensionPlatform>& platformInfoArray() const { return m_platforms; }

private:
    friend class CTExtensionDescriptorReader;

    std::string m_namespaceUri;
    std::string m_extensionId;
    std::string m_versionNumber;
    std::vector<CTExtensionPlatform> m_platforms;
};

} // namespace vyr
