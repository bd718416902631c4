#pragma once

// The client a view holds until its platform installs one: it reports
// text input on and refuses everything else that needs a window.

#include "player/view/ViewClient.h"

namespace coreplayer {

class NullViewClient : public ViewClient {
public:
    explicit NullViewClient(View* view) : ViewClient(view) {}

    bool updateCursor() override { return false; }
    bool setTextInputEnabled(bool enabled) override { return false; }
    std::string getImeConversionMode() override { return "UNKNOWN"; }
    bool setImeConversionMode(const std::string& mode) override { return false; }
    bool imeAcceptsKey(int32_t argument) override { return false; }
    void resetImeForContent(int32_t contentSwfVersion) override {}
    void resetIme() override {}
    bool isFullScreen() override { return false; }
    void setFullScreen(bool on, bool interactive) override {}
    bool isFullScreenInteractive() override { return false; }
    bool canPaint() override { return false; }
    bool paintFinished() override { return false; }
    bool paintInitial() override { return false; }
    void getContentPixelSize(SRECT& out) override {}
    void getDisplayPixelSize(SRECT& out) override {}
    void getStagePixelRect(SRECT& stage, SRECT& pixels) override {}
    void invalidateRect(const SRECT& rect) override {}
    bool onPlayerStarted() override { return false; }
    std::unique_ptr<DisplayContext> createDisplayContext(int32_t kind, uint32_t renderMode, const SRECT& size,
                                                         const SRECT& pixelSize) override;
    std::unique_ptr<PlatformBitmap> createSurface(int32_t width, int32_t height, uint32_t format,
                                                  uint32_t flags) override;
};

} // namespace coreplayer
