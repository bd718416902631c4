#include "platform/ios/CTGlobals.h"

#include <atomic>

#include "host/location/LocationProvider.h"
#include "host/motion/MotionProvider.h"
#include "host/thread/TSafeThread.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/LogFiles.h"
#include "platform/ios/audio/PlatformAudioDecoders.h"
#include "platform/ios/media/CTSoundOutput.h"
#include "platform/ios/media/CTSpeakerOutput.h"
#include "platform/ios/media/NellymoserAvKit.h"
#include "platform/ios/media/SorensonSparkKit.h"
#include "platform/ios/media/Vp6AvKit.h"
#include "host/uikit/DeviceProfile.h"
#include "platform/ios/sensors/CTDeviceServices.h"
#include "platform/ios/system/CFStreamRtmpConnector.h"
#include "platform/ios/system/PlatformLocalSegments.h"
#include "platform/ios/text/DeviceFonts.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "platform/ios/player/CTViewSoundMixer.h"
#include "player/core/player/PlayerSoundMixer.h"
#include "player/media/sound/SoundMixPlayerLink.h"
#include "player/core/player/BackgroundWorkerPool.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/display/RichEdit.h"
#include "player/display/StaticTextBuilder.h"
#include "player/media/sound/SoundMix.h"
#include "player/media/camera/OlderCameraNatives.h"
#include "player/media/live/SpeakerManager.h"
#include "player/media/microphone/OlderMicrophoneNatives.h"
#include "player/net/file/OlderFileReferenceListNatives.h"
#include "player/net/file/OlderFileReferenceNatives.h"
#include "player/net/local/LocalSegmentSource.h"
#include "player/net/older/HostNameResolverNatives.h"
#include "player/net/older/LocalConnectionNatives.h"
#include "player/net/older/LoadVarsNatives.h"
#include "player/net/older/MovieClipLoaderNatives.h"
#include "player/net/older/XMLTokenListNatives.h"
#include "player/net/socket/OlderXMLSocketNatives.h"
#include "player/media/sound/OlderSoundNatives.h"
#include "player/storage/cache/AssetCacheNatives.h"
#include "player/text/device/StaticTextDrawing.h"
#include "player/text/field/RichEditField.h"
#include "player/text/field/SelectionNatives.h"
#include "player/text/field/StyleSheetNatives.h"
#include "player/text/field/TextFieldNatives.h"
#include "player/text/field/TextFormatNatives.h"
#include "vm/gc/GCHeap.h"

namespace vyr {

namespace {

std::atomic<CTGlobals*> g_logging{nullptr};

// Set once by the main program before any globals are made.
std::string& automationConfiguration()
{
    static std::string text;
    return text;
}

coreplayer::CorePlayer* firstPlayer(coreplayer::PlayerList& players)
{
    coreplayer::CorePlayer* first = nullptr;
    players.forEach([&first](coreplayer::CorePlayer* player) {
        first = player;
        return false;
    });
    return first;
}

coreplayer::PlatformGlobals* makeGlobals()
{
    auto* globals = new CTGlobals();
    globals->testAutomationConfiguration = automationConfiguration();
    return globals;
}

void writeLeaks(size_t leakedBytes)
{
    writeLeakReportFile(leakedBytes);
}

void writeThreadLine(int32_t category, const char* line)
{
    writeCategoryLog(category, "%s", line);
}

// Before the runtime made its page heap, and in programs without one, the
// threads' entries run as they are: there is no heap to guard.
bool runThreadEntry(void (*body)(void* context), void* context)
{
    if (!TVgc::GCHeap::instance()) {
        body(context);
        return true;
    }
    return coreplayer::PlayerEntryGuard::runInHeap(body, context);
}

} // namespace

void CTGlobals::install()
{
    coreplayer::PlatformGlobals::installFactory(makeGlobals);
    host::TSafeThread::installLogHook(writeThreadLine);
    host::TSafeThread::installEntryGuard(runThreadEntry);
    coreplayer::SoundMix::installOutputFactory(CTSoundOutput::make);
    // A movie's own live audio (a microphone looped back) plays on a queue
    // of its own.
    coreplayer::SpeakerManager::process().installOutputFactory(
        [](coreplayer::SpeakerOutputOwner& owner) { return std::make_unique<CTSpeakerOutput>(owner); });
    coreplayer::RichEdit::installFactory(coreplayer::RichEditField::createFor);
    // The older engine's TextFormat lives with the text engine, its asset
    // cache class with the library cache, its FileReference with the file
    // references, its XMLSocket and loading classes with the network, its
    // Sound with the media.
    coreplayer::TextFormatNatives::install();
    coreplayer::StyleSheetNatives::install();
    coreplayer::TextFieldNatives::install();
    coreplayer::SelectionNatives::install();
    coreplayer::AssetCacheNatives::install();
    coreplayer::OlderFileReferenceNatives::install();
    coreplayer::OlderFileReferenceListNatives::install();
    coreplayer::OlderXMLSocketNatives::install();
    coreplayer::OlderSoundNatives::install();
    coreplayer::OlderCameraNatives::install();
    coreplayer::OlderMicrophoneNatives::install();
    coreplayer::XMLTokenListNatives::install();
    coreplayer::LoadVarsNatives::install();
    coreplayer::MovieClipLoaderNatives::install();
    coreplayer::HostNameResolverNatives::install();
    coreplayer::LocalConnectionNatives::install();
    coreplayer::installStaticTextBuilder(coreplayer::StaticTextDrawing::build);
    installDeviceFonts();
    // The players and their views reach the process's mixer.
    coreplayer::PlayerSoundMixer::install(&coreplayer::SoundMixPlayerLink::instance());
    coreplayer::ViewSoundMixer::install(&CTViewSoundMixer::instance());
    // The device's decoders: Nellymoser through the codec kit, AAC beside
    // the player's own.
    static coreplayer::NellymoserAvKit nellymoser;
    coreplayer::NellymoserKit::install(&nellymoser);
    // Sorenson and VP6 video through the same libraries.
    static coreplayer::SorensonSparkKit sorenson;
    coreplayer::SorensonKit::install(&sorenson);
    static coreplayer::Vp6AvKit vp6;
    coreplayer::Vp6Kit::install(&vp6);
    static PlatformAudioDecoders decoders;
    coreplayer::SoundMix::installPlatformDecoders(&decoders);
    // Streaming connections run over the platform's socket streams.
    coreplayer::RtmpConnector::install(&CFStreamRtmpConnector::instance());
    // Local connections meet in the user's segment.
    coreplayer::LocalSegmentSource::install(&PlatformLocalSegments::instance());
}

void CTGlobals::setTestAutomationConfiguration(const std::string& text) { automationConfiguration() = text; }

CTGlobals::CTGlobals() : m_workers(std::make_unique<BackgroundThreadManager>())
{
    CTGlobals* none = nullptr;
    if (g_logging.compare_exchange_strong(none, this, std::memory_order_acq_rel))
        coreplayer::BackgroundWorkerPool::install(m_workers.get());
}

CTGlobals::~CTGlobals()
{
    if (logSettings.leakFile)
        coreplayer::VyrRuntime::installLeakReporter(writeLeaks);
    CTGlobals* self = this;
    if (g_logging.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel))
        coreplayer::BackgroundWorkerPool::install(nullptr);
}

