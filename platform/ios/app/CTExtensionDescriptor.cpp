#include "platform/ios/app/CTExtensionDescriptor.h"

#include "platform/host/bundle/XmlTree.h"

namespace vyr {

namespace {

std::string childText(const host::XmlNode& node, const char* name)
{
    const host::XmlNode* child = node.child(name);
    return child ? child->text : std::string();
}

CTExtensionPlatform readPlatform(const host::XmlNode& platform)
{
    CTExtensionPlatform entry;
    const std::string* name = platform.attribute("name");
    entry.platformName = name ? *name : std::string();
    const host::XmlNode* deployment = platform.child("applicationDeployment");
    entry.extIsAppDeployed = deployment != nullptr;
    if (!deployment)
        deployment = platform.child("deviceDeployment");
    if (!deployment)
        return entry;
    entry.nativeLibrary = childText(*deployment, "nativeLibrary");
    entry.initializerName = childText(*deployment, "initializer");
    if (const host::XmlNode* finalizer = deployment->child("finalizer"))
        entry.finalizerName = finalizer->text;
    return entry;
}

} // namespace

std::optional<CTExtensionDescriptor> CTExtensionDescriptor::readFile(const std::string& path)
{
    const std::unique_ptr<host::XmlNode> root = host::readXmlFile(path);
    if (!root || root->name != "extension")
        return std::nullopt;
    CTExtensionDescriptor descriptor;
    if (const host::XmlNode* platforms = root->child("platforms")) {
        for (const auto& node : platforms->children) {
            if (node->name == "platform")
                descriptor.m_platforms.push_back(readPlatform(*node));
        }
    }
    return descriptor;
}

} // namespace vyr
