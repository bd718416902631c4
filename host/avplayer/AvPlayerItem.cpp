/*
 * Moves an item from loading to playable in steps counted by the player's ticks, telling observers
 * by key path as its state changes. The first tick loads the asset, a later one marks the buffer
 * full, and from then on ticks pass to the outputs; a seek empties the buffer again. When the
 * buffer changes, the flags are set and the player re-anchored before observers hear, so they find
 * the new state.
 */
#include "host/avplayer/AvPlayerItem.h"

#include <algorithm>

#include "host/avplayer/AvAsset.h"
#include "host/avplayer/AvPlayer.h"
#include "host/avplayer/AvPlayerItemVideoOutput.h"
#include "host/avplayer/KeyValueObserver.h"

namespace host {

AvPlayerItem::AvPlayerItem(std::shared_ptr<AvAsset> asset, bool madeFromUrl)
    : m_asset(std::move(asset)), m_madeFromUrl(madeFromUrl)
{
}

AvPlayerItem::~AvPlayerItem() = default;

std::shared_ptr<AvPlayerItem> AvPlayerItem::withAsset(std::shared_ptr<AvAsset> asset)
{
    return std::shared_ptr<AvPlayerItem>(new AvPlayerItem(std::move(asset), false));
}

std::shared_ptr<AvPlayerItem> AvPlayerItem::withUrl(const std::string& url)
{
    return std::shared_ptr<AvPlayerItem>(new AvPlayerItem(AvAsset::withUrl(url), true));
}

MediaTime AvPlayerItem::duration() const
{
    // The value counts microseconds, so 2500000 stands for 2.5 seconds; the player tests valid()
    // before clamping to it.
    return m_status == Status::ReadyToPlay ? MediaTime::make(m_asset->durationMicros(), 1000000) : MediaTime{};
}

bool AvPlayerItem::firstPictureReady() const { return m_status == Status::ReadyToPlay && m_ticks >= m_pictureTick; }

void AvPlayerItem::addObserver(KeyValueObserver* observer, const std::string& keyPath)
{
    // The same pair registers once, so it is told once per change.
    if (!observedBy(observer, keyPath))
        m_observers.push_back(Observer{observer, keyPath});
}

void AvPlayerItem::removeObserver(KeyValueObserver* observer, const std::string& keyPath)
{
    std::erase_if(m_observers, [&](const Observer& o) { return o.observer == observer && o.keyPath == keyPath; });
}

bool AvPlayerItem::observedBy(const KeyValueObserver* observer, const std::string& keyPath) const
{
    return std::any_of(m_observers.begin(), m_observers.end(),
                       [&](const Observer& o) { return o.observer == observer && o.keyPath == keyPath; });
}

void AvPlayerItem::addOutput(const std::shared_ptr<AvPlayerItemVideoOutput>& output)
{
    if (std::find(m_outputs.begin(), m_outputs.end(), output) != m_outputs.end())
        return;
    // The output gets a weak pointer, since the item already owns the output and a strong one back
    // could keep both alive.
    output->attach(weak_from_this());
    m_outputs.push_back(output);
}

void AvPlayerItem::tell(const char* keyPath)
{
    // An observer may remove itself or others while it hears.
    const std::vector<Observer> observers = m_observers;
    // Looking again at the live list skips observers removed meanwhile, whose raw pointers may no
    // longer be valid; one added meanwhile is not in the copy and waits for the next change.
    for (const Observer& o : observers) {
        if (o.keyPath == keyPath && observedBy(o.observer, keyPath))
            o.observer->observeValueForKeyPath(keyPath, this);
    }
}

void AvPlayerItem::advance()
{
    ++m_ticks;
    if (m_status == Status::Unknown) {
        // The movie is read inside this tick unless the asset is loaded already; failure is final
        // for the item, as later ticks return early.
        if (!m_asset->loadTracksNow()) {
            m_status = Status::Failed;
            tell(kStatus);
            return;
        }
        m_tracks.clear();
        for (const AvAssetTrack& track : m_asset->tracks())
            m_tracks.push_back(Track{track, true});
        m_status = Status::ReadyToPlay;
        // Loaded on tick 5, the item has its first picture ready from tick 6 and its buffer due to
        // fill on tick 7, unless a seek resets m_fillTick.
        m_pictureTick = m_ticks + 1;
        m_fillTick = m_ticks + 2;
        m_player->itemChanged();
        tell(kStatus);
        return;
    }
    if (m_status != Status::ReadyToPlay)
        return;
    if (m_bufferEmpty && m_ticks >= m_fillTick) {
        const bool wasFull = m_bufferFull;
        const bool wasLikely = m_likelyToKeepUp;
        m_bufferEmpty = false;
        m_bufferFull = true;
        m_likelyToKeepUp = true;
        m_player->itemChanged();
        tell(kPlaybackBufferEmpty);
        if (!wasFull)
            tell(kPlaybackBufferFull);
        if (!wasLikely)
            tell(kPlaybackLikelyToKeepUp);
    }
    const std::vector<std::shared_ptr<AvPlayerItemVideoOutput>> outputs = m_outputs;
    for (const std::shared_ptr<AvPlayerItemVideoOutput>& output : outputs)
        output->itemTicked();
}

void AvPlayerItem::emptyBuffer()
{
    if (m_status != Status::ReadyToPlay)
        return;
    // A seek after tick 20 has the buffer filled again on tick 21.
    m_fillTick = m_ticks + 1;
    const bool wasEmpty = m_bufferEmpty;
    const bool wasFull = m_bufferFull;
    const bool wasLikely = m_likelyToKeepUp;
    m_bufferEmpty = true;
    m_bufferFull = false;
    m_likelyToKeepUp = false;
    m_player->itemChanged();
    if (!wasEmpty)
        tell(kPlaybackBufferEmpty);
    if (wasFull)
        tell(kPlaybackBufferFull);
    if (wasLikely)
        tell(kPlaybackLikelyToKeepUp);
}

} // namespace host
