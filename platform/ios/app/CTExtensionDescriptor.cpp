#include "platform/ios/app/CTExtensionDescriptor.h"

#include <expat.h>

#include <fstream>
#include <limits>
#include <sstream>

namespace vyr {

namespace {

// Expat joins a namespace's URI and the local name with this character.
constexpr char kNamespaceSeparator = '\x01';

struct ElementName {
    std::string_view uri;
    std::string_view local;
};

ElementName splitName(const XML_Char* name)
{
    const std::string_view whole(name);
    const size_t cut = whole.find(kNamespaceSeparator);
    if (cut == std::string_view::npos)
        return {{}, whole};
    const std::string_view rest = whole.substr(cut + 1);
    // With prefixes reported, the prefix follows the local name.
    return {whole.substr(0, cut), rest.substr(0, rest.find(kNamespaceSeparator))};
}

} // namespace

// The parser's delegate: the element table, applied as elements open,
// close and deliver text.
class CTExtensionDescriptorReader {
public:
    explicit CTExtensionDescriptorReader(CTExtensionDescriptor& descriptor) : m_descriptor(descriptor) {}

    static void onStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<CTExtensionDescriptorReader*>(data)->start(splitName(name), attributes);
    }
    static void onEnd(void* data, const XML_Char* name)
    {
        static_cast<CTExtensionDescriptorReader*>(data)->end(splitName(name));
    }
    static void onText(void* data, const XML_Char* text, int length)
    {
        static_cast<CTExtensionDescriptorReader*>(data)->text(std::string(text, size_t(length)));
    }

private:
    void start(const ElementName& name, const XML_Char** attributes)
    {
        m_currentElement = name.local;
        if (name.local == "extension") {
            m_descriptor.m_namespaceUri = name.uri;
        } else if (name.local == "platforms") {
            m_descriptor.m_platforms.clear();
        } else if (name.local == "platform") {
            m_currentPlatform = CTExtensionPlatform{};
            for (const XML_Char** pair = attributes; pair[0]; pair += 2) {
                if (splitName(pair[0]).local == "name")
                    m_currentPlatform->platformName = pair[1];
            }
        } else if (name.local == "applicationDeployment" || name.local == "deviceDeployment") {
            if (m_currentPlatform)
                m_currentPlatform->extIsAppDeployed = name.local == "applicationDeployment";
        }
    }

    void end(const ElementName& name)
    {
        m_currentElement.clear();
        if (name.local == "platform" && m_currentPlatform) {
            m_descriptor.m_platforms.push_back(std::move(*m_currentPlatform));
            m_currentPlatform.reset();
        }
    }

    void text(std::string piece)
    {
        if (m_currentElement == "id")
            m_descriptor.m_extensionId = std::move(piece);
        else if (m_currentElement == "versionNumber")
            m_descriptor.m_versionNumber = std::move(piece);
        else if (!m_currentPlatform)
            return;
        else if (m_currentElement == "nativeLibrary")
            m_currentPlatform->nativeLibrary = std::move(piece);
        else if (m_currentElement == "initializer")
            m_currentPlatform->initializerName = std::move(piece);
        else if (m_currentElement == "finalizer")
            m_currentPlatform->finalizerName = std::move(piece);
    }

    CTExtensionDescriptor& m_descriptor;
    std::string m_currentElement;
    std::optional<CTExtensionPlatform> m_currentPlatform;
};

std::optional<CTExtensionDescriptor> CTExtensionDescriptor::readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return parse(text.str());
}

std::optional<CTExtensionDescriptor> CTExtensionDescriptor::parse(std::string_view text)
{
    if (text.size() > size_t(std::numeric_limits<int>::max()))
        return std::nullopt;
    XML_Parser parser = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
    if (!parser)
        return std::nullopt;
    CTExtensionDescriptor descriptor;
    CTExtensionDescriptorReader reader(descriptor);
    XML_SetUserData(parser, &reader);
    XML_SetReturnNSTriplet(parser, 1);
    // Entities outside the document are never fetched.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetElementHandler(parser, &CTExtensionDescriptorReader::onStart, &CTExtensionDescriptorReader::onEnd);
    XML_SetCharacterDataHandler(parser, &CTExtensionDescriptorReader::onText);
    const bool parsed = XML_Parse(parser, text.data(), int(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!parsed)
        return std::nullopt;
    return descriptor;
}

} // namespace vyr
