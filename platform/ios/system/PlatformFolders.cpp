#include "platform/ios/system/PlatformFolders.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "host/container/ApplicationContainer.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace vyr {

namespace {

razuvez::String* scriptString(razuvez::Toplevel* toplevel, const std::optional<std::string>& path)
{
    if (!path)
        return nullptr;
    return toplevel->core()->newStringFromUtf8(path->data(), int32_t(path->size()));
}

} // namespace

std::optional<std::string> PlatformFolders::applicationSupportPath()
{
    std::string path;
    if (!host::ApplicationContainer::current().applicationSupportFolder(path))
        return std::nullopt;
    return path;
}

std::optional<std::string> PlatformFolders::currentDirectoryPath()
{
    const std::unique_ptr<char, decltype(&std::free)> current(getcwd(nullptr, 0), &std::free);
    if (!current)
        return std::nullopt;
    const std::string path = current.get();
    // A program started from the root has no folder of its own to work in;
    // the user's home folder is where the phone starts one.
    if (path != "/")
        return path;
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? std::string(home) : path;
}

razuvez::String* PlatformFolders::applicationSupportDirectory(razuvez::Toplevel* toplevel)
{
    return scriptString(toplevel, applicationSupportPath());
}

razuvez::String* PlatformFolders::currentDirectoryString(razuvez::Toplevel* toplevel)
{
    return scriptString(toplevel, currentDirectoryPath());
}

} // namespace vyr
