#pragma once

// The player's view of one stage, between a display list and the platform.
// Whatever depends on the window goes to its client, which is never null:
// a NullViewClient serves it until the platform installs its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/geom/SRect.h"
#include "player/view/ViewClient.h"

namespace coreplayer {

class CorePlayer;
class DisplayContext;
class DisplayList;
class RichEdit;

class View {
public:
    View(CorePlayer* player, DisplayList* displayList);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    CorePlayer* player() const { return m_player; }
    DisplayList* displayList() const { return m_displayList; }
    ViewClient& client() const { return *m_client; }
    // The old client goes, and with it the orientations it reported; no
    // client at all brings the NullViewClient back.
    void setViewClient(std::unique_ptr<ViewClient> client);

    // Asked of the client once; later calls answer the kept list.
    const std::vector<std::string>& supportedOrientations();

    bool isTextInputEnabled() { return m_client->isTextInputEnabled(); }
    bool setTextInputEnabled(bool enabled) { return m_client->setTextInputEnabled(enabled); }
    std::string getImeConversionMode() { return m_client->getImeConversionMode(); }
    bool setImeConversionMode(const std::string& mode) { return m_client->setImeConversionMode(mode); }
    void resetIme() { m_client->resetIme(); }
    bool setImeMode(bool on) { return m_client->setImeMode(on); }
    void notifyTextReplaced(int32_t start, int32_t length) { m_client->notifyTextReplaced(start, length); }
    bool setImeCompositionString(const std::u16string& text) { return m_client->setImeCompositionString(text); }
    bool doImeConversion() { return m_client->doImeConversion(); }
    void onFocusEditText(bool focused) { m_client->onFocusEditText(focused); }
    void onEditTextGlobalBoundsChanged(RichEdit* field, const SRECT& bounds, bool flag)
    {
        m_client->onEditTextGlobalBoundsChanged(field, bounds, flag);
    }
    bool editTextNeedsNewGlobalBounds(RichEdit* field) { return m_client->editTextNeedsNewGlobalBounds(field); }
    void onEditTextSelectionChanged(RichEdit* field) { m_client->onEditTextSelectionChanged(field); }
    bool raiseSoftKeyboard() { return m_client->raiseSoftKeyboard(); }
    bool lowerSoftKeyboard() { return m_client->lowerSoftKeyboard(); }
    void setSoftKeyboardType(int32_t type) { m_client->setSoftKeyboardType(type); }
    bool isFullScreen() { return m_client->isFullScreen(); }
    bool isFullScreenInteractive() { return m_client->isFullScreenInteractive(); }
    int32_t getOrientation() { return m_client->getOrientation(); }
    void setOrientation(int32_t orientation) { m_client->setOrientation(orientation); }
    void setAspectRatio(int32_t aspectRatio) { m_client->setAspectRatio(aspectRatio); }
    int32_t getDeviceOrientation() { return m_client->getDeviceOrientation(); }
    bool getAutoOrients() { return m_client->getAutoOrients(); }
    void setAutoOrients(bool autoOrients) { m_client->setAutoOrients(autoOrients); }
    void getScaledContentPixelSize(SRECT& out, double scaleX, double scaleY)
    {
        m_client->getScaledContentPixelSize(out, scaleX, scaleY);
    }
    void getWindowContentPixelSize(SRECT& out) { m_client->getContentPixelSize(out); }
    bool onPlayerStarted() { return m_client->onPlayerStarted(); }

private:
    CorePlayer* m_player;
    DisplayList* m_displayList;
    std::unique_ptr<ViewClient> m_client;
    std::optional<std::vector<std::string>> m_orientationList;
};

} // namespace coreplayer
