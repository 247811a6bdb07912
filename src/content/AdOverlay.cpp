/*
 * Copies the state of the advert and consent services onto interface widgets once a frame.
 * update() fills in the full-screen card, the banner, the MREC and the consent dialog, and
 * remembers from frame to frame whether a rewarded advert was up and whether it paid, so that it
 * can show the outcome after the advert has gone. The helpers skip empty references.
 */
#include "content/AdOverlay.h"

#include <cmath>
#include <string>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/sdk/AdNetworkSdk.h"
#include "platform/sdk/MediationSdk.h"

namespace content {

namespace {

using engine::AdFormat;
using engine::Rect;
using engine::ScreenAnchor;

// Places a w by h box on a 1280 by 720 canvas, where column and row 0, 1 and 2 mean start, middle
// and end. A 640 by 80 banner at column 1, row 2 gets x = (1280 - 640) / 2 = 320 and y = 720 - 80
// = 640.
Rect anchored(ScreenAnchor a, float w, float h) {
  constexpr float kW = 1280, kH = 720;
  const int i = static_cast<int>(a);
  // Columns and rows of the nine anchors, in their order.
  static constexpr int kCol[] = {0, 1, 2, 1, 0, 2, 0, 1, 2};
  // Both tables are indexed by the enum's value, so they must change with its order; index 3 is
  // the centre, ahead of the middle row's left and right.
  static constexpr int kRow[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  const float x = kCol[i] == 0 ? 0 : kCol[i] == 1 ? (kW - w) / 2 : kW - w;
  const float y = kRow[i] == 0 ? 0 : kRow[i] == 1 ? (kH - h) / 2 : kH - h;
  return {x, y, w, h};
}

void setActive(const engine::Ref<engine::GameObject>& g, bool on) {
  if (engine::GameObject* o = g.get(); o && o->activeSelf() != on) o->setActive(on);
}

// Compared first, so that an unchanged text costs nothing a frame.
void setText(const engine::Ref<engine::Text>& t, std::string_view s) {
  if (engine::Text* x = t.get(); x && x->text != s) x->text = s;
}

// Moves a view's widgets to its anchor; the background is the colour the game set.
void placeView(const engine::MediationSdk::View* v, const engine::Ref<engine::GameObject>& root,
               const engine::Ref<engine::Image>& image, const engine::Ref<engine::Text>& text,
               float w, float h, const char* label) {
  // A view that is requested but not yet loaded stays hidden, and its widgets keep their old
  // placement.
  const bool shown = v && v->shown && v->loaded;
  setActive(root, shown);
  if (!shown) return;
  const Rect r = anchored(v->anchor, w, h);
  if (engine::Image* i = image.get()) {
    i->rect = r;
    // Only the banner has a background colour of its own; a clear one shows the card.
    const bool own = v->format == AdFormat::Banner && v->background.a > 0;
    i->color = own ? v->background : engine::Color{0.93f, 0.93f, 0.9f, 1};
  }
  if (engine::Text* t = text.get()) t->rect = r;
  setText(text, label);
}

}  // namespace

void AdOverlay::update() {
  auto& sdk = engine().service<engine::SdkRuntime>();
  const engine::MediationSdk& m = sdk.mediation();
  const engine::MediationSdk::FullScreen* s = m.onScreen();

  setActive(fullScreen, s != nullptr);
  if (s) {
    const bool rewarded = s->format == AdFormat::Rewarded;
    setText(title, rewarded                         ? "Rewarded video"
                   : s->format == AdFormat::AppOpen ? "Welcome back - advert"
                                                    : "Advert");
    // Clamped at zero and rounded up for display: 4.2 s left reads as 5 s.
    const float left = std::max(0.f, s->length - s->elapsed);
    if (rewarded) {
      setText(countdown,
              s->rewardGranted
                  ? "Reward earned"
                  : "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s");
      setText(hint, s->rewardGranted ? "Close to collect your reward"
                                     : "Close now and there is no reward");
    } else {
      setText(countdown, left > 0 ? std::to_string(static_cast<int>(std::ceil(left))) + " s" : "");
      setText(hint, "Stand-in advert - nothing leaves this machine");
    }
    // 6 s into a 15 s advert fills 0.4 of the bar; a length of zero shows it full instead of
    // dividing by zero.
    if (engine::Image* p = progress.get())
      p->setFillAmount(s->length > 0 ? s->elapsed / s->length : 1);
    // Saved while the advert is still up, because once s is null the branch below has only these
    // two to go by.
    wasRewarded_ = rewarded;
    rewardGranted_ = s->rewardGranted;
  } else if (wasOnScreen_ && wasRewarded_) {
    // Reached only on the first frame after a rewarded advert leaves the screen, so the timer is
    // started once per advert.
    outcomeLeft_ = kOutcomeSeconds;
    setText(outcomeText, rewardGranted_ ? "Reward earned" : "Skipped - no reward");
  }
  // Has to follow the check above, which needs the previous frame's value.
  wasOnScreen_ = s != nullptr;

  // Unscaled time lets the line run out even while the game's time scale is zero.
  outcomeLeft_ = std::max(0.f, outcomeLeft_ - engine::time::unscaledDeltaTime());
  setActive(outcome, outcomeLeft_ > 0);

  placeView(m.view(AdFormat::Banner), banner, bannerImage, bannerText, 640, 80,
            "Banner advert (stand-in)");
  placeView(m.view(AdFormat::MRec), mrec, mrecImage, mrecText, 300, 250, "MREC advert (stand-in)");
  setActive(consentDialog, sdk.consent().formShowing());
}

}  // namespace content
