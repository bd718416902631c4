#pragma once

#include <cstdint>

namespace vyr {

// A link of the shell's responder chain. The orientation and full-screen
// questions travel up the chain to the view controller that answers them;
// a chain that ends before one answers 0 and NO and ignores the setters.
class CTResponder {
public:
    virtual ~CTResponder() = default;

    virtual CTResponder* nextResponder() const = 0;

    virtual int64_t orientation() const;
    virtual void setOrientation(int64_t orientation);
    virtual int64_t pendingOrientation() const;
    virtual bool autoOrients() const;
    virtual void setAutoOrients(bool autoOrients);
    virtual int32_t aspectRatio() const;
    virtual void setAspectRatio(int32_t aspectRatio);
    virtual bool isReorienting() const;

    virtual bool isFullScreen() const;
    virtual void setFullScreen(bool fullScreen);
};

} // namespace vyr
