/*
 * Builds the start-up scene in one of two shapes, chosen by a stored flag. Both get the optimizer,
 * the splash component and a hidden loading screen for it. Without stored consent a consent form
 * is built too, and the same form goes to the splash and to the advert stack. The form's widgets
 * are handed over as pointers, while its buttons call back into it through a reference they check
 * at each press.
 */
#include "content/ConsentScene.h"

#include <string>
#include <vector>

#include "content/AdStack.h"
#include "content/SceneBuilder.h"
#include "frontend/ToolKit_Optimizer.h"
#include "frontend/ToolKit_Splash.h"
#include "platform/ui/Dropdown.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"
#include "services/ToolKit_Consent_Form.h"

namespace content {

namespace {

using engine::GameObject;

constexpr float kBarSeconds = 4;
constexpr float kSplashSeconds = 2;
constexpr float kOptimizerDelay = 0.5f;
constexpr engine::Color kInk{0.1f, 0.1f, 0.15f, 1};

// One option a line: a button (its label is child 0) and its tick mark (child 1).
std::vector<engine::Ref<GameObject>> options(SceneBuilder& b, GameObject& parent,
                                             const std::vector<std::string>& labels, float x,
                                             float y, engine::Ref<ToolKit_Consent_Form> form,
                                             bool age) {
  // Kept in label order, so an index into this list is also the id its button passes to the form.
  std::vector<engine::Ref<GameObject>> out;
  for (size_t i = 0; i < labels.size(); ++i) {
    const int id = static_cast<int>(i);
    // Rows are 54 high on a step of 64, which leaves gaps of 10: from y 240 they start at 240, 304
    // and 368.
    const engine::Rect r{x, y + 64.f * i, 420, 54};
    engine::Button& button = b.button((age ? "Age" : "Geography") + std::to_string(i), parent, r,
                                      labels[i], [form, id, age] {
                                        if (ToolKit_Consent_Form* f = form.get())
                                          age ? f->Age_Consent(id) : f->Geography_Consent(id);
                                      });
    // The rectangle is in the same screen space as the button's, not relative to it; 15 down
    // centres a 24 high mark in a 54 high row.
    GameObject& tick =
        b.image("Tick", button.gameObject(), {r.x + 12, r.y + 15, 24, 24}, {0.3f, 0.9f, 0.4f, 1})
            .gameObject();
    // Only the first row starts ticked.
    tick.setActive(i == 0);
    out.emplace_back(&button.gameObject());
  }
  return out;
}

// Holds a list of choices and nothing to draw: the object gets no image or label.
engine::Dropdown& dropdown(SceneBuilder& b, GameObject& parent, const char* name,
                           std::vector<std::string> labels) {
  auto& d = b.object(name, &parent).addComponent<engine::Dropdown>();
  d.options = std::move(labels);
  return d;
}

ToolKit_Consent_Form& buildConsentScreen(SceneBuilder& b) {
  GameObject& canvas = b.object("ConsentScreen");
  b.panel("Background", canvas, {0, 0, 1280, 720}, {0.9f, 0.92f, 0.95f, 1});
  b.text("Title", canvas, {240, 40, 800, 70}, "Before you play", 48, kInk);
  b.text("Body", canvas, {140, 110, 1000, 60},
         "Choose your age and where you are; the privacy form follows when the bar is full.", 24,
         kInk);
  // The form has to exist before the options, as their handlers capture a reference to it.
  auto& form = canvas.addComponent<ToolKit_Consent_Form>();
  engine::Ref<ToolKit_Consent_Form> ref(form);
  form.waitTime = kBarSeconds;

  b.text("AgeTitle", canvas, {140, 190, 420, 40}, "Your age", 28, kInk);
  form.ageConsentCheckbox = options(b, canvas, {"16 or older", "Under 16"}, 140, 240, ref, true);
  b.text("GeographyTitle", canvas, {720, 190, 420, 40}, "Where you are", 28, kInk);
  form.geographyCheckbox =
      options(b, canvas, {"Where this machine is", "Inside the EEA", "Outside the EEA"}, 720, 240,
              ref, false);

  // The choices as the consent request reads them; not shown, the options above are.
  GameObject& choices = b.object("Choices", &canvas);
  // The entries keep the order of the option rows, so id 1 means "Under 16" here and "EEA" in the
  // geography list below.
  form.SelectChildUserDropdown = &dropdown(b, choices, "Age", {"16 or older", "Under 16"});
  form.SelectDebugGeographyDropdown =
      &dropdown(b, choices, "Geography", {"Disabled", "EEA", "NotEEA"});
  choices.setActive(false);

  b.image("BarTrack", canvas, {240, 560, 800, 24}, {0.7f, 0.72f, 0.78f, 1});
  // Lies exactly over the track and starts empty, so the track shows until the fill grows across
  // it.
  engine::Image& bar = b.image("Bar", canvas, {240, 560, 800, 24}, {0.16f, 0.42f, 0.85f, 1});
  bar.fillMethod = engine::Image::FillMethod::Horizontal;
  bar.setFillAmount(0);
  form.progressBar = &bar;
  // After a form closed without a choice, the way to ask again.
  b.button("Review", canvas, {490, 620, 300, 60}, "PRIVACY CHOICES", [ref] {
    if (ToolKit_Consent_Form* f = ref.get()) f->Submit_Consent_Form();
  });
  return form;
}

}  // namespace

void buildConsentSplash(engine::Engine& e) {
  SceneBuilder b(e);
  // Any stored value but zero counts as consent.
  const bool consented = ProgressStore::current().getInt(progresskeys::kConcent) != 0;
  GameObject& root = b.object("Splash");
  root.addComponent<ToolKit_Optimizer>().waitTime = kOptimizerDelay;
  auto& splash = root.addComponent<ToolKit_Splash>();
  splash.splash_Wait_Timer = kSplashSeconds;

  // Later starts: the title and a loading bar, then the intro.
  GameObject& screen = b.hidden("SplashScreen");
  b.panel("Background", screen, {0, 0, 1280, 720}, {0.05f, 0.08f, 0.14f, 1});
  b.text("Title", screen, {240, 240, 800, 120}, "SHIFTBOT", 96);
  b.text("Tagline", screen, {240, 360, 800, 50}, "Robot. Car. Bike. Dinosaur.", 30,
         {0.75f, 0.82f, 0.95f, 1});
  b.image("BarTrack", screen, {340, 600, 600, 14}, {0.2f, 0.24f, 0.32f, 1});
  engine::Image& splashBar = b.image("Bar", screen, {340, 600, 600, 14}, {0.3f, 0.7f, 1, 1});
  splashBar.fillMethod = engine::Image::FillMethod::Horizontal;
  splashBar.setFillAmount(0);
  splash.splashscreen = &screen;
  splash.progressBar = &splashBar;

  // Until consent has been stored once the consent screen comes first; once it has, its form
  // would only be hidden, so it is not built.
  if (consented) {
    // No consent screen is passed here, and the splash's consentform is left as it was.
    ensureAdStack(e);
    return;
  }
  ToolKit_Consent_Form& form = buildConsentScreen(b);
  splash.consentform = &form.gameObject();
  // Comes after the form is built, because the stack is given its address.
  ensureAdStack(e, &form);
}

}  // namespace content
