#include "platform/ios/app/CTLaunchSequence.h"

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>

#include "api/ApiIndices.h"
#include "host/alert/AlertSink.h"
#include "host/bundle/Bundle.h"
#include "host/bundle/XmlTree.h"
#include "platform/ios/app/CTRuntimeCodeMovie.h"
#include "platform/ios/extensions/CTNativeExtensionLoader.h"
#include "platform/ios/system/CTAppDescriptor.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/view/View.h"
#include "player/view/Window.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/ApiVersionNames.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/TryFrame.h"
#include "vm/gc/GC.h"

namespace vyr {

namespace {

using coreplayer::InvokeEventData;

// The sequence that started the application, which hears windows close.
CTLaunchSequence* g_started = nullptr;

constexpr const char* kNamespacePrefix = "http://ns.kelvane.com/vyr/application/";
constexpr const char* kExtensionsFolder = "/META-INF/VYR/extensions";
constexpr const char* kExtensionDescriptor = "/META-INF/QNE/extension.xml";
constexpr const char* kUrlTestFolder = "VYR.app/TestApps/URL/";
constexpr const char* kHttpScheme = "http://";

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// What the start's script raised, as its text; an error in the conversion
// itself leaves the id-less fallback.
std::string exceptionText(coreplayer::PlayerVmCore* core, razuvez::ExceptionRecord* record)
{
    razuvez::TryFrame frame;
    frame.enter(core);
    std::string text = "an error was raised";
    if (setjmp(frame.jmpbuf()) == 0) {
        if (razuvez::String* value = core->convertToString(record->value()))
            text = razuvez::StringUtf8View(value).c_str();
        frame.leave();
        return text;
    }
    frame.resumeInCatch();
    frame.leave();
    return text;
}

// Runs the step inside a try frame of the core with the application's code
// context current; the raised error's text, or nothing when none was raised.
template <typename Step>
std::optional<std::string> runInApplicationContext(coreplayer::VyrRuntime& runtime, Step step)
{
    coreplayer::PlayerVmCore* core = runtime.vmCore();
    razuvez::TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        {
            coreplayer::CodeContextScope context(core, runtime.applicationToplevel()->codeContext());
            step();
        }
        frame.leave();
        return std::nullopt;
    }
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    return exceptionText(core, record);
}

razuvez::Atom constructed(razuvez::VmObject* classObject, razuvez::Atom argument)
{
    razuvez::Atom argv[2] = {classObject->toAtom(), argument};
    return classObject->construct(argument == razuvez::undefinedAtom ? 0 : 1, argv);
}

razuvez::Atom callMethod(coreplayer::PlayerToplevel* toplevel, razuvez::Atom object, const char* name, int32_t argc,
                         razuvez::Atom first = razuvez::undefinedAtom, razuvez::Atom second = razuvez::undefinedAtom,
                         razuvez::Atom third = razuvez::undefinedAtom)
{
    razuvez::Atom argv[4] = {object, first, second, third};
    const razuvez::Atom method = toplevel->getPublicProperty(object, toplevel->core()->internCString(name));
    return razuvez::atomObject(method)->call(argc, argv);
}

// The file read as script reads it: a File and a FileStream opened for
// reading, its bytes read whole into a ByteArray, the stream closed. It runs
// as a script step, so the text is filled only once nothing can raise.
void readThroughFileStream(coreplayer::PlayerToplevel* toplevel, const std::string& path, std::string& text)
{
    razuvez::VmCore* core = toplevel->core();
    const razuvez::Atom file = constructed(toplevel->apiClass(coreplayer::api::classes::zephyl_filesystem_File),
                                           core->newStringFromUtf8CString(path.c_str())->toAtom());
    const razuvez::Atom stream =
        constructed(toplevel->apiClass(coreplayer::api::classes::zephyl_filesystem_FileStream), razuvez::undefinedAtom);
    const razuvez::Atom bytes =
        constructed(toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray), razuvez::undefinedAtom);
    callMethod(toplevel, stream, "open", 2, file, razuvez::nullObjectAtom);
    const razuvez::Atom size = toplevel->getPublicProperty(stream, core->internCString("bytesAvailable"));
    callMethod(toplevel, stream, "readBytes", 3, bytes, razuvez::VmCore::atomFromUint32(0), size);
    callMethod(toplevel, stream, "close", 0);
    razuvez::ByteArray& read = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(bytes))->byteArray();
    text.assign(reinterpret_cast<const char*>(read.dataPointer()), read.length());
}

