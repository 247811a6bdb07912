/*
 * Builds the settings panel row by row: graphics, controls, two volume sliders, mouse speed, look
 * inversion and three links. Small helpers make the labels, option rows and sliders. Graphics,
 * controls and volume changes are passed to frontend components, while mouse speed and inversion
 * go straight to ProgressStore. The handlers hold Ref handles and test them before use, since a
 * handler may be called after its target is gone.
 */
#include "content/SettingsPanel.h"

#include <string>
#include <vector>

#include "frontend/ToolKit_Controls.h"
#include "frontend/ToolKit_Main_Menu.h"
#include "frontend/ToolKit_Quality.h"
#include "frontend/ToolKit_Slider_Value.h"
#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Slider.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

namespace content {

namespace {

using engine::GameObject;
using engine::Ref;

// Columns in canvas units: labels start at kLeft, controls at kControls, and the option rows end
// at kRight.
constexpr float kLeft = 220, kRight = 1060, kControls = 430;
constexpr engine::Color kMark{0.35f, 0.9f, 0.45f, 1};
constexpr engine::Color kLabel{0.85f, 0.9f, 1, 1};

engine::Text& rowLabel(SceneBuilder& b, GameObject& panel, const char* name, const char* text,
                       float y) {
  // A width of 200 ends the label at x 420, 10 short of the controls.
  engine::Text& t = b.text(name, panel, {kLeft, y, 200, 50}, text, 26, kLabel);
  t.align = engine::TextAlign::Left;
  return t;
}

// One option entry a choice: child 0 its mark (a bar under it), child 1 its button.
template <class Picker>
std::vector<Ref<GameObject>> optionRow(SceneBuilder& b, GameObject& panel, const char* prefix,
                                       const std::vector<const char*>& labels, float y,
                                       Ref<Picker> picker) {
  std::vector<Ref<GameObject>> entries;
  const float gap = 10;
  // Four labels give (1060 - 430 - 30) / 4 = 150 each, at x 430, 590, 750 and 910; two give 310
  // each. The list must not be empty, as size() - 1 would wrap round.
  const float w = (kRight - kControls - gap * (labels.size() - 1)) / labels.size();
  for (size_t i = 0; i < labels.size(); ++i) {
    const int id = static_cast<int>(i);
    const float x = kControls + i * (w + gap);
    GameObject& entry = b.object(prefix + std::to_string(i), &panel);
    // Made before the button so that it is child 0. It starts hidden, so no choice is marked by
    // this function.
    b.image("Mark", entry, {x, y + 52, w, 6}, kMark).gameObject().setActive(false);
    // A Picker type must have a method of this name that takes the choice's index, whatever
    // setting it picks.
    b.button("Option", entry, {x, y, w, 50}, labels[i], [picker, id] {
      if (Picker* p = picker.get()) p->ToolKit_Quality_Settings_Menu_Quality_Set_Btn(id);
    });
    // An entry's place in the list equals the id its button sends.
    entries.emplace_back(&entry);
  }
  return entries;
}

engine::Slider& slider(SceneBuilder& b, GameObject& panel, const char* name, float y, float lo,
                       float hi) {
  auto& s = b.object(name, &panel).addComponent<engine::Slider>();
  // The bar is centred in a row 50 high, with 15 above and below, and ends at x 930, 20 short of
  // the value text.
  s.rect = {kControls, y + 15, 500, 20};
  s.color = {0.16f, 0.42f, 0.85f, 1};
  s.setMinValue(lo);
  s.setMaxValue(hi);
  return s;
}

engine::Text& valueText(SceneBuilder& b, GameObject& panel, const char* name, float y) {
  engine::Text& t = b.text(name, panel, {950, y, 110, 50}, "", 24, kLabel);
  t.align = engine::TextAlign::Right;
  return t;
}

void levelSlider(SceneBuilder& b, GameObject& panel, const char* name, const char* label, float y,
                 bool music) {
  // The joined name is a temporary that lasts until rowLabel returns, by which time it has been
  // copied into a std::string.
  rowLabel(b, panel, (std::string(name) + "Label").c_str(), label, y);
  engine::Slider& s = slider(b, panel, name, y, 0, 1);
  auto& keeper = s.gameObject().addComponent<ToolKit_Slider_Value>();
  // One component type serves both sliders, with exactly one of the two flags set.
  keeper.isMusic = music;
  keeper.isSound = !music;
  keeper.toolKit_Slider_Value_Slider = &s;
  keeper.toolKit_Slider_Value_Text = &valueText(b, panel, "Value", y);
  Ref<ToolKit_Slider_Value> ref(keeper);
  // The new value is not passed on, as the keeper was given the slider itself above.
  s.onValueChanged.addListener([ref](float) {
    if (ToolKit_Slider_Value* k = ref.get()) k->ToolKit_Slider_Value_Change_Value();
  });
}

std::string invertLabel(bool on) {
  return on ? "INVERTED" : "NORMAL";
}

}  // namespace

// Rows are placed in canvas coordinates, not as offsets from the box. The box spans x 200 to 1080
// and y 70 to 670, so a new row has to fit within that.
void buildSettingsPanel(SceneBuilder& b, GameObject& menuPanel) {
  // Everything sits on one box held in the middle, so that the rows keep together on any
  // screen shape instead of each going to its nearest edge.
  GameObject& panel = b.panel("Box", menuPanel, {200, 70, 880, 600}, {0.05f, 0.07f, 0.12f, 0.94f});
  auto* box = panel.getComponent<engine::Image>();
  box->anchorX = box->anchorY = engine::Anchor::Middle;
  b.text("Title", panel, {200, 80, 880, 60}, "SETTINGS", 40);

  // Added before its row is built, because the buttons there capture a Ref to it; the finished
  // entries are then handed back to it.
  auto& quality = panel.addComponent<ToolKit_Quality>();
  rowLabel(b, panel, "QualityLabel", "Graphics", 150);
  quality.toolKit_Quality_Settings_Menu_Quality = optionRow(
      b, panel, "Quality", {"LOW", "MEDIUM", "HIGH", "ULTRA"}, 150, Ref<ToolKit_Quality>(quality));

  auto& controls = panel.addComponent<ToolKit_Controls>();
  rowLabel(b, panel, "ControlsLabel", "Controls", 225);
  controls.ToolKit_Controls_Settings_Menu_Quality = optionRow(
      b, panel, "Controls", {"KEYS + MOUSE", "TOUCH"}, 225, Ref<ToolKit_Controls>(controls));

  levelSlider(b, panel, "Music", "Music", 300, true);
  levelSlider(b, panel, "Sound", "Sound", 360, false);

  // The look settings the window reads every frame.
  rowLabel(b, panel, "MouseLabel", "Mouse speed", 420);
  ProgressStore& store = ProgressStore::current();
  engine::Slider& mouse = slider(b, panel, "MouseSensitivity", 420, 0.1f, 3);
  engine::Text& mouseValue = valueText(b, panel, "MouseValue", 420);
  // Set before the listener is added, so building the panel does not write the setting back. That
  // is also why the text below is filled in by hand.
  mouse.setValue(store.getFloat(progresskeys::kMouseSensitivity, 1));
  mouseValue.text = frontend::sliderValueText(mouse.value());
  Ref<engine::Text> mouseValueRef(mouseValue);
  mouse.onValueChanged.addListener([mouseValueRef](float v) {
    ProgressStore::current().setFloat(progresskeys::kMouseSensitivity, v);
    if (engine::Text* t = mouseValueRef.get()) t->text = frontend::sliderValueText(v);
  });

  rowLabel(b, panel, "InvertLabel", "Look up/down", 480);
  engine::Button& invert = b.button("InvertY", panel, {kControls, 480, 300, 50},
                                    invertLabel(store.getInt(progresskeys::kInvertY) != 0));
  Ref<engine::Button> invertRef(invert);
  invert.onClick.addListener([invertRef] {
    ProgressStore& s = ProgressStore::current();
    // A stored 0 turns inversion on and writes 1; any other value turns it off and writes 0.
    const bool on = s.getInt(progresskeys::kInvertY) == 0;
    s.setInt(progresskeys::kInvertY, on ? 1 : 0);
    // The label is the child that SceneBuilder::button made, so its name has to match the one used
    // there.
    if (engine::Button* btn = invertRef.get())
      if (auto* label = btn->gameObject().transform().find("Text"))
        if (auto* t = label->gameObject().getComponent<engine::Text>()) t->text = invertLabel(on);
  });

  // The links, through the application's checked opener only.
  auto& links = panel.addComponent<ToolKit_Main_Menu>();
  links.toolKit_Main_Menu_Privacy_Policy_URL = "https://shiftbot.example.org/privacy";
  links.toolKit_Main_Menu_Rate_Us_URL = "https://shiftbot.example.org/rate";
  links.toolKit_Main_Menu_More_Games_URL = "https://shiftbot.example.org/games";
  Ref<ToolKit_Main_Menu> linksRef(links);
  struct Link {
    const char* name;
    const char* label;
    // A pointer to a member function lets one handler serve the three buttons.
    void (ToolKit_Main_Menu::*open)();
  };
  const Link rows[] = {
      {"PrivacyPolicy", "PRIVACY POLICY", &ToolKit_Main_Menu::ToolKit_Main_Menu_Privacy_Policy_Btn},
      {"RateUs", "RATE US", &ToolKit_Main_Menu::ToolKit_Main_Menu_Rate_Us_Btn},
      {"MoreGames", "MORE GAMES", &ToolKit_Main_Menu::ToolKit_Main_Menu_More_Games_Btn},
  };
  for (int i = 0; i < 3; ++i) {
    // Copied because the handler outlives rows; the copied name pointers stay valid, being string
    // literals.
    const Link l = rows[i];
    // Steps of 285 with a width of 270 leave gaps of 15: x is 220, 505 and 790, and the last
    // button ends at 1060, which is kRight.
    b.button(l.name, panel, {kLeft + i * 285.f, 580, 270, 56}, l.label, [linksRef, l] {
      if (ToolKit_Main_Menu* m = linksRef.get()) (m->*l.open)();
    });
  }
}

}  // namespace content
