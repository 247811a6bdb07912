/*
 * Runs a short countdown after the close press and then destroys the popup; a negative closingIn_
 * means that no close is pending.
 */
#include "services/ClosePopup.h"

#include "platform/core/Engine.h"

bool ClosePopup::callMethod(std::string_view name) {
  return dispatch(this, name, {{"Close_Popup", &ClosePopup::Close_Popup}});
}

void ClosePopup::Close_Popup() {
  // A second press during the countdown is ignored, so it cannot postpone the close.
  if (closingIn_ < 0) closingIn_ = kDelay;
}

void ClosePopup::update() {
  if (closingIn_ < 0) return;
  closingIn_ -= engine::time::unscaledDeltaTime();
  if (closingIn_ > 0) return;
  closingIn_ = -1;
  if (engine::GameObject* p = Popup.get()) engine().destroy(*p);
}