CTGlobals* CTGlobals::logging()
{
    return g_logging.load(std::memory_order_acquire);
}

coreplayer::CorePlayer* CTGlobals::constructPlatformPlayer(TVgc::GC* gc)
{
    auto* player = new CTPlayer(this, gc);
    player->addEventListener(&m_stateListener);
    return player;
}

std::unique_ptr<coreplayer::FileManager> CTGlobals::createFileManager()
{
    return std::make_unique<CTFileManager>();
}

// Runs while the settings files are read, before the log file manager.
void CTGlobals::startLogs()
{
    CTFileManager files;
    startLogFiles(files, logSettings);
}

bool CTGlobals::switchTraceOutputOn()
{
    const bool wasOn = logSettings.traceOutputFile || logSettings.errorReporting;
    logSettings.traceOutputFile = true;
    if (wasOn)
        return true;
    CTFileManager files;
    return startTraceFile(files, logSettings);
}

void CTGlobals::startPlatformHold()
{
    m_deviceServices = std::make_unique<CTDeviceServices>(*this, host::MotionProvider::current(),
                                                          host::LocationProvider::current());
    m_deviceServices->setStageOrientationReader([this] { return stageOrientationCode(); });
    m_deviceServices->setDeviceOrientationReader([] { return host::DeviceProfile::current().deviceOrientation; });
    coreplayer::DeviceServices::setCurrent(m_deviceServices.get());
    std::lock_guard hold(m_logFilesLock);
    m_logFileManager = std::make_shared<CTFileManager>();
}

void CTGlobals::endPlatformHold()
{
    // Every player stopped its channels when it went; the mixer and its
    // output end with the last of them.
    coreplayer::SoundMix::shutdownProcessMixer();
    // Every player's objects left the sources when it went.
    coreplayer::DeviceServices::setCurrent(nullptr);
    m_deviceServices.reset();
    std::lock_guard hold(m_logFilesLock);
    m_logFileManager.reset();
}

int32_t CTGlobals::stageOrientationCode()
{
    coreplayer::CorePlayer* player = firstPlayer(players());
    coreplayer::DisplayList* list = player ? player->mainDisplayList() : nullptr;
    // A stage no window shows yet keeps the default.
    return list && list->view() ? list->view()->stageOrientation() : 1;
}

std::shared_ptr<CTFileManager> CTGlobals::logFileManager() const
{
    std::lock_guard hold(m_logFilesLock);
    return m_logFileManager;
}

} // namespace vyr
