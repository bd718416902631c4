/*
 * Two property lists are read in turn: the bundle's info dictionary gives the storyboard's name,
 * then the compiled folder's Info.plist gives the entry point. A missing name or plist ends the
 * load with nothing, while a missing entry point only leaves that text empty.
 */
#include "platform/ios/app/CTLaunchStoryboard.h"

#include "host/bundle/Bundle.h"
#include "host/bundle/XmlTree.h"

namespace vyr {

std::optional<CTLaunchStoryboard> CTLaunchStoryboard::load(const host::Bundle* bundle)
{
    if (!bundle)
        return std::nullopt;
    const std::optional<host::InfoValue> named = bundle->infoValue(kNameKey);
    if (!named || !named->isString() || named->text().empty())
        return std::nullopt;
    const std::string name = named->text();
    const std::optional<std::string> path = bundle->resourcePath(name + ".storyboardc/Info.plist");
    const std::unique_ptr<host::XmlNode> plist = path ? host::readXmlFile(*path) : nullptr;
    // A file that parses but has no dict under its root counts as unreadable.
    if (!plist || !plist->child("dict"))
        return std::nullopt;
    const std::optional<host::InfoValue> entryPoint = host::Bundle::propertyListValue(plist.get(), kEntryPointKey);
    CTLaunchStoryboard storyboard{name, entryPoint ? entryPoint->text() : std::string()};
    return storyboard;
}

} // namespace vyr
