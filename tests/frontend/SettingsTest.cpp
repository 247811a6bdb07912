// The settings components, each on a small fixture, and the settings panel the menu shows.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/SceneBuilder.h"
#include "content/SettingsPanel.h"
#include "frontend/AnimationButton.h"
#include "frontend/CharacterRotator.h"
#include "frontend/ToolKit_Controls.h"
#include "frontend/ToolKit_Main_Menu.h"
#include "frontend/ToolKit_Quality.h"
#include "frontend/ToolKit_Slider_Value.h"
#include "frontend/Toolkit_Score.h"
#include "platform/anim/AnimatorController.h"
#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/storage/KeyValueBackend.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60;

// The new store becomes the current one, which is how components created afterwards reach it
// without being given it. The returned reference is for this store only, so each case takes a new
// one.
ProgressStore& freshStore() {
  return ProgressStore::install(std::make_unique<MemoryKeyValueBackend>());
}

// Option entries whose child 0 is the mark.
std::vector<Ref<GameObject>> entries(Engine& eng, int n) {
  // The mark is the only child made for an entry, which makes it child 0, the one that marked()
  // looks at.
  std::vector<Ref<GameObject>> out;
  for (int i = 0; i < n; ++i) {
    GameObject& e = eng.createObject("Entry" + std::to_string(i));
    eng.createObject("Mark", &e.transform());
    out.emplace_back(&e);
  }
  return out;
}

// Lists the marked entries in rising order, so comparing with the expected list also catches a
// second mark left on or a missing one.
std::vector<int> marked(const std::vector<Ref<GameObject>>& es) {
  std::vector<int> out;
  for (size_t i = 0; i < es.size(); ++i)
    if (es[i]->transform().child(0)->gameObject().activeSelf()) out.push_back(static_cast<int>(i));
  return out;
}