// A folder's file URL, as the platform writes one: every byte outside the
// unreserved characters and "/" escaped, a "/" at the end.
std::string folderFileUrl(const std::string& folder)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const unsigned char c : folder) {
        if (std::isalnum(c) || std::strchr("-._~/", c)) {
            url += char(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url.ends_with('/') ? url : url + "/";
}

bool isFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool isPlainFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The platform entry an extension loads: the first for the device, else
// the last "default"; null when neither exists.
const CTExtensionPlatform* chosenPlatform(const CTExtensionDescriptor& descriptor)
{
    const CTExtensionPlatform* fallback = nullptr;
    for (const CTExtensionPlatform& entry : descriptor.platformInfoArray()) {
        if (entry.platformName == CTLaunchSequence::kDevicePlatform)
            return &entry;
        if (entry.platformName == CTLaunchSequence::kDefaultPlatform)
            fallback = &entry;
    }
    return fallback;
}

// The file service's current directory; the home folder stands in for the
// root, as for a process the system started.
std::string currentDirectory()
{
    std::error_code error;
    std::string path = std::filesystem::current_path(error).string();
    if (error) {
        host::AlertSink::current().logLine(("The current directory cannot be read: " + error.message() + "\n").c_str());
        path.clear();
    }
    if (path.empty() || path == "/") {
        const char* home = std::getenv("HOME");
        return home && *home ? home : "/";
    }
    return path;
}

} // namespace

CTLaunchSequence::CTLaunchSequence(CTAppDescriptor& descriptor, const host::Bundle& bundle)
    : m_descriptor(descriptor), m_bundle(bundle)
{
}

CTLaunchSequence::~CTLaunchSequence()
{
    if (g_started == this)
        g_started = nullptr;
}

int32_t CTLaunchSequence::apiVersionForNamespace(const std::string& namespaceUri)
{
    if (!startsWith(namespaceUri, kNamespacePrefix))
        return 1;
    const std::string version = namespaceUri.substr(std::strlen(kNamespacePrefix));
    for (const razuvez::ApplicationNamespaceVersion& row : razuvez::applicationNamespaceVersions()) {
        if (version == row.version)
            return row.apiVersion;
    }
    return 1;
}

std::string CTLaunchSequence::extensionsFolder() const
{
    return m_bundle.folder() + kExtensionsFolder;
}

void CTLaunchSequence::reportFailure(const std::string& reason)
{
    m_failed = true;
    const std::string message = "The application cannot start: " + reason;
    host::AlertSink::current().logLine((message + "\n").c_str());
    host::AlertSink::current().showAlert(kAlertTitle, message.c_str());
}

bool CTLaunchSequence::readDescriptorText(std::string& text)
{
    const std::string path = m_bundle.descriptorPath();
    coreplayer::PlayerVmCore* core = m_runtime->vmCore();
    coreplayer::PlayerToplevel* toplevel = m_runtime->applicationToplevel();
    CTRuntimeCodeMovie runtimeCode(core);
    const auto error = runInApplicationContext(*m_runtime, [&] {
        coreplayer::CodeContextScope scope(core, core->movieScriptEnv(&runtimeCode)->codeContext());
        readThroughFileStream(toplevel, path, text);
    });
    if (error) {
        reportFailure("its descriptor " + path + " cannot be read (" + *error + ").");
        return false;
    }
    // Script's XML object would refuse it.
    if (!host::parseXml(text)) {
        reportFailure("its descriptor " + path + " is not well-formed XML, or its elements nest deeper than "
                      + std::to_string(host::kMaxXmlDepth) + " levels.");
        return false;
    }
    return true;
}

void CTLaunchSequence::startApplication(const std::vector<std::string>& arguments, coreplayer::VyrRuntime& runtime)
{
    m_runtime = &runtime;
    g_started = this;
    coreplayer::CorePlayer* player = runtime.player();
    if (!player || !runtime.vmCore() || !runtime.applicationToplevel()) {
        reportFailure("the runtime did not start.");
        return;
    }
    LaunchPlan plan;
    if (!readDescriptorText(plan.descriptorText))
        return;
    m_descriptor.setArgs(arguments);
    plan.applicationId = m_descriptor.appID();
    plan.version = m_descriptor.version();
    player->versions().resolveUrlsAgainstRootMovie = m_descriptor.resolveURLAgainstRootSWF();
    installWindowClosedCallback();
    planInitialContent(plan);
    const auto error = runInApplicationContext(*m_runtime, [&] {
        registerApplication(plan);
        openInitialWindowAndLoad(plan);
    });
    if (error)
        reportFailure(*error);
}

void CTLaunchSequence::installWindowClosedCallback()
{
    if (coreplayer::ComponentFactory* factory = m_runtime->player()->componentFactory())
        factory->setWindowClosedCallback(&CTLaunchSequence::onNativeWindowClosed);
}

void CTLaunchSequence::planInitialContent(LaunchPlan& plan)
{
    plan.applicationFolder = m_bundle.folder();
    std::string content = m_descriptor.initialWindowContent();
    plan.contentUrl = "app:/" + content;
    if (startsWith(content, kHttpScheme)) {
        plan.applicationFolder =
            std::filesystem::path(m_bundle.folder()).parent_path().string() + "/" + kUrlTestFolder;
        plan.contentUrl = content;
    }
    plan.title = m_descriptor.initialWindowTitle();
    plan.maxSwfVersion = m_descriptor.maxSWFMajorVersion();
    plan.descriptorApiVersion = apiVersionForNamespace(m_descriptor.namespaceURI());
    if (const auto extensions = m_descriptor.extensions())
        plan.extensions = nativeExtensionLoads(extensionsFolder(), selectExtensionPlatforms(extensions->strings()));
}

void CTLaunchSequence::registerApplication(const LaunchPlan& plan)
{
    m_runtime->registerApplication(plan.applicationId, plan.publisherId);
    if (coreplayer::ApplicationScriptSide* scripts = m_runtime->scriptSide()) {
        scripts->setApplicationDescriptor(plan.descriptorText);
        scripts->setApplicationVersion(plan.version);
        scripts->setApplicationDirectory(plan.applicationFolder);
    }
}

void CTLaunchSequence::openInitialWindowAndLoad(const LaunchPlan& plan)
{
    m_runtime->setMaxSwfVersion(plan.maxSwfVersion);
    if (!m_runtime->checkContentSwfVersion(plan.contentUrl.c_str(), plan.descriptorApiVersion))
        m_runtime->raiseContentTooNew();
    loadNativeExtensions(plan.extensions);
    m_initialWindow = m_runtime->createInitialWindow(plan.options, plan.title);
    m_runtime->player()->loadMovie(plan.contentUrl);
}

void CTLaunchSequence::loadNativeExtensions(const std::vector<coreplayer::NativeExtensionLoad>& extensions)
{
    if (!m_extensionHost)
        return;
    for (const coreplayer::NativeExtensionLoad& extension : extensions)
        CTNativeExtensionLoader::load(*m_runtime->player(), *m_extensionHost, extension);
}

std::map<std::string, CTExtensionDescriptor>
CTLaunchSequence::readExtensionDescriptors(const std::vector<std::string>& ids) const
{
    std::map<std::string, CTExtensionDescriptor> descriptors;
    const std::string folder = extensionsFolder();
    for (const std::string& id : ids) {
        const std::string extensionFolder = folder + "/" + id;
        const std::string file = extensionFolder + kExtensionDescriptor;
        if (!isFolder(extensionFolder) || !isPlainFile(file))
            continue;
        if (auto descriptor = CTExtensionDescriptor::readFile(file))
            descriptors.emplace(id, std::move(*descriptor));
    }
    return descriptors;
}

std::vector<ExtensionInfo> CTLaunchSequence::selectExtensionPlatforms(const std::vector<std::string>& ids) const
{
    std::vector<ExtensionInfo> infos;
    if (ids.empty())
        return infos;
    const std::map<std::string, CTExtensionDescriptor> descriptors = readExtensionDescriptors(ids);
    for (const std::string& id : ids) {
        const auto found = descriptors.find(id);
        const CTExtensionPlatform* entry = found == descriptors.end() ? nullptr : chosenPlatform(found->second);
        if (!entry)
            continue;
        infos.push_back({id, entry->nativeLibrary, entry->initializerName, entry->finalizerName, entry->platformName,
                         entry->extIsAppDeployed});
    }
    return infos;
}

std::vector<coreplayer::NativeExtensionLoad>
CTLaunchSequence::nativeExtensionLoads(const std::string& folder, const std::vector<ExtensionInfo>& infos) const
{
    std::vector<coreplayer::NativeExtensionLoad> loads;
    for (const ExtensionInfo& info : infos) {
        const std::string extensionFolder = folder + "/" + info.extensionId;
        if (!isFolder(extensionFolder))
            continue;
        loads.push_back({info.extensionId, extensionFolder, folderFileUrl(extensionFolder), info.platformName,
                         info.isAppDeployed, info.nativeLibName, info.initializerName, info.finalizerName});
    }
    return loads;
}

void CTLaunchSequence::onNativeWindowClosed(coreplayer::Window* window)
{
    if (g_started)
        g_started->nativeWindowClosed(window);
}

void CTLaunchSequence::nativeWindowClosed(coreplayer::Window* window)
{
    m_initialWindow = 0;
    if (!m_runtime)
        return;
    coreplayer::ApplicationScriptSide* scripts = m_runtime->scriptSide();
    coreplayer::CorePlayer* player = m_runtime->player();
    const bool autoExit = scripts ? scripts->autoExit() : true;
    coreplayer::DisplayList* windowList = window && window->view() ? window->view()->displayList() : nullptr;
    if (player && windowList && windowList != player->mainDisplayList())
        player->removeDisplayList(windowList);
    TVgc::GC* gc = player ? player->gc() : m_runtime->gc();
    if (scripts && scripts->anyNativeWindowOpen()) {
        gc->collect();
        return;
    }
    gc->collect();
    if (!autoExit)
        return;
    if (scripts && scripts->dispatchExiting(true))
        m_runtime->cancelSystemExit();
    else
        m_runtime->exitApplication(0);
}

std::vector<coreplayer::InvokeArgument> CTLaunchSequence::invokeArguments(std::string& reason)
{
    const int32_t apiVersion = m_runtime->player()->versions().apiVersion;
    std::vector<coreplayer::InvokeArgument> arguments;
    reason = "standard";
    if (const auto url = m_descriptor.urlToOpen()) {
        arguments.emplace_back(*url);
        if (apiVersion < kOpenUrlApiVersion)
            return arguments;
        reason = "openUrl";
        const auto source = m_descriptor.sourceApp();
        const auto annotation = m_descriptor.annotation();
        arguments.push_back(source ? coreplayer::InvokeArgument(*source) : coreplayer::InvokeArgument());
        arguments.push_back(annotation ? coreplayer::InvokeArgument(*annotation) : coreplayer::InvokeArgument());
        return arguments;
    }
    const auto payload = m_descriptor.notificationPayload();
    if (!payload.empty() && apiVersion >= kOpenUrlApiVersion) {
        reason = "notification";
        arguments.emplace_back(payload);
        return arguments;
    }
    const std::vector<std::string> args = m_descriptor.args();
    const auto separator = std::find(args.begin(), args.end(), "--");
    if (separator != args.end())
        arguments.insert(arguments.end(), std::next(separator), args.end());
    return arguments;
}

void CTLaunchSequence::dispatchInitialInvokeEvent()
{
    if (!m_runtime)
        return;
    coreplayer::CorePlayer* player = m_runtime->player();
    if (!player || player->isWorkerPlayer() || !m_runtime->vmCore() || !m_runtime->applicationToplevel())
        return;
    InvokeEventData event;
    event.currentDirectory = currentDirectory();
    event.arguments = invokeArguments(event.reason);
    const auto error = runInApplicationContext(*m_runtime, [&] {
        if (coreplayer::ApplicationScriptSide* scripts = m_runtime->scriptSide()) {
            if (m_initialWindow)
                scripts->dispatchWindowResize(m_initialWindow);
            scripts->dispatchStatusEvent("primary", "status");
        }
        m_runtime->dispatchInvokeEvent(event);
    });
    if (error)
        host::AlertSink::current().logLine(("The first invoke event was not dispatched: " + *error + "\n").c_str());
}

} // namespace vyr
