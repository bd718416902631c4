#pragma once

// A native extension's descriptor (META-INF/QNE/extension.xml in the
// extension's folder): its platform entries in the order written. An entry
// is a "platform" element named by its "name" attribute; its deployment
// element, "applicationDeployment" or else "deviceDeployment", names the
// native library and the initializer and finalizer functions.

#include <optional>
#include <string>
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
    // None when the file cannot be read or is not an extension's descriptor.
    static std::optional<CTExtensionDescriptor> readFile(const std::string& path);

    const std::vector<CTExtensionPlatform>& platformInfoArray() const { return m_platforms; }

private:
    std::vector<CTExtensionPlatform> m_platforms;
};

} // namespace vyr
