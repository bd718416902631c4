#pragma once

// What the platform's icons answer the icon classes: a platform with a
// dock, a system tray or window icons attaches one of these to the script
// icon it makes. None exists on this platform, where the icons take their
// answers for a missing peer.

#include <cstdint>
#include <string>
#include <vector>

namespace host {
class Menu;
}

namespace coreplayer {
class BitmapDataCore;
}

namespace coreplayer::api {

class IconPeer {
public:
    virtual ~IconPeer() = default;
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
};

// The dock's and the tray's icons keep images of their own.
class ImageIconPeer : public IconPeer {
public:
    // The images in order; the peer keeps its own copies.
    virtual void setBitmaps(const std::vector<BitmapDataCore*>& bitmaps) = 0;
    // Copies of the images it shows, which the caller takes over.
    virtual std::vector<BitmapDataCore*> bitmaps() const = 0;
    // The platform menu of the icon's menu; null for none.
    virtual void setMenu(host::Menu* menu) = 0;
};

class DockIconPeer : public ImageIconPeer {
public:
    virtual void bounce(bool critical) = 0;
};

class TrayIconPeer : public ImageIconPeer {
public:
    virtual void setTooltip(const std::u16string& tooltip) = 0;
};

// A window's icon reads its images from the script icon when told they
// changed.
class WindowIconPeer : public IconPeer {
public:
    virtual void bitmapsChanged() = 0;
};

} // namespace coreplayer::api
