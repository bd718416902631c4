#pragma once

// The view client of the device's stage view: the soft keyboard, full
// screen, orientation and the stage's pixel sizes, answered by the stage
// view and the player.

#include "player/view/ViewClient.h"

namespace vyr {

class CTAppDescriptor;
class CTStageViewSide;
class CTWindowHost;

class CTViewClient : public coreplayer::ViewClient {
public:
    static constexpr char16_t kPasswordMask = u'\u25CF';

    // Takes the aspect ratio and the automatic turning from the descriptor.
    CTViewClient(coreplayer::View* view, CTWindowHost& host, CTStageViewSide& stageView,
                 CTAppDescriptor& descriptor);

    // The stage view shows no pointer, and takes no input-method settings.
    bool updateCursor() override { return false; }
    bool setTextInputEnabled(bool) override { return false; }
    std::string getImeConversionMode() override { return "UNKNOWN"; }
    bool setImeConversionMode(const std::string&) override { return false; }
    bool imeAcceptsKey(int32_t) override { return false; }

    // The stage view's text editing follows the stage's text fields.
    void onFocusEditText(bool focused) override;
    void onEditTextGlobalBoundsChanged(coreplayer::RichEdit* field, const coreplayer::SRECT& bounds, bool) override;
    bool editTextNeedsNewGlobalBounds(coreplayer::RichEdit* field) override;
    void onEditTextSelectionChanged(coreplayer::RichEdit* field) override;

    bool softKeyboardSupported() override { return true; }
    bool isKeyboardActive() override;
    bool raiseSoftKeyboard() override;
    bool lowerSoftKeyboard() override;
    void maskPasswordChars(uint16_t* entries, int32_t count) override;
    bool masksPasswords() override { return true; }

    bool isFullScreen() override;
    void setFullScreen(bool on, bool interactive) override;
    bool interactiveFullScreen() const { return m_interactiveFullScreen; }

    int32_t getOrientation() override;
    void setOrientation(int32_t orientation) override;
    bool turnsStage() override;
    void setAspectRatio(int32_t aspectRatio) override;
    int32_t getDeviceOrientation() override;
    bool getAutoOrients() override;
    void setAutoOrients(bool autoOrients) override;
    std::vector<std::string> getSupportedOrientations() override;

    // The stage's orientation by name; the device's, whose landscape sides
    // are named the other way round.
    static const char* stageOrientationName(int32_t orientation);
    static const char* deviceOrientationName(int32_t orientation);
    // "default" 1, "rotatedLeft" 4, "rotatedRight" 3, "upsideDown" 2, else 0.
    static int32_t orientationNamed(const std::string& name);
    void setOrientationNamed(const std::string& name);
    // "portrait", "landscape", any other name lets the stage turn freely.
    void setAspectRatioNamed(const std::string& name);
    std::string stageOrientationName() { return stageOrientationName(getOrientation()); }
    std::string deviceOrientationName() { return deviceOrientationName(getDeviceOrientation()); }

    // The first call answers true.
    bool needsInitialPaint() override;
    // The first paint only makes the view's display context.
    bool paintInitial() override;
    void getContentPixelSize(coreplayer::SRECT& out) override;
    void getDisplayPixelSize(coreplayer::SRECT& out) override { getContentPixelSize(out); }
    void getStagePixelRect(coreplayer::SRECT& stage, coreplayer::SRECT& pixels) override;
    void invalidateRect(const coreplayer::SRECT&) override;
    bool onPlayerStarted() override { return false; }
    // By the player's OpenGL ES kind, whatever kind the view asks for: an
    // OpenGL ES 2 or 3 context, else a software one.
    std::unique_ptr<coreplayer::DisplayContext> createDisplayContext(int32_t kind, uint32_t renderMode,
                                                                     const coreplayer::SRECT& size,
                                                                     const coreplayer::SRECT& pixelSize) override;
    // The stage view draws through it no more.
    void displayContextGoing(coreplayer::DisplayContext* context) override;
    // A surface with its own pixels on the heap; null when its pixels could
    // not be had.
    std::unique_ptr<coreplayer::PlatformBitmap> createSurface(int32_t width, int32_t height, uint32_t format,
                                                              uint32_t flags) override;

private:
    // Truncated towards zero.
    int32_t devicePixels(double points);

    CTWindowHost& m_host;
    CTStageViewSide& m_stageView;
    bool m_interactiveFullScreen = true;
    bool m_firstPaintTaken = false;
};

} // namespace vyr
