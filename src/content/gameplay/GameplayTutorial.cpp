// The tutorial: a yard to learn in, the steps with their controls, and the way out to the menu.
#include "content/gameplay/GameplayTutorial.h"

#include <string>
#include <vector>

#include "content/FaceStart.h"
#include "content/GameplayLevels.h"
#include "content/HintBob.h"
#include "content/RectPulse.h"
#include "content/TutorialVoices.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "kits/OrbitCamera.h"
#include "kits/ThirdPersonController.h"
#include "kits/TutorialSteps.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Icon.h"
#include "platform/ui/Image.h"
#include "platform/ui/PanelKeys.h"
#include "platform/ui/Text.h"
#include "player/Kavrex_GameManger.h"
#include "tutorial/Kavrex_TutorialMager.h"
#include "world/Kavrex_EnableAndDisable.h"

namespace content::gameplay {

using engine::Color;
using engine::GameObject;
using engine::PrimitiveType;
using engine::Ref;
using engine::Vec3;

// Steps 0 to 8 are done by their actions; 9 closes the tutorial with the completion popup.
const TutorialLine kTutorialScript[kTutorialSteps] = {
    {"Look", "PlayerControls/LookPad", true, "LOOK AROUND",
     "Drag a finger on the right of the screen to look around.",
     "Keyboard and mouse: move the mouse"},
    {"Walk", "PlayerControls/MoveStick", true, "WALK",
     "Push the stick on the left forward to walk.", "Keyboard: hold W or the Up arrow"},
    {"Shoot", "PlayerControls/Fire", false, "SHOOT THE DUMMY",
     "Aim at the dummy and hold FIRE until it falls.", "Mouse: hold the left button"},
    {"Body", "PlayerControls/BodyAttack", false, "BODY ATTACK",
     "Press SLAM: the robot charges and strikes.", "Keyboard: H"},
    {"Spiral", "PlayerControls/Spiral", false, "SPIN ATTACK",
     "Press SPIN to whirl round and hit all about you.", "Keyboard: G"},
    {"Jump", "PlayerControls/Jump", false, "JUMP SLAM", "Press JUMP: the robot lands with a slam.",
     "Keyboard: Space"},
    {"Dino", "PlayerControls/ToDino", false, "FLY OR DINOSAUR",
     "Press FLY to take off, or DINO to become the dinosaur.",
     "Keyboard: X flies, 3 is the dinosaur"},
    {"Car", "PlayerControls/ToCar", false, "BE THE CAR",
     "Press CAR and drive about for a few seconds.", "Keyboard: 2, then W A S D to drive"},
    {"Bike", "PlayerControls/ToBike", false, "BE THE BIKE",
     "Press BIKE and ride about for a few seconds.", "Keyboard: 4, then W A S D to ride"},
    {"Done", "", false, "WELL DONE", "You know every move. Collect your coins!",
     "Keyboard: Enter collects"},
};

namespace {

constexpr Color kGold{1, 0.82f, 0.2f, 1};
constexpr Color kBoxColor{0.04f, 0.06f, 0.12f, 0.78f};
// The spawn transform and the pad drawn on the ground both take this point. The targets have
// positions of their own, so moving it changes how far the player starts from them.
constexpr Vec3 kStart{0, 0, -10};
// Half the side of the square yard, so the ground is 90 by 90 and the fence follows the same
// figure. The crates have fixed positions, the furthest at z = 26, and do not follow if this
// shrinks.
constexpr float kYardHalf = 45;

// Finds a control by its path below the canvas, such as "PlayerControls/Fire". Gives null when
// there is no canvas or the path leads nowhere, so a renamed control goes unnoticed here and
// callers must check.
GameObject* under(const Ui& ui, const char* path) {
  engine::Transform* t = ui.canvas ? ui.canvas->transform().find(path) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

// Text that takes no pointer hits, so words lying over a control leave its touches alone.
engine::Text& label(SceneBuilder& b, GameObject& parent, const char* name, engine::Rect r,
                    std::string s, float size, Color c = Color::white()) {
  engine::Text& t = b.text(name, parent, r, std::move(s), size, c);
  t.raycastTarget = false;
  return t;
}

// The yard: open ground with a fence the robot, the car and a flight stop at, and a few crates.
void buildYard(SceneBuilder& b, GameObject& yard) {
  GameObject& ground = b.object("TutorialGround", &yard, {0, -0.5f, 0});
  ground.tag = "Grass";
  // The collider is much thicker than the visible slab but their tops meet: -0.5 - 9.5 + 10 = 0
  // for the box and -0.5 + 0.5 = 0 for the model. Change the height of one and the robot floats or
  // sinks.
  box(ground, {2 * kYardHalf, 20, 2 * kYardHalf}, {0, -9.5f, 0});
  model(ground, PrimitiveType::Box, {0.3f, 0.52f, 0.28f, 1}, {2 * kYardHalf, 1, 2 * kYardHalf})
      .surface = engine::Surface::Grass;
  fenceSquare(b, yard, "Fence", kYardHalf, 1.2f, {0.55f, 0.45f, 0.3f, 1});
  const Vec3 crates[] = {{-14, 0, 6}, {16, 0, 2}, {-8, 0, 22}, {12, 0, 26}, {-24, 0, -18}};
  for (const Vec3& at : crates) {
    GameObject& crate = b.object("Crate", &yard, at);
    // Collider and model are both 2 high and raised by 1, so the crate's origin is at its foot and
    // it stands on the ground at y = 0.
    box(crate, {2, 2, 2}, {0, 1, 0});
    model(crate, PrimitiveType::Box, {0.62f, 0.47f, 0.25f, 1}, {2, 2, 2}, {0, 1, 0});
  }
}

// A gesture hint: a finger mark gliding over the control it points at, with a caption.
GameObject& hint(SceneBuilder& b, GameObject& parent, const char* name, engine::Rect mark,
                 const char* caption, engine::Vec2 travel) {
  GameObject& g = b.hidden(name, &parent);
  b.image("Ring", g, mark, {1, 1, 1, 0.45f}).raycastTarget = false;
  // The dot is half the ring's size and centred in it: a mark of {760, 380, 70, 70} gives {777.5,
  // 397.5, 35, 35}.
  b.image("Dot", g, {mark.x + mark.w / 4, mark.y + mark.h / 4, mark.w / 2, mark.h / 2}, kGold)
      .raycastTarget = false;
  label(b, g, "Caption", {mark.x - 80, mark.y + mark.h + 4, mark.w + 160, 28}, caption, 22, kGold);
  g.addComponent<HintBob>().travel = travel;
  return g;
}

}  // namespace

// Needs `ui` already filled by buildUi and the player's robot and camera already set, since it
// reads them while building. Scenery and targets go under `yard`, popups and voice under the
// returned root, so the two can be switched separately.
GameObject& buildTutorial(SceneBuilder& b, Toolkit_GameplayManager& gm, Kavrex_GameManger& player,
                          const Ui& ui, GameObject& yard) {
  buildYard(b, yard);
  GameObject& start = b.object("TutorialStart", &yard, kStart);
  GameObject& startPad = b.object("StartPad", &yard, kStart);
  model(startPad, PrimitiveType::Cylinder, {0.3f, 0.8f, 1, 0.8f}, {1.3f, 0.02f, 1.3f},
        {0, 0.02f, 0});

  GameObject& root = b.hidden("Tutorial");
  gm.Tutorial = &root;
  // The level's kill quota and number mean nothing here.
  if (ui.kills)
    if (engine::Transform* hud = ui.kills->transform().parent()) {
      // Found beside the kill counter, by the names buildUi gave them; a name that is not there is
      // skipped. Score and coins are not in the list and stay visible.
      std::vector<Ref<GameObject>> figures;
      for (const char* name : {"KillBack", "KillIcon", "KillCaption", "KillCounter", "LevelBack",
                               "LevelCaption", "LevelNumber"})
        if (engine::Transform* t = hud->find(name)) figures.emplace_back(&t->gameObject());
      // The list is captured by value because the listeners outlive this function. A figure may be
      // gone by the time one runs, hence the check on each reference.
      auto showFigures = [figures](bool on) {
        for (const Ref<GameObject>& g : figures)
          if (g) g->setActive(on);
      };
      auto& hooks = root.addComponent<Kavrex_EnableAndDisable>();
      // Tied to the root being switched on and off, so the figures come back however the tutorial
      // ends, with no call needed from the manager.
      hooks.onEnable.addListener([showFigures] { showFigures(false); });
      hooks.Ondisable.addListener([showFigures] { showFigures(true); });
    }
  auto& tut = root.addComponent<Kavrex_TutorialMager>();
  tut.spawn = &start.transform();
  tut.gameManger = &player;
  tut.Partical = &startPad;
  // Without a robot both behaviours stay null and the flight listener below is not added.
  engine::Transform* robot = player.playerComponent.player.get();
  tut.basicBehaviour =
      robot ? robot->gameObject().getComponent<engine::ThirdPersonController>() : nullptr;
  tut.flyBehaviour = tut.basicBehaviour.get();
  // Taking off counts for the flying-or-dinosaur step.
  if (engine::ThirdPersonController* mover = tut.basicBehaviour.get())
    mover->onFlyChanged.addListener([](bool on) {
      // Landing raises the same event with false and must not count.
      if (!on) return;
      // Looked up when the event comes, not captured: the listener sits on the robot's controller,
      // which can take off when no tutorial is running. A step already done is left alone, so a
      // second flight does not run the check again.
      engine::TutorialSteps* t = engine::TutorialSteps::current();
      if (!t || t->stepDone(Kavrex_TutorialMager::kFlyStep)) return;
      // Mark first, then check, so that CheckTut finds the step done.
      t->markStepDone(Kavrex_TutorialMager::kFlyStep);
      t->CheckTut();
    });
  for (const Ref<GameObject>& back : {ui.carToRobot, ui.bikeToRobot})
    if (back) tut.Tranformationbtns.push_back(back);
  if (GameObject* dinoBack = under(ui, "DinoControls/DinoToRobot"))
    tut.Tranformationbtns.push_back(dinoBack);

  // The targets: the dummy first, then one for each close-range attack.
  tut.enemy = &buildDummy(b, yard, {0, 0, -2});
  // With the start at z = -10 these three stand 5 away, the side ones by 3 across and 4 ahead; the
  // shooting dummy above is 8 ahead.
  tut.enemy1 = &buildDummy(b, yard, {-3, 0, -6});
  tut.enemy2 = &buildDummy(b, yard, {3, 0, -6});
  tut.enemy3 = &buildDummy(b, yard, {0, 0, -5});
  for (GameObject* t : {tut.enemy.get(), tut.enemy1.get(), tut.enemy2.get(), tut.enemy3.get()})
    t->setActive(false);

  auto& voice = root.addComponent<engine::AudioSource>();
  voice.playOnAwake = false;
  // Keeps the spoken lines audible while the listener is muted.
  voice.ignoreListenerVolume = true;
  tut.tutorialAudioSource = &voice;

  GameObject& screen = b.object("TutorialUi", &root);
  Tutorials script;
  script.tutorialsName = "Basics";
  // The index k ties a script line to its voice clip and its place in the list, so reordering the
  // table means reordering the voices and the fixed step indices used elsewhere.
  for (int k = 0; k < kTutorialSteps; ++k) {
    const TutorialLine& line = kTutorialScript[k];
    TutorialEssentials step;
    step.btnName = line.name;
    step.tuttext = line.text;
    step.audioClips = tutorialVoice(k);
    // The closing step has an empty path and so gets no button.
    if (*line.control) {
      GameObject* control = under(ui, line.control);
      step.button = control;
      // Look and Walk are marked as hints and do not pulse; they get a moving finger mark after
      // the loop.
      if (control && !line.hint) control->addComponent<RectPulse>();
    }
    GameObject& popup = b.hidden(std::string("Popup") + line.name, &screen);
    b.image("Back", popup, {400, 84, 620, 124}, kBoxColor).raycastTarget = false;
    // Counts the action steps alone: k = 0 reads "1 / 9", k = 8 reads "9 / 9", and the closing
    // step shows nothing.
    label(b, popup, "Step", {412, 88, 120, 26},
          k < kTutorialSteps - 1
              ? std::to_string(k + 1) + " / " + std::to_string(kTutorialSteps - 1)
              : "",
          18, {0.7f, 0.8f, 0.95f, 1});
    label(b, popup, "Title", {400, 86, 620, 34}, line.title, 28, kGold);
    label(b, popup, "Keys", {400, 170, 620, 30}, line.keys, 20, {0.75f, 0.85f, 1, 1});
    step.TatorialPopup = &popup;
    script.tutorialEssentials.push_back(std::move(step));
  }
  // The gestures for the two steps whose controls are a drag and a stick.
  script.tutorialEssentials[0].buttonAnim =
      &hint(b, screen, "LookHint", {760, 380, 70, 70}, "DRAG TO LOOK", {180, 0});
  // Addressed by position, so Look and Walk must remain entries 0 and 1. This mark is centred on
  // the stick at (160, 470); y grows downward, so a travel of -60 glides up.
  script.tutorialEssentials[1].buttonAnim =
      &hint(b, screen, "WalkHint", {125, 435, 70, 70}, "PUSH UP", {0, -60});
  // The script is moved away here, so the hints have to be set before this line.
  tut.tutorials.push_back(std::move(script));
  tut.tutorialid = 0;
  // One label shared by the steps. It fills the gap in the popup, y 122 to 166, between the title
  // ending at 120 and the keys starting at 170.
  tut.tutorialText = &label(b, screen, "TutorialText", {400, 122, 620, 44}, "", 24);

  // The completion popup; its child 1, the button, pulses.
  GameObject& done = b.panel("TutorialComplete", screen, {390, 230, 500, 250});
  done.setActive(false);
  // Made before the button on purpose of order: title first, button second puts the button at
  // index 1.
  label(b, done, "Title", {390, 250, 500, 50}, "TUTORIAL COMPLETE", 38, kGold);
  // The click handler holds a checked reference, not the local `tut`, because it runs long after
  // this function has returned.
  Ref<Kavrex_TutorialMager> manager(tut);
  engine::Button& collect = b.button("Collect", done, {515, 380, 250, 72}, "COLLECT", [manager] {
    if (manager) manager->tutComplete();
  });
  collect.gameObject().addComponent<RectPulse>();
  // The amount is plain text, not read from the payout, so a change to the reward must be made
  // here too.
  label(b, done, "Coins", {390, 310, 500, 40}, "4500 coins are yours. On to the city!", 26);
  auto& keys = done.addComponent<engine::PanelKeys>();
  // Enter collects; no back button is set, so Escape has nothing to press.
  keys.main = &collect;
  tut.ConPopUp = &done;

  // Last, so that it covers the rest between steps.
  GameObject& fade = b.hidden("Fade", &screen);
  b.image("Black", fade, {0, 0, 1280, 720}, {0.02f, 0.02f, 0.05f, 1}).raycastTarget = false;
  label(b, fade, "Next", {0, 330, 1280, 60}, "Good!", 44, kGold);
  tut.fade = &fade;
  auto& face = fade.addComponent<FaceStart>();
  if (GameObject* cam = player.playerComponent.playerCamera.get())
    face.view = cam->getComponent<engine::OrbitCamera>();
  // The same transform as the manager's spawn, so the view is turned to match the place the player
  // is put.
  face.start = &start.transform();
  return root;
}

}  // namespace content::gameplay
