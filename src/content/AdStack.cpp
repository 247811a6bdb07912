/*
 * Builds the advert objects in code: a root carrying the ids, facade, manager and analytics
 * components, with the canvas driven by AdOverlay below it. ensureAdStack() is the way in: it
 * registers the no-video popup's builder, then reuses a live AdManager or wires up a new stack
 * that outlasts scene changes. buildOverlay() stores the widgets in the overlay's references, and
 * its buttons talk straight to the SDK services.
 */
#include "content/AdStack.h"

#include "content/AdOverlay.h"
#include "content/SceneBuilder.h"
#include "platform/sdk/AdNetworkSdk.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/sdk/SdkRuntime.h"
#include "platform/ui/Canvas.h"
#include "services/AdManager.h"
#include "services/ClosePopup.h"
#include "services/Ids.h"
#include "services/OstrelAdManager.h"
#include "services/OstrelAnalytics.h"
#include "services/Resources.h"
#include "services/ToolKit_Consent_Form.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;

// Above every scene's own interface.
constexpr int kAdCanvasOrder = 100;
// Higher than the advert canvas, so the popup stays readable and closable over a banner.
constexpr int kPopupCanvasOrder = 110;

// The rectangles use the same 1280 by 720 space as anchored() in AdOverlay, so the two must change
// together.
void buildOverlay(SceneBuilder& b, GameObject& root) {
  GameObject& canvasObj = b.object("AdCanvas", &root);
  canvasObj.addComponent<engine::Canvas>().sortingOrder = kAdCanvasOrder;
  auto& o = canvasObj.addComponent<AdOverlay>();
  // The button callbacks below capture this reference, so the runtime has to outlive the canvas.
  engine::SdkRuntime& sdk = b.engine().service<engine::SdkRuntime>();

  GameObject& full = b.panel("FullScreenAd", canvasObj, {0, 0, 1280, 720}, {0.1f, 0.1f, 0.16f, 1});
  o.fullScreen = &full;
  o.title = &b.text("Title", full, {240, 220, 800, 90}, "Advert", 60);
  o.countdown = &b.text("Countdown", full, {240, 330, 800, 60}, "", 36);
  o.hint = &b.text("Hint", full, {240, 400, 800, 50}, "", 24, {0.75f, 0.78f, 0.85f, 1});
  // Shares the rectangle of the progress bar, so the part not yet filled shows as a dark track.
  b.image("Track", full, {240, 480, 800, 12}, {0.25f, 0.25f, 0.3f, 1});
  engine::Image& bar = b.image("Progress", full, {240, 480, 800, 12}, {0.95f, 0.75f, 0.2f, 1});
  // AdOverlay sets the fill to elapsed / length; at half time 400 of the 800 units are covered.
  bar.fillMethod = engine::Image::FillMethod::Horizontal;
  o.progress = &bar;
  o.closeButton =
      &b.button("Close", full, {1140, 24, 116, 56}, "CLOSE", [&sdk] { sdk.mediation().close(); });
  // The overlay component sits on the canvas object, not on this panel, so it keeps updating and
  // can show the panel again.
  full.setActive(false);

  GameObject& banner = b.object("Banner", &canvasObj);
  o.bannerImage = &banner.addComponent<engine::Image>();
  // The empty rectangle and text are placeholders: placeView() sets both whenever the banner is
  // shown.
  o.bannerText = &b.text("Text", banner, {}, "", 24, {0.1f, 0.1f, 0.12f, 1});
  o.banner = &banner;
  banner.setActive(false);

  GameObject& mrec = b.object("MREC", &canvasObj);
  o.mrecImage = &mrec.addComponent<engine::Image>();
  o.mrecText = &b.text("Text", mrec, {}, "", 22, {0.1f, 0.1f, 0.12f, 1});
  o.mrec = &mrec;
  mrec.setActive(false);

  GameObject& dialog = b.panel("ConsentDialog", canvasObj, {0, 0, 1280, 720}, {0, 0, 0, 0.6f});
  b.panel("Card", dialog, {310, 150, 660, 420}, {0.96f, 0.96f, 0.98f, 1});
  b.text("Title", dialog, {340, 170, 600, 60}, "Your privacy", 38, {0.1f, 0.1f, 0.15f, 1});
  b.text("Body", dialog, {340, 240, 600, 120},
         "Adverts pay for this game. May our partners use your data\nto show you adverts that "
         "suit you? You can change this later.",
         22, {0.2f, 0.2f, 0.25f, 1});
  using Choice = engine::ConsentService::Choice;
  // The three choices only inform the service; the dialog disappears when AdOverlay sees that
  // formShowing() has turned false.
  b.button("Consent", dialog, {350, 400, 280, 70}, "CONSENT",
           [&sdk] { sdk.consent().choose(Choice::Consent); });
  b.button("DoNotConsent", dialog, {650, 400, 280, 70}, "DO NOT CONSENT",
           [&sdk] { sdk.consent().choose(Choice::DoNotConsent); });
  b.button("Dismiss", dialog, {540, 490, 200, 56}, "LATER", [&sdk] { sdk.consent().dismiss(); });
  o.consentDialog = &dialog;
  dialog.setActive(false);

  GameObject& outcome =
      b.panel("Outcome", canvasObj, {440, 40, 400, 70}, {0.05f, 0.07f, 0.12f, 0.9f});
  o.outcomeText = &b.text("Text", outcome, {440, 40, 400, 70}, "", 30);
  o.outcome = &outcome;
  outcome.setActive(false);
}

}  // namespace

