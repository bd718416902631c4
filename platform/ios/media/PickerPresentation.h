#pragma once

namespace host {
class UIView;
}

namespace vyr {

// What the system's pickers are presented over: the key window's root view
// controller's view (the stage view), or the key window itself while it has
// no root view controller; null without a key window.
host::UIView* pickerPresentationView();

} // namespace vyr
