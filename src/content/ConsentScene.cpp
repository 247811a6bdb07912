#include "content/ConsentScene.h"

#include <string>
#include <vector>

#include "content/AdStack.h"
#include "content/PlaceholderScene.h"
#include "content/SceneBuilder.h"
#include "gameplay/SceneNames.h"
#include "platform/ui/Dropdown.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"
#include "services/ToolKit_Consent_Form.h"

namespace content {

namespace {

using engine::GameObject;

constexpr float kBarSeconds = 4;
constexpr engine::Color kInk{0.1f, 0.1f, 0.15f, 1};

// One option a line: a button (its label is child 0) and its tick mark (child 1).
std::vector<engine::Ref<GameObject>> options(SceneBuilder& b, GameObject& parent,
                                             const std::vector<std::string>& labels, float x,
                                             float y, engine::Ref<ToolKit_Consent_Form> form,
                                             bool age) {
  std::vector<engine::Ref<GameObject>> out;
  for (size_t i = 0; i < labels.size(); ++i) {
    const int id = static_cast<int>(i);
    const engine::Rect r{x, y + 64.f * i, 420, 54};
    engine::Button& button = b.button((age ? "Age" : "Geography") + std::to_string(i), parent, r,
                                      labels[i], [form, id, age] {
                                        if (ToolKit_Consent_Form* f = form.get())
                                          age ? f->Age_Consent(id) : f->Geography_Consent(id);
                                      });
    GameObject& tick =
        b.image("Tick", button.gameObject(), {r.x + 12, r.y + 15, 24, 24}, {0.3f, 0.9f, 0.4f, 1})
            .gameObject();
    tick.setActive(i == 0);
    out.emplace_back(&button.gameObject());
  }
  return out;
}

engine::Dropdown& dropdown(SceneBuilder& b, GameObject& parent, const char* name,
                           std::vector<std::string> labels) {
  auto& d = b.object(name, &parent).addComponent<engine::Dropdown>();
  d.options = std::move(labels);
  return d;
}

}  // namespace

void buildConsentSplash(engine::Engine& e) {
  if (ProgressStore::current().getInt(progresskeys::kConcent) != 0) {
    buildPlaceholder(e, scenes::kConsentSplash, scenes::kIntroCutscene);
    ensureAdStack(e);
    return;
  }
  SceneBuilder b(e);
  GameObject& canvas = b.object("ConsentScreen");
  b.panel("Background", canvas, {0, 0, 1280, 720}, {0.9f, 0.92f, 0.95f, 1});
  b.text("Title", canvas, {240, 40, 800, 70}, "Before you play", 48, kInk);
  b.text("Body", canvas, {140, 110, 1000, 60},
         "Choose your age and where you are; the privacy form follows when the bar is full.", 24,
         kInk);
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
  form.SelectChildUserDropdown = &dropdown(b, choices, "Age", {"16 or older", "Under 16"});
  form.SelectDebugGeographyDropdown =
      &dropdown(b, choices, "Geography", {"Disabled", "EEA", "NotEEA"});
  choices.setActive(false);

  b.image("BarTrack", canvas, {240, 560, 800, 24}, {0.7f, 0.72f, 0.78f, 1});
  engine::Image& bar = b.image("Bar", canvas, {240, 560, 800, 24}, {0.16f, 0.42f, 0.85f, 1});
  bar.fillMethod = engine::Image::FillMethod::Horizontal;
  bar.setFillAmount(0);
  form.progressBar = &bar;
  // After a form closed without a choice, the way to ask again.
  b.button("Review", canvas, {490, 620, 300, 60}, "PRIVACY CHOICES", [ref] {
    if (ToolKit_Consent_Form* f = ref.get()) f->Submit_Consent_Form();
  });

  AdManager& facade = ensureAdStack(e, &form);
  (void)facade;
}

}  // namespace content
