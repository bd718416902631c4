#pragma once

// The platform side of a View: whatever the view, its text fields and its
// stage need from the window that shows the stage. The bodies here are the
// answers of a client that has nothing more to say; the operations a
// platform must answer itself are pure.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/geom/SRect.h"

namespace coreplayer {

class DisplayContext;
class PlatformBitmap;
class RichEdit;
struct ZephylKey;
class View;

class ViewClient {
public:
    // A bare client: text input reported off.
    ViewClient();
    // A client serving view: text input reported on.
    explicit ViewClient(View* view);
    virtual ~ViewClient();
    ViewClient(const ViewClient&) = delete;
    ViewClient& operator=(const ViewClient&) = delete;

    virtual void capturePointer() {}
    virtual void releasePointer() {}
    // True when the view's cursor kind was applied.
    virtual bool updateCursor() = 0;

    virtual bool isTextInputEnabled() { return m_textInputEnabled; }
    virtual bool setTextInputEnabled(bool enabled) = 0;
    virtual std::string getImeConversionMode() = 0;
    virtual bool setImeConversionMode(const std::string& mode) = 0;
    // Whether the platform's input method takes the key itself, so that
    // the view's composition stays open.
    virtual bool imeAcceptsKey(int32_t argument) = 0;
    virtual void resetImeForContent(int32_t contentSwfVersion);
    virtual void resetIme();
    virtual bool setImeMode(bool on) { return false; }
    // A client that cannot tell says a composition is under way.
    virtual bool isImeComposing(int32_t argument) { return true; }
    virtual void notifyTextReplaced(int32_t start, int32_t length) {}
    virtual bool setImeCompositionString(const std::u16string& text) { return false; }
    virtual bool doImeConversion() { return false; }
    virtual bool cancelImeComposition() { return false; }
    // True when the platform took a key press itself.
    virtual bool handleKey(const ZephylKey& key) { return false; }

    virtual void onFocusEditText(bool focused) {}
    virtual void onEditTextGlobalBoundsChanged(RichEdit* field, const SRECT& bounds, bool flag) {}
    virtual bool editTextNeedsNewGlobalBounds(RichEdit* field) { return false; }
    virtual void onEditTextSelectionChanged(RichEdit* field) {}

    virtual bool softKeyboardSupported() { return false; }
    virtual bool isKeyboardActive() { return true; }
    // True when the keyboard came up.
    virtual bool raiseSoftKeyboard() { return false; }
    virtual bool lowerSoftKeyboard() { return false; }
    virtual void setSoftKeyboardType(int32_t type) {}
    // Entries of three 16-bit units, the character first; when masksPasswords
    // answers true, password fields draw the first count of them after this.
    virtual void maskPasswordChars(uint16_t* entries, int32_t count) {}
    virtual bool masksPasswords() { return false; }

    virtual bool isFullScreen() = 0;
    virtual void setFullScreen(bool on, bool interactive) = 0;
    // Never true outside full screen, whatever the interactive flag holds.
    virtual bool isFullScreenInteractive() { return isFullScreen() && m_fullScreenInteractive; }

    virtual int32_t getOrientation() { return 0; }
    virtual void setOrientation(int32_t orientation) {}
    // Whether the platform turns the stage itself, with its window, once
    // given an orientation; else the stage turns at once in its view.
    virtual bool turnsStage() { return false; }
    virtual void setAspectRatio(int32_t aspectRatio) {}
    virtual int32_t getDeviceOrientation() { return 0; }
    virtual bool getAutoOrients() { return false; }
    virtual void setAutoOrients(bool autoOrients) {}
    virtual std::vector<std::string> getSupportedOrientations() { return {}; }

    virtual bool canPaint() { return true; }
    virtual bool paintFinished() { return true; }
    // The first paint; false when nothing was painted.
    virtual bool paintInitial() { return false; }
    virtual bool needsInitialPaint() { return false; }
    virtual void beginPaint() {}
    // Without a display context the region (pixels) is the client's to
    // paint from the display list's raster target.
    virtual void paintSoftware(const SRECT& region) {}

    // The size queries write into a rectangle the caller has already set,
    // empty when nothing else is known.
    virtual void getScaledContentPixelSize(SRECT& out, double scaleX, double scaleY) {}
    virtual void getContentPixelSize(SRECT& out) = 0;
    virtual void getDisplayPixelSize(SRECT& out) = 0;
    virtual void getStagePixelRect(SRECT& stage, SRECT& pixels) = 0;
    virtual void invalidateRect(const SRECT& rect) = 0;

    // The main movie started running; false when the client did nothing.
    virtual bool onPlayerStarted() = 0;
    // Null when the client cannot draw the view.
    virtual std::unique_ptr<DisplayContext> createDisplayContext(int32_t kind, uint32_t renderMode,
                                                                 const SRECT& size,
                                                                 const SRECT& pixelSize) = 0;
    // A surface of the size and format for the player's bitmaps, made by
    // the platform; null when it could not be made.
    virtual std::unique_ptr<PlatformBitmap> createSurface(int32_t width, int32_t height, uint32_t format,
                                                          uint32_t flags) = 0;
    // A context the client made goes: whatever holds it lets go first.
    virtual void displayContextGoing(DisplayContext* context) {}

    View* view() const { return m_view; }

protected:
    // Implementations keep it as they switch full screen.
    void setFullScreenInteractiveFlag(bool interactive) { m_fullScreenInteractive = interactive; }

private:
    bool m_textInputEnabled;
    View* m_view;
    bool m_fullScreenInteractive = false;
};

} // namespace coreplayer
