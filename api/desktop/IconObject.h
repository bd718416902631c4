#pragma once

// The native part of the platform's kinds of icon: the peer the platform
// attached, if any, and what they share: the size the peer answers (0 × 0
// without one) and, for the dock's and the tray's icons, images handed to
// the peer and read back from it.

#include <cstdint>
#include <memory>
#include <vector>

#include "api/desktop/IconPeers.h"
#include "api/display/MenuObject.h"
#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ArrayObject;
class ClassClosure;
} // namespace razuvez

namespace coreplayer::api {

class IconObject : public EventDispatcherObject {
public:
    using EventDispatcherObject::EventDispatcherObject;

    static int32_t width(IconObject* self, razuvez::MethodEnv* env);
    static int32_t height(IconObject* self, razuvez::MethodEnv* env);

protected:
    virtual IconPeer* iconPeer() const = 0;
};

// The dock's and the tray's icons: images and a menu go to the peer, and
// without one nothing is kept.
class ImageIconObject : public IconObject {
public:
    ImageIconObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~ImageIconObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // TypeError 2007 for null; ArgumentError 2005 for an element that is
    // neither a Bitmap nor a BitmapData with pixels.
    static void setBitmaps(ImageIconObject* self, razuvez::ArrayObject* bitmaps, razuvez::MethodEnv* env);
    // A new Array: the peer's images, none without a peer.
    static razuvez::ArrayObject* bitmaps(ImageIconObject* self, razuvez::MethodEnv* env);
    static void setMenu(ImageIconObject* self, MenuObject* menu, razuvez::MethodEnv* env);
    static MenuObject* menu(ImageIconObject* self, razuvez::MethodEnv* env) { return self->m_menu; }

protected:
    virtual ImageIconPeer* imagePeer() const = 0;
    IconPeer* iconPeer() const override { return imagePeer(); }
    // The most images the peer is handed; more is ArgumentError 3670.
    virtual uint32_t mostBitmaps() const;

private:
    MenuObject* m_menu = nullptr;
    // The images being handed to the peer, checked one by one.
    std::vector<BitmapDataCore*> m_handedBitmaps;
};

// The instance factory of an icon class whose native part is Native.
template <typename Native>
razuvez::VmObject* createIcon(razuvez::ClassClosure* classObject)
{
    return newNative<Native>(classObject);
}

class DockIconObject final : public ImageIconObject {
public:
    using ImageIconObject::ImageIconObject;

    void attachPeer(std::unique_ptr<DockIconPeer> peer) { m_peer = std::move(peer); }

    // TypeError 2007 for a null priority; the peer hears whether it is
    // "critical".
    static void bounce(DockIconObject* self, razuvez::String* priority, razuvez::MethodEnv* env);

private:
    ImageIconPeer* imagePeer() const override { return m_peer.get(); }

    std::unique_ptr<DockIconPeer> m_peer;
};

class SystemTrayIconObject final : public ImageIconObject {
public:
    using ImageIconObject::ImageIconObject;
    ~SystemTrayIconObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    void attachPeer(std::unique_ptr<TrayIconPeer> peer) { m_peer = std::move(peer); }

    // Kept with a peer or without.
    static void setTooltip(SystemTrayIconObject* self, razuvez::String* tooltip, razuvez::MethodEnv* env);
    static razuvez::String* tooltip(SystemTrayIconObject* self, razuvez::MethodEnv* env) { return self->m_tooltip; }

private:
    ImageIconPeer* imagePeer() const override { return m_peer.get(); }
    uint32_t mostBitmaps() const override;

    std::unique_ptr<TrayIconPeer> m_peer;
    razuvez::String* m_tooltip = nullptr;
};

// A window's icon keeps the Array it is given as it is.
class NativeWindowIconObject final : public IconObject {
public:
    using IconObject::IconObject;
    ~NativeWindowIconObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    void attachPeer(std::unique_ptr<WindowIconPeer> peer) { m_peer = std::move(peer); }

    static void setBitmaps(NativeWindowIconObject* self, razuvez::ArrayObject* bitmaps, razuvez::MethodEnv* env);
    static razuvez::ArrayObject* bitmaps(NativeWindowIconObject* self, razuvez::MethodEnv* env)
    {
        return self->m_bitmaps;
    }

private:
    IconPeer* iconPeer() const override { return m_peer.get(); }

    std::unique_ptr<WindowIconPeer> m_peer;
    razuvez::ArrayObject* m_bitmaps = nullptr;
};

} // namespace coreplayer::api