TEST(QualitySettingTest, StartMarksAndAppliesTheStoredLevelAndAPickIsStored) {
  const struct {
    const char* name;
    // A stored value below 0 means the key is not written at all, which should start at level 0.
    int stored, pick;
    std::vector<int> markedAtStart;
    int levelAtStart;
    std::vector<int> markedAfterPick;
    int levelAfterPick;
  } cases[] = {
      {"stored 2, pick 0", 2, 0, {2}, 2, {0}, 0},
      {"nothing stored, pick 3", -1, 3, {0}, 0, {3}, 3},
      // A hand-edited level the engine lacks: refused with a warning, nothing marked.
      {"stored 9 kept out", 9, 1, {}, 3, {1}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressStore& store = freshStore();
    if (c.stored >= 0) store.setInt(progresskeys::kQuality, c.stored);
    Engine eng;
    Application& app = eng.service<Application>();
    // Starts the engine at level 3, which no valid row expects at start, so levels 2 and 0 can
    // only come from the component. In the refused case the same 3 must still be there.
    app.setQualityLevel(3, false);
    LogCapture logs;
    auto& q = eng.createObject("Quality").addComponent<ToolKit_Quality>();
    // The entries must be in place before the first frame, since that is when the component marks
    // the stored one.
    q.toolKit_Quality_Settings_Menu_Quality = entries(eng, 4);
    eng.frame(kFrame);
    EXPECT_EQ(marked(q.toolKit_Quality_Settings_Menu_Quality), c.markedAtStart);
    EXPECT_EQ(app.qualityLevel(), c.levelAtStart);
    // Only the refused level has to warn; the other rows must have applied a real change, reported
    // as an expensive one.
    if (c.stored == 9) {
      EXPECT_TRUE(logs.contains(LogLevel::Warning, "quality level 9 does not exist"));
    } else {
      EXPECT_TRUE(app.lastQualityChangeWasExpensive());
    }
    // One pick has three effects to check: the key, the single mark and the engine's level. After
    // the refused start it must work as usual.
    q.ToolKit_Quality_Settings_Menu_Quality_Set_Btn(c.pick);
    EXPECT_EQ(store.getInt(progresskeys::kQuality), c.pick);
    EXPECT_EQ(marked(q.toolKit_Quality_Settings_Menu_Quality), c.markedAfterPick);
    EXPECT_EQ(app.qualityLevel(), c.levelAfterPick);
  }
}

// There are two entries, so the pick of 2 lies outside them: it is stored all the same, and the
// earlier mark goes away with no new one. A stored -1 likewise marks nothing at start.
TEST(ControlsSettingTest, MarksTheStoredSchemeAndAnIdOutsideTheEntriesMarksNone) {
  const struct {
    int stored, pick;
    std::vector<int> atStart, afterPick;
  } cases[] = {{1, 0, {1}, {0}}, {0, 2, {0}, {}}, {-1, 1, {}, {1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pick);
    ProgressStore& store = freshStore();
    store.setInt(progresskeys::kControls, c.stored);
    Engine eng;
    auto& ctl = eng.createObject("Controls").addComponent<ToolKit_Controls>();
    ctl.ToolKit_Controls_Settings_Menu_Quality = entries(eng, 2);
    eng.frame(kFrame);
    EXPECT_EQ(marked(ctl.ToolKit_Controls_Settings_Menu_Quality), c.atStart);
    ctl.ToolKit_Quality_Settings_Menu_Quality_Set_Btn(c.pick);
    EXPECT_EQ(store.getInt(progresskeys::kControls), c.pick);
    EXPECT_EQ(marked(ctl.ToolKit_Controls_Settings_Menu_Quality), c.afterPick);
  }
}

TEST(SliderValueTest, StartsFromTheStoredLevelAndStoresOnlyItsOwnKey) {
  const struct {
    const char* name;
    bool music, sound;
    // A stored level below 0 stands for a key that is not written. startValue is what the slider
    // shows after the first frame, and moved is where it is then set.
    float storedMusic, storedSound, startValue, moved;
    bool hasMusic, hasSound;
    const char* shown;
  } cases[] = {
      {"music", true, false, 0.25f, 0.75f, 0.25f, 0.5f, true, false, "0.5"},
      {"sound only never touches music", false, true, -1, 0.75f, 0.75f, 1, false, true, "1"},
      {"both: the sound value wins at start", true, true, 0.25f, 0.75f, 0.75f, 0.5f, true, true,
       "0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressStore& store = freshStore();
    if (c.storedMusic >= 0) store.setFloat(progresskeys::kMusic, c.storedMusic);
    if (c.storedSound >= 0) store.setFloat(progresskeys::kSound, c.storedSound);
    Engine eng;
    GameObject& g = eng.createObject("Slider");
    auto& slider = g.addComponent<Slider>();
    auto& label = eng.createObject("Value").addComponent<Text>();
    auto& keeper = g.addComponent<ToolKit_Slider_Value>();
    keeper.isMusic = c.music;
    keeper.isSound = c.sound;
    keeper.toolKit_Slider_Value_Slider = &slider;
    keeper.toolKit_Slider_Value_Text = &label;
    // The listener holds a Ref and tests it before the call, so it does nothing if the component
    // has gone by the time the slider changes.
    Ref<ToolKit_Slider_Value> ref(keeper);
    slider.onValueChanged.addListener([ref](float) {
      if (ref) ref->ToolKit_Slider_Value_Change_Value();
    });
    // The first frame loads the stored level into the slider. With both flags set the sound level
    // is the one left showing, so 0.75 and not 0.25.
    eng.frame(kFrame);
    EXPECT_FLOAT_EQ(slider.value(), c.startValue);
    slider.setValue(c.moved);
    // The label drops trailing zeros: 0.5 and 1, not 1.0.
    EXPECT_EQ(label.text, c.shown);
    if (c.music) EXPECT_FLOAT_EQ(store.getFloat(progresskeys::kMusic), c.moved);
    if (c.sound) EXPECT_FLOAT_EQ(store.getFloat(progresskeys::kSound), c.moved);
    // A sound slider must not create the music key, neither when it starts nor when it is moved.
    if (!c.music) EXPECT_EQ(store.hasKey(progresskeys::kMusic), c.storedMusic >= 0);
    // For the music slider the stored sound level must still be 0.75 after the move to 0.5.
    if (!c.sound) EXPECT_FLOAT_EQ(store.getFloat(progresskeys::kSound), c.storedSound);
  }
}

TEST(ScoreKeeperTest, AddsAndSubtractsThroughTheStoreAndMayGoBelowZero) {
  ProgressStore& store = freshStore();
  store.setInt(progresskeys::kTotalScore, 30);
  Engine eng;
  auto& score = eng.createObject("Score").addComponent<Toolkit_Score>();
  // Checked before any frame has run, so the instance must be set as soon as the component is
  // added; the stored total is only checked after the frame.
  EXPECT_EQ(Toolkit_Score::Instance, &score);
  eng.frame(kFrame);
  EXPECT_EQ(score.toolKit_Total_Score, 30);
  const struct {
    bool add;
    int by, total;
  } steps[] = {{true, 20, 50}, {false, 80, -30}, {false, 5, -35}, {true, 35, 0}};
  // The steps run on from the stored 30: plus 20 is 50, minus 80 is -30, minus 5 is -35, plus 35
  // is 0. The key and both fields must agree after each one.
  for (const auto& s : steps) {
    s.add ? score.Toolkit_Score_Add_Score(s.by) : score.Toolkit_Score_Sub_Score(s.by);
    EXPECT_EQ(store.getInt(progresskeys::kTotalScore), s.total);
    EXPECT_EQ(score.currentScore, s.total);
    EXPECT_EQ(score.toolKit_Total_Score, s.total);
  }
  // At the 32-bit edge the total stops instead of wrapping round.
  score.Toolkit_Score_Sub_Score(2147483647);
  // The total was 0, so the first subtraction brings it to -2147483647, one above the lowest
  // value. Taking off 100 more would pass the edge and must stop on it.
  score.Toolkit_Score_Sub_Score(100);
  // Written as a subtraction because 2147483648 does not fit in an int before the minus sign is
  // applied.
  EXPECT_EQ(store.getInt(progresskeys::kTotalScore), -2147483647 - 1);
}

TEST(MainMenuFlowTest, EachStepLeavesExactlyOneScreenShownAndBackReturnsOneStep) {
  ProgressStore& store = freshStore();
  Engine eng;
  auto& m = eng.createObject("Menu").addComponent<ToolKit_Main_Menu>();
  const char* names[] = {"Main",        "Mode",   "Weather",  "Enviorment",
                         "Difficulity", "Garage", "Settings", "Exit"};
  // Must keep the same order as the names above, since the loop below pairs them by index.
  Ref<GameObject>* slots[] = {
      &m.toolKit_Main_Menu_Main_Menu_Screen,        &m.toolKit_Main_Menu_Mode_Menu_Screen,
      &m.toolKit_Main_Menu_Weather_Menu_Screen,     &m.toolKit_Main_Menu_Enviorment_Menu_Screen,
      &m.toolKit_Main_Menu_Difficulity_Menu_Screen, &m.toolKit_Main_Menu_Garge_Menu_Screen,
      &m.toolKit_Main_Menu_Settings_Menu_Screen,    &m.toolKit_Main_Menu_Exit_Menu_Screen};
  std::vector<GameObject*> screens;
  for (int i = 0; i < 8; ++i) {
    screens.push_back(&eng.createObject(names[i]));
    // Only the main screen starts active, as the steps expect to leave from there.
    screens.back()->setActive(i == 0);
    *slots[i] = screens.back();
  }
  // Joins the names of all active screens, so two at once read as, for example, Mode+Weather and
  // none as an empty text. One comparison therefore checks both which screen is shown and that it
  // is alone.
  auto shown = [&] {
    std::string out;
    for (GameObject* s : screens)
      if (s->activeSelf()) out += (out.empty() ? "" : "+") + s->name;
    return out;
  };
  // The steps depend on each other. Mode, weather and environment are each chosen, left by Back
  // and chosen again with another number, so that the later choice can be told from the earlier
  // one.
  const struct {
    std::function<void()> press;
    const char* shown;
  } steps[] = {
      {[&] { m.ToolKit_Main_Menu_Play_Btn(); }, "Mode"},
      {[&] { m.ToolKit_Main_Menu_Mode_Btn(2); }, "Weather"},
      {[&] { m.ToolKit_Main_Menu_Weather_Back_Btn(); }, "Mode"},
      {[&] { m.ToolKit_Main_Menu_Mode_Btn(1); }, "Weather"},
      {[&] { m.ToolKit_Main_Menu_Weather_Btn(4); }, "Enviorment"},
      {[&] { m.ToolKit_Main_Menu_Enviorment_Back_Btn(); }, "Weather"},
      {[&] { m.ToolKit_Main_Menu_Weather_Btn(5); }, "Enviorment"},
      {[&] { m.ToolKit_Main_Menu_Enviorment_Btn(6); }, "Difficulity"},
      {[&] { m.ToolKit_Main_Menu_Difficulity_Back_Btn(); }, "Enviorment"},
      {[&] { m.ToolKit_Main_Menu_Enviorment_Btn(7); }, "Difficulity"},
      {[&] { m.ToolKit_Main_Menu_Difficulity_Btn(8); }, "Garage"},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].press();
    EXPECT_EQ(shown(), steps[i].shown) << "step " << i;
  }
  // The second choices must have replaced the first: 1 over 2, 5 over 4 and 7 over 6. Difficulity
  // is chosen once, with 8.
  EXPECT_EQ(store.getInt(progresskeys::kMode), 1);
  EXPECT_EQ(store.getInt(progresskeys::kWeather), 5);
  EXPECT_EQ(store.getInt(progresskeys::kEnviorment), 7);
  EXPECT_EQ(store.getInt(progresskeys::kDifficulity), 8);

  // The first walk ended on the garage, so the main screen is put back by hand before the side
  // screens are tried.
  for (GameObject* s : screens) s->setActive(s == screens[0]);
  const struct {
    std::function<void()> press;
    const char* shown;
  } side[] = {
      {[&] { m.ToolKit_Main_Menu_Settings_Btn(); }, "Settings"},
      {[&] { m.ToolKit_Main_Menu_Settings_Back_Btn(); }, "Main"},
      {[&] { m.ToolKit_Main_Menu_Play_Btn(); }, "Mode"},
      {[&] { m.ToolKit_Main_Menu_Mode_Back_Btn(); }, "Main"},
      {[&] { m.ToolKit_Main_Menu_Exit_Btn(); }, "Exit"},
      {[&] { m.ToolKit_Main_Menu_Exit_Back_Btn(); }, "Main"},
  };
  for (size_t i = 0; i < std::size(side); ++i) {
    side[i].press();
    EXPECT_EQ(shown(), side[i].shown) << "side step " << i;
  }
  // The exit screen has been opened and left by now, and that alone must not ask to quit; only the
  // Yes button does.
  EXPECT_FALSE(eng.quitRequested);
  m.ToolKit_Main_Menu_Exit_Yes_Btn();
  EXPECT_TRUE(eng.quitRequested);
}

TEST(MainMenuFlowTest, LinksOpenOnlyThroughTheCheckedOpener) {
  freshStore();
  Engine eng;
  std::vector<std::vector<std::string>> started;
  // Records each whole command instead of starting it, so both the program and its arguments can
  // be compared.
  eng.service<Application>().setLauncher([&](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return true;
  });
  auto& m = eng.createObject("Menu").addComponent<ToolKit_Main_Menu>();
  m.toolKit_Main_Menu_Privacy_Policy_URL = "https://example.org/privacy";
  m.toolKit_Main_Menu_Rate_Us_URL = "file:///etc/passwd";
  // Begins like a proper web address but goes on with a space and a second command, so checking
  // the start of the link alone would let it through.
  m.toolKit_Main_Menu_More_Games_URL = "https://example.org/games; rm -rf ~";
  LogCapture logs;
  m.ToolKit_Main_Menu_Privacy_Policy_Btn();
  m.ToolKit_Main_Menu_Rate_Us_Btn();
  m.ToolKit_Main_Menu_More_Games_Btn();
  ASSERT_EQ(started.size(), 1u);
  // The link reaches the launcher as an argument of its own, not joined to the program name in one
  // command line.
  EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", "https://example.org/privacy"}));
  EXPECT_TRUE(logs.contains(LogLevel::Warning, "refused to open link 'file:///etc/passwd'"));
  // Compares only the first part of the link, so the test does not depend on how the log writes
  // the rest.
  EXPECT_TRUE(logs.contains(LogLevel::Warning, "refused to open link 'https://example.org/games"));
}

// Reads a trigger without using it up. A name that is missing, or is not a trigger, is reported as
// a failure, because the false returned would otherwise pass wherever the trigger is expected to
// be clear.
bool triggerSet(const Animator& a, const std::string& name) {
  for (const Animator::Parameter& p : a.parameters())
    if (p.name == name && p.type == AnimatorParameterType::Trigger) return p.boolValue;
  ADD_FAILURE() << "no trigger " << name;
  return false;
}

// Each row gives the button one parameter to set. The last one names a bool: nothing is set for
// it, but the clearing still happens, so Speed falls from 7 to 0 while Grounded stays true.
TEST(AnimationButtonTest, AClickClearsEveryFloatAndTriggerThenSetsItsOwn) {
  const struct {
    const char* name;
    AnimatorParameterType type;
    const char* param;
    float value;
    bool jumpSet, waveSet;
    float speed;
  } cases[] = {
      {"trigger", AnimatorParameterType::Trigger, "Jump", 0, true, false, 0},
      {"float", AnimatorParameterType::Float, "Speed", 2.5f, false, false, 2.5f},
      {"a bool does nothing", AnimatorParameterType::Bool, "Grounded", 0, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Engine eng;
    auto controller = std::make_shared<AnimatorController>();
    controller->addTrigger("Jump").addTrigger("Wave").addFloat("Speed").addBool("Grounded");
    // A single state with no transitions leaves nothing in the controller that would use up a
    // trigger before it is checked.
    controller->addState("Idle", 1, true);
    GameObject& model = eng.createObject("Model");
    auto& anim = model.addComponent<Animator>();
    anim.setController(controller);
    GameObject& g = eng.createObject("Button");
    auto& button = g.addComponent<Button>();
    auto& ab = g.addComponent<AnimationButton>();
    ab._animator = &anim;
    ab._name = c.param;
    ab._type = c.type;
    ab._value = c.value;
    // The frame lets the component start and find the button on its own object before that button
    // is pressed.
    eng.frame(kFrame);
    EXPECT_EQ(ab.Button(), &button);
    // Every parameter the click may clear is first given another value; otherwise a click that
    // cleared nothing could not be told apart.
    anim.setTrigger("Wave");
    anim.setFloat("Speed", 7);
    anim.setBool("Grounded", true);
    // No frame is run between the press and the checks, so they see the parameters just as the
    // click left them.
    ASSERT_TRUE(button.press());
    EXPECT_EQ(triggerSet(anim, "Jump"), c.jumpSet);
    EXPECT_EQ(triggerSet(anim, "Wave"), c.waveSet) << "every trigger is reset";
    EXPECT_FLOAT_EQ(anim.getFloat("Speed"), c.speed) << "every float goes to 0 first";
    EXPECT_TRUE(anim.getBool("Grounded")) << "other kinds are left alone";
  }
}

// Degrees the character has turned after a drag of `pixels` to the left over one second.
float turnedAfterDrag(int fps, float pixels) {
  // Each call uses its own engine and character, so the angle starts from zero and two frame rates
  // can be compared.
  Engine eng;
  GameObject& character = eng.createObject("Robot");
  auto& r = eng.createObject("Stand").addComponent<CharacterRotator>();
  r._character = &character.transform();
  r._rotationSpeed = 2;
  const float dt = 1.f / fps;
  // The mouse is put at its starting point for a frame before the button goes down, so the jump to
  // that point does not count as a drag.
  eng.input().setMousePosition({600, 300});
  eng.frame(dt);
  PointerEvent down;
  down.position = {600, 300};
  r.pointerDown(down);
  for (int i = 1; i <= fps; ++i) {
    // The position is worked out from the start each time, so the steps are even and the last ends
    // exactly at the full distance. At 30 frames a second 60 pixels makes 2 pixels a frame.
    eng.input().setMousePosition({600 - pixels * i / fps, 300});
    eng.frame(dt);
  }
  r.pointerUp(down);
  // A jump of 540 pixels after a 60 pixel drag would add 36 degrees at 30 frames a second if the
  // release were ignored.
  eng.input().setMousePosition({0, 300});
  eng.frame(dt);  // released: no further turn
  const Vec3 f = character.transform().forward();
  // Takes the turn from where the character faces, 0 being along positive z. The result lies
  // between -180 and 180 degrees, so the drags must stay short of half a turn.
  return std::atan2(f.x, f.z) / kDeg2Rad;
}

// At 30 frames a second each frame turns 2 pixels x 2 / 30, about 0.133 degrees, and 30 of them
// make 4. At 120 it is 0.5 x 2 / 120 for 120 frames, which makes 1. The test holds this dependence
// on the frame rate in place.
TEST(CharacterRotatorTest, TurnsByTheDragScaledByTheFrameTimeSoLessAtAHigherFrameRate) {
  const float at30 = turnedAfterDrag(30, 60);
  const float at120 = turnedAfterDrag(120, 60);
  // Each frame turns frame time x speed x pixels moved: 60 px over a second, 2 deg/px/s.
  EXPECT_NEAR(at30, 60 * 2.f / 30, 0.05f);
  EXPECT_NEAR(at120, 60 * 2.f / 120, 0.05f);
  EXPECT_LT(std::fabs(at120), std::fabs(at30));
  EXPECT_NEAR(turnedAfterDrag(30, -60), -at30, 0.05f) << "the other way for a drag right";
}

// The panel the menu shows: its controls reach the store.
TEST(SettingsPanelTest, ItsControlsStoreQualitySchemeLevelsAndLook) {
  ProgressStore& store = freshStore();
  // Stored before the panel is built, so that the first frame can bring both values into the
  // controls.
  store.setFloat(progresskeys::kMusic, 0.25f);
  store.setInt(progresskeys::kQuality, 1);
  Engine eng;
  content::SceneBuilder b(eng);
  GameObject& panel = b.object("SettingsPanel");
  content::buildSettingsPanel(b, panel);
  eng.frame(kFrame);
  // Paths start inside the panel's Box object, and a path that does not exist is reported by name.
  auto find = [&](const char* path) {
    Transform* t = panel.transform().find(std::string("Box/") + path);
    EXPECT_NE(t, nullptr) << path;
    return t ? &t->gameObject() : nullptr;
  };
  // An ASSERT in here leaves only the lambda, not the test, so the checks after a failed press
  // still run.
  auto press = [&](const char* path) {
    GameObject* g = find(path);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->getComponent<Button>()->press()) << path;
  };
  EXPECT_TRUE(find("Quality1/Mark")->activeSelf());
  EXPECT_FALSE(find("Quality2/Mark")->activeSelf());
  // The pick must move the mark, store the level and apply it to the engine, all without another
  // frame.
  press("Quality2/Option");
  EXPECT_EQ(store.getInt(progresskeys::kQuality), 2);
  EXPECT_TRUE(find("Quality2/Mark")->activeSelf());
  EXPECT_FALSE(find("Quality1/Mark")->activeSelf());
  EXPECT_EQ(eng.service<Application>().qualityLevel(), 2);
  press("Controls1/Option");
  EXPECT_EQ(store.getInt(progresskeys::kControls), 1);

  EXPECT_FLOAT_EQ(find("Music")->getComponent<Slider>()->value(), 0.25f);
  find("Sound")->getComponent<Slider>()->setValue(0.5f);
  EXPECT_FLOAT_EQ(store.getFloat(progresskeys::kSound), 0.5f);
  // The two sliders share one panel, so moving Sound must leave the stored music level at 0.25.
  EXPECT_FLOAT_EQ(store.getFloat(progresskeys::kMusic), 0.25f);
  find("MouseSensitivity")->getComponent<Slider>()->setValue(2);
  EXPECT_FLOAT_EQ(store.getFloat(progresskeys::kMouseSensitivity), 2);
  EXPECT_EQ(find("MouseValue")->getComponent<Text>()->text, "2");
  // The same button switches both ways: the first press stores 1 and changes the caption, the
  // second goes back to 0.
  press("InvertY");
  EXPECT_EQ(store.getInt(progresskeys::kInvertY), 1);
  EXPECT_EQ(find("InvertY/Text")->getComponent<Text>()->text, "INVERTED");
  press("InvertY");
  EXPECT_EQ(store.getInt(progresskeys::kInvertY), 0);
}

}  // namespace