GameObject& buildNoVideoPopup(engine::Engine& e) {
  SceneBuilder b(e);
  GameObject& root = b.object("NoVideo");
  root.addComponent<engine::Canvas>().sortingOrder = kPopupCanvasOrder;
  GameObject& panel = b.panel("Panel", root, {0, 0, 1280, 720}, {0, 0, 0, 0.55f});
  b.panel("Card", panel, {390, 220, 500, 280});
  b.text("Message", panel, {410, 250, 460, 110}, "No video available\nright now. Try again later.",
         30);
  auto& close = root.addComponent<ClosePopup>();
  // The popup handed over is the root itself, so canvas, panel and card are treated as one.
  close.Popup = &root;
  // The callback holds a checked reference rather than a plain pointer, so a press after the
  // component is destroyed does nothing.
  engine::Ref<ClosePopup> ref(close);
  b.button("Close", panel, {540, 400, 200, 64}, "OK", [ref] {
    if (ClosePopup* c = ref.get()) c->Close_Popup();
  });
  return root;
}

AdManager& ensureAdStack(engine::Engine& e, ToolKit_Consent_Form* consentScreen) {
  // Done before the early return below, so the popup is registered even when an AdManager is
  // already live; the check avoids adding it twice.
  if (!Resources::has("NoVideo")) Resources::add("NoVideo", buildNoVideoPopup);
  if (AdManager* live = AdManager::Instance) {
    // A null argument leaves the consent screen already in place; a new one replaces it.
    if (consentScreen)
      if (OstrelAdManager* m = live->OstrelAdManager.get()) m->consentForm = consentScreen;
    return *live;
  }
  SceneBuilder b(e);
  GameObject& root = b.object("AdStack");
  auto& ids = root.addComponent<Ids>();
  auto& facade = root.addComponent<AdManager>();
  facade.ApplovinBannerPositions = engine::ScreenAnchor::BottomCenter;
  facade.ApplovinMRECPositions = engine::ScreenAnchor::CenterLeft;
  auto& manager = root.addComponent<OstrelAdManager>();
  auto& analytics = root.addComponent<OstrelAnalytics>();
  // Wired once both components exist, since manager and facade refer to each other.
  manager.Ids = &ids;
  manager.AdManager = &facade;
  manager.BannerColor = {0.1f, 0.1f, 0.12f, 1};
  if (consentScreen) manager.consentForm = consentScreen;
  facade.OstrelAdManager = &manager;
  facade.OstrelAnalytics = &analytics;
  buildOverlay(b, root);
  // Keeps the root, and the overlay canvas under it, across scene loads, so later callers can
  // share this stack.
  e.dontDestroyOnLoad(root);
  return facade;
}

}  // namespace content
