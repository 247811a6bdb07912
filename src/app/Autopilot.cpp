#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <typeinfo>
#include <utility>

#include "content/FootControls.h"
#include "content/gameplay/GameplayBuild.h"
#include "frontend/Kavrex_RewardedAdConfig.h"
#include "frontend/Toolkit_MainMenuManager.h"
#include "gameplay/Toolkit_GameplayManager.h"
#include "kits/HitBox.h"
#include "kits/OrbitCamera.h"
#include "kits/VehicleController.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Button.h"
#include "player/Kavrex_GameManger.h"
#include "progress/ModeTable.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"
#include "tutorial/Kavrex_TutorialMager.h"
#include "vehicles/VehicleSceneController.h"
#include "world/Health.h"
#include "world/Kavrex_BuldingConfig.h"
#include "world/Kavrex_TrafficConfig.h"
#include "world/Trelmo_EnemyHealth.h"

namespace app {
namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vec3;

bool shown(const engine::Ref<GameObject>& g) {
  return g && g->activeInHierarchy();
}

float headingOf(Vec3 d) {
  return std::atan2(d.x, d.z) * engine::kRad2Deg;
}
// Positive looks down, as the aim's Euler X does.
float pitchOf(Vec3 d) {
  const float len = d.length();
  return len > 0 ? -std::asin(std::clamp(d.y / len, -1.f, 1.f)) * engine::kRad2Deg : 0;
}
float wrapDegrees(float a) {
  a = std::fmod(a + 180.f, 360.f);
  if (a < 0) a += 360.f;
  return a - 180.f;
}

// The run's real time, as the log lines give it.
std::string secondsText(const engine::Engine& e) {
  char when[32];
  std::snprintf(when, sizeof when, "%.2f", e.time().unscaledTime);
  return when;
}

}  // namespace

bool Autopilot::pressFirstButton(GameObject& panel, const char* preferredName) {
  std::vector<engine::Button*> buttons;
  panel.getComponentsInChildren(buttons);
  engine::Button* chosen = nullptr;
  for (engine::Button* b : buttons) {
    if (!b->interactable || !b->isActiveAndEnabled()) continue;
    if (preferredName && b->gameObject().name == preferredName) {
      chosen = b;
      break;
    }
    if (!chosen) chosen = b;
  }
  if (!chosen) return false;
  engine::log::info("Autopilot: pressing " + chosen->gameObject().name + ".");
  return press(*chosen);
}

bool Autopilot::press(engine::Button& b) {
  if (onPress) {
    std::string path;
    for (const Transform* t = &b.transform(); t; t = t->parent())
      path = t->gameObject().name + (path.empty() ? "" : "/" + path);
    onPress(path);
  }
  return b.press();
}

void Autopilot::newScene(Toolkit_GameplayManager* gm) {
  scene_ = gm;
  targets_.clear();
  givenUp_.clear();
  current_ = -1;
  currentObject_ = nullptr;
  walkGoal_ = nullptr;
  walking_ = false;
  health_ = nullptr;
  healthSeen_ = false;
  coverChosen_ = false;
  coverDone_ = false;
  coverTaken_ = false;
  wholeScan_ = true;
  waitUntilFrame_ = 0;
  tutorialPressed_ = -1;
}

void Autopilot::scanTargets(engine::Engine& e, bool whole) {
  // One walk over the scene, the kinds told apart by their exact type (they are leaf classes),
  // a slice a frame: a walk at once costs more than the rest of a busy frame.
  constexpr size_t kSweepFrames = 180;
  const size_t n = e.objectCount();
  if (whole) {
    found_.clear();
    sweepAt_ = 0;
  }
  const size_t end = whole ? n : std::min(n, sweepAt_ + n / kSweepFrames + 1);
  static const uint64_t kinds =
      GameObject::typeMark(typeid(engine::HitBox)) | GameObject::typeMark(typeid(Kavrex_BuldingConfig)) |
      GameObject::typeMark(typeid(Kavrex_TrafficConfig)) | GameObject::typeMark(typeid(Trelmo_EnemyHealth));
  e.forEachObjectInRange(sweepAt_, end, [&](GameObject& g) {
    if (!g.mayHoldAnyOf(kinds)) return;
    for (const auto& c : g.components()) {
      // By address: one binary holds one type_info a class, and a name compare costs a strcmp.
      const std::type_info* type = &typeid(*c);
      int kind = -1;
      if (type == &typeid(engine::HitBox))
        kind = 0;
      else if (type == &typeid(Kavrex_BuldingConfig))
        kind = 1;
      else if (type == &typeid(Kavrex_TrafficConfig))
        kind = 2;
      else if (type == &typeid(Trelmo_EnemyHealth))
        kind = 3;
      if (kind >= 0) found_.push_back({&g, kind});
    }
  });
  sweepAt_ = end;
  // What had no clear shot is looked at again twice a second: the robot or the target moved.
  if (e.time().frameCount % 30 == 0)
    for (Target& t : targets_) t.blocked = false;
  if (sweepAt_ < n) return;
  sweepAt_ = 0;
  publishTargets();
  std::erase_if(givenUp_,
                [&](const GivenUp& g) { return !g.object || g.untilFrame <= e.time().frameCount; });
}

void Autopilot::publishTargets() {
  targets_.clear();
  current_ = -1;
  for (int kind = 0; kind < 4; ++kind)
    for (const Found& f : found_) {
      GameObject* g = f.object.get();
      if (f.kind != kind || !g) continue;
      Target t{g, g->getComponent<engine::Collider>(), g->getComponent<engine::HitBox>(), nullptr, {}};
      if (auto* box = g->getComponent<engine::BoxCollider>()) t.localCenter = box->center();
      t.building = kind == 1;
      if (kind == 3) t.chaser = g->getComponent<Trelmo_EnemyHealth>();
      targets_.push_back(t);
    }
  found_.clear();
  // Keep following what was being shot at, so a look does not reset the give-up clock.
  for (size_t i = 0; i < targets_.size(); ++i)
    if (currentObject_ && targets_[i].object == currentObject_) current_ = static_cast<int>(i);
}

bool Autopilot::shootable(const Target& t, long long frame) const {
  GameObject* g = t.object.get();
  if (!g || !g->activeInHierarchy()) return false;
  if (t.collider && !t.collider->isActiveAndEnabled()) return false;
  if (t.hitBox && (!t.hitBox->health || t.hitBox->health->isDead())) return false;
  if (t.chaser && t.chaser->isDead) return false;
  for (const GivenUp& u : givenUp_)
    if (u.object == t.object && u.untilFrame > frame) return false;
  return true;
}

Vec3 Autopilot::aimPoint(const Target& t) const {
  return t.object->transform().transformPoint(t.localCenter);
}

// What the gun's ray would meet first on the way there must be the target itself: a dead
// soldier's body, a building or a car in between takes the shots instead.
bool Autopilot::clearShot(const Target& t, Vec3 from, float range, unsigned mask) const {
  const Vec3 to = aimPoint(t);
  engine::RaycastHit hit;
  if (!engine::Physics::raycast(from, (to - from).normalized(), hit, range, mask)) return false;
  return hit.gameObject() == t.object.get();
}

int Autopilot::chooseTarget(Vec3 from, float range, unsigned mask, long long frame) {
  for (;;) {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i < targets_.size(); ++i) {
      const Target& t = targets_[i];
      if (t.blocked || !shootable(t, frame)) continue;
      const float d = engine::distance(from, aimPoint(t));
      // Chasers score nothing and hurt no one: shot at when nothing else is clear (they stand
      // in the way), as a person going for the target would.
      const float rank = t.chaser ? d + kChaserPenalty : d;
      if (d <= range && rank < bestDistance) {
        bestDistance = rank;
        best = static_cast<int>(i);
      }
    }
    if (best < 0 || clearShot(targets_[best], from, range, mask)) return best;
    targets_[best].blocked = true;
  }
}

void Autopilot::releaseFire(engine::Engine& e) {
  if (heldKey_ >= 0) e.input().setKey(heldKey_, false);
  heldKey_ = -1;
}

bool Autopilot::step(engine::Engine& e) {
  if (!outcome_.empty()) return false;
  Toolkit_GameplayManager* gm = Toolkit_GameplayManager::Instance;
  Kavrex_GameManger* player = Kavrex_GameManger::instance;
  if (!gm || !player) {
    if (Toolkit_MainMenuManager* menu = Toolkit_MainMenuManager::instance)
      driveMenu(e, *menu);
    else
      pressPlay(e);
    return true;
  }
  if (scene_ != gm) newScene(gm);
  // Next was pressed in this scene: its load is under way, and a second press would ask for
  // the level after next.
  if (pressedOn_ == gm) return true;
  if (e.time().frameCount < waitUntilFrame_) return true;

  for (auto [panel, name] : {std::pair{&gm->gameplayManager_CompletePanel, "complete"},
                             std::pair{&gm->gameplayManager_FailPanel, "fail"}}) {
    if (!shown(*panel)) continue;
    releaseFire(e);
    releaseMove(e);
    const bool won = std::string(name) == "complete";
    const std::string score = std::to_string(player->gameEssentials.currentScore);
    if (pressNext_) {
      // Won: on to the next level; lost: the same level again (the fail panel's Retry). Once
      // per panel, as a person would.
      if (pressFirstButton(**panel, won ? "Next" : "Retry")) {
        int& count = won ? levelsWon_ : levelsLost_;
        ++count;
        pressedOn_ = gm;
        engine::log::info(
            "Autopilot: level " + std::to_string(gm->gameplayManager_SelectedLevel + 1) +
            (won ? " won" : " lost") + " with score " + score + " after " + secondsText(e) +
            " s (" + std::to_string(count) + (won ? " won); going on." : " lost); restarting."));
      }
      return true;
    }
    if (won) ++levelsWon_;
    outcome_ = name;
    engine::log::info(std::string("Autopilot: stopped on the ") + name + " panel after " +
                      secondsText(e) + " s, score " + score + ".");
    return false;
  }
  if (Kavrex_TutorialMager* tut = Kavrex_TutorialMager::instance) {
    playTutorial(e, *tut);
    return true;
  }
  if (shown(gm->gameplayManager_ObjectivePanel)) {
    pressFirstButton(*gm->gameplayManager_ObjectivePanel, "OK");
    waitUntilFrame_ = e.time().frameCount + 2;
    return true;
  }
  if (shown(gm->gameplayManager_PausePanel)) {
    pressFirstButton(*gm->gameplayManager_PausePanel, "Resume");
    return true;
  }
  aimAndFire(e);
  return true;
}

// Outside the gameplay scene (the menu), a person presses Play to go on playing; once for each
// button, as a second press would only restart the load.
void Autopilot::pressPlay(engine::Engine& e) {
  if (playPressed_) return;
  for (const Transform* root : e.roots()) {
    std::vector<engine::Button*> buttons;
    root->gameObject().getComponentsInChildren(buttons);
    for (engine::Button* b : buttons) {
      // Play on the menu; on a first start the privacy form's answer comes before it.
      const std::string& name = b->gameObject().name;
      if ((name != "Play" && name != "Consent") || !b->interactable || !b->isActiveAndEnabled())
        continue;
      engine::log::info("Autopilot: pressing " + name + ".");
      // The form's button outlives its dialog; only Play waits for its scene to go.
      if (press(*b) && name == "Play") playPressed_ = b;
      return;
    }
  }
}

namespace {

engine::Button* buttonOf(const engine::Ref<GameObject>& g) {
  return g ? g->getComponent<engine::Button>() : nullptr;
}

bool pressable(const engine::Button* b) {
  return b && b->interactable && b->isActiveAndEnabled();
}

// A button of that name under `panel` that can be pressed.
engine::Button* findButton(GameObject& panel, std::string_view name) {
  std::vector<engine::Button*> buttons;
  panel.getComponentsInChildren(buttons);
  for (engine::Button* b : buttons)
    if (b->gameObject().name == name && pressable(b)) return b;
  return nullptr;
}

}  // namespace

int Autopilot::menuMode(const Toolkit_MainMenuManager& menu) const {
  ProgressStore& store = ProgressStore::current();
  int chosen = mode.empty() ? store.getInt(progresskeys::kMode) : ModeTable::indexOf(mode);
  if (!ModeTable::find(chosen)) chosen = 0;
  if (!pressNext_ || !mode.empty()) return chosen;
  // Going on: the first mode from the chosen one that has levels left and can be played.
  for (int k = 0; k < ModeTable::kModeCount; ++k) {
    const int i = (chosen + k) % ModeTable::kModeCount;
    const std::string name(ModeTable::name(i));
    const bool finished =
        store.getInt(progresskeys::totalLevelUnlocked(name), 1) > ModeTable::kLevelsPerMode;
    // Open whether or not the mode panel is on screen yet.
    const engine::Button* b = i < static_cast<int>(menu.Modes.size()) ? buttonOf(menu.Modes[i]) : nullptr;
    const bool open = b && b->interactable;
    if (!finished && open) return i;
  }
  return chosen;
}

// As a person would: Play, the mode's button (or its advert offer while it is locked), then the
// highest open level; one press every few frames, and none once a level is chosen.
void Autopilot::driveMenu(engine::Engine& e, Toolkit_MainMenuManager& menu) {
  if (levelChosen_ == &menu) return;
  const long long frame = e.time().frameCount;
  if (frame < waitUntilFrame_) return;
  waitUntilFrame_ = frame + 6;
  auto pressOn = [&](engine::Button* b) {
    if (!b) return false;
    engine::log::info("Autopilot: pressing " + b->gameObject().name + ".");
    return press(*b);
  };
  if (shown(menu.mainMenuManager_LoadingPanel)) return;
  if (shown(menu.mainMenuManager_InsufficentCoinsPopup)) {
    pressOn(findButton(*menu.mainMenuManager_InsufficentCoinsPopup, "OK"));
    return;
  }
  const int m = menuMode(menu);
  const std::string modeName(ModeTable::name(m));
  if (shown(menu.mainMenuManager_LevelSelectionPanel)) {
    GameObject& panel = *menu.mainMenuManager_LevelSelectionPanel;
    if (menu.selectedModeName != modeName) {
      pressOn(findButton(panel, "Back"));
      return;
    }
    for (int i = static_cast<int>(menu.mainMenuManager_Levels.size()) - 1; i >= 0; --i) {
      engine::Button* level = buttonOf(menu.mainMenuManager_Levels[static_cast<size_t>(i)]);
      if (!pressable(level)) continue;
      engine::log::info("Autopilot: playing " + modeName + " level " + std::to_string(i + 1) + ".");
      if (pressOn(level)) levelChosen_ = &menu;
      return;
    }
    return;
  }
  if (shown(menu.mainMenuManager_ModeSelectionPanel)) {
    if (m >= static_cast<int>(menu.Modes.size()) || !menu.Modes[static_cast<size_t>(m)]) return;
    GameObject& button = *menu.Modes[static_cast<size_t>(m)];
    if (pressable(buttonOf(menu.Modes[static_cast<size_t>(m)]))) {
      pressOn(button.getComponent<engine::Button>());
      return;
    }
    // Locked: its advert offer counts a step with every press.
    std::vector<Kavrex_RewardedAdConfig*> offers;
    button.getComponentsInChildren(offers);
    for (Kavrex_RewardedAdConfig* o : offers) {
      auto* b = o->gameObject().getComponent<engine::Button>();
      if (!pressable(b)) continue;
      engine::log::info("Autopilot: " + modeName + " is locked; watching an advert for it.");
      pressOn(b);
      return;
    }
    engine::log::warning("Autopilot: " + modeName + " is locked and has no offer; playing " +
                         std::string(ModeTable::name(0)) + ".");
    mode = std::string(ModeTable::name(0));
    return;
  }
  if (shown(menu.mainMenuManager_MainMenuPanel)) {
    pressOn(findButton(*menu.mainMenuManager_MainMenuPanel, "Play"));
    return;
  }
  // Any other panel: back to the first.
  for (auto* p : {&menu.mainMenuManager_ShopPanel, &menu.mainMenuManager_SettingPanel,
                  &menu.mainMenuManager_ExitPanel})
    if (shown(*p)) {
      engine::Button* back = findButton(**p, "Back");
      pressOn(back ? back : findButton(**p, "No"));
      return;
    }
}

void Autopilot::releaseMove(engine::Engine& e) {
  if (!walking_) return;
  e.input().setAxis("Horizontal", 0);
  e.input().setAxis("Vertical", 0);
  walking_ = false;
}

void Autopilot::turnView(engine::Engine& e, const engine::OrbitCamera& view, Vec3 want) {
  if (view.degreesPerUnit <= 0) return;
  const Vec3 facing = view.transform().forward();
  const float turn = std::clamp(wrapDegrees(headingOf(want) - headingOf(facing)), -kMaxTurnDegrees,
                                kMaxTurnDegrees);
  const float tilt = std::clamp(pitchOf(want) - pitchOf(facing), -kMaxTurnDegrees, kMaxTurnDegrees);
  if (turn != 0) e.input().addAxisDelta("Mouse X", turn / view.degreesPerUnit);
  if (tilt != 0) e.input().addAxisDelta("Mouse Y", -tilt / view.degreesPerUnit);
}

int Autopilot::chooseWalkGoal(Vec3 from, long long frame) const {
  int best = -1;
  float bestDistance = std::numeric_limits<float>::max();
  for (size_t i = 0; i < targets_.size(); ++i) {
    if (!shootable(targets_[i], frame) || targets_[i].chaser) continue;  // they come anyway
    const float d = engine::distance(from, aimPoint(targets_[i]));
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void Autopilot::walkToward(engine::Engine& e, const engine::OrbitCamera& view, Transform& body,
                           long long frame) {
  const int goal = chooseWalkGoal(body.position(), frame);
  GameObject* g = goal >= 0 ? targets_[goal].object.get() : nullptr;
  if (!g) {
    releaseMove(e);
    walkGoal_ = nullptr;
    return;
  }
  const Vec3 at = body.position();
  if (g != walkGoal_.get()) {
    walkGoal_ = g;
    walkSince_ = frame;
    progressFrame_ = frame;
    progressFrom_ = at;
    sidestepUntil_ = 0;
  } else if (frame - walkSince_ > kGiveUpWalkFrames) {
    // Walked at it for long without getting a shot: something keeps it out of reach.
    givenUp_.push_back({walkGoal_, frame + kGiveUpFrames});
    walkGoal_ = nullptr;
    releaseMove(e);
    return;
  }
  // Stuck against a wall: step sideways for a while, the other way each time.
  if (frame - progressFrame_ >= kProgressFrames) {
    if (frame >= sidestepUntil_ && engine::distance(at, progressFrom_) < kMinProgress) {
      sidestepUntil_ = frame + kSidestepFrames;
      sidestepRight_ = !sidestepRight_;
    }
    progressFrame_ = frame;
    progressFrom_ = at;
  }
  Vec3 want = aimPoint(targets_[goal]) - view.transform().position();
  want.y = 0;  // look ahead, not at the goal's middle, while walking there
  if (want.sqrLength() < 1e-6f) want = view.transform().forward();
  turnView(e, view, want);
  const bool sidestep = frame < sidestepUntil_;
  e.input().setAxis("Vertical", sidestep ? 0.f : 1.f);
  e.input().setAxis("Horizontal", sidestep ? (sidestepRight_ ? 1.f : -1.f) : 0.f);
  walking_ = true;
}

void Autopilot::strafe(engine::Engine& e, Transform& body, float distance, float range,
                       long long frame) {
  constexpr long long kLegFrames = 75;     // about a second and a quarter each way
  constexpr long long kCheckFrames = 20;   // how often it looks whether it got anywhere
  constexpr float kMinStrafe = 0.4f;       // metres in that time, or it is against something
  const Vec3 at = body.position();
  bool turnBack = frame >= strafeUntil_;
  if (frame - strafeCheckFrame_ >= kCheckFrames) {
    // A long gap means it was doing something else: only a fresh check counts.
    const bool fresh = frame - strafeCheckFrame_ < 2 * kCheckFrames;
    if (fresh && engine::distance(at, strafeCheckFrom_) < kMinStrafe) turnBack = true;
    strafeCheckFrame_ = frame;
    strafeCheckFrom_ = at;
  }
  if (turnBack) {
    strafeRight_ = !strafeRight_;
    // Legs of different lengths, so its rhythm cannot be read.
    strafeUntil_ = frame + kLegFrames + (frame * 7919) % 45;
    strafeCheckFrame_ = frame;
    strafeCheckFrom_ = at;
  }
  const float closeIn = distance > range * 0.75f ? 0.6f : distance < 7 ? -0.5f : 0.f;
  e.input().setAxis("Horizontal", strafeRight_ ? 0.8f : -0.8f);
  e.input().setAxis("Vertical", closeIn);
  walking_ = true;
}

void Autopilot::drive(engine::Engine& e, Transform& body, Vec3 aimFrom, Vec3 aimDir, float range,
                      long long frame) {
  // Stay on the target being driven at while it stands; else the nearest one.
  if (!(current_ >= 0 && shootable(targets_[current_], frame))) {
    current_ = chooseWalkGoal(body.position(), frame);
    currentObject_ = current_ >= 0 ? targets_[current_].object : nullptr;
    currentSince_ = frame;
  } else if (frame - currentSince_ > kGiveUpWalkFrames) {
    givenUp_.push_back({currentObject_, frame + kGiveUpFrames});
    current_ = -1;
    currentObject_ = nullptr;
  }
  if (current_ < 0) {
    releaseMove(e);
    return;
  }
  const Vec3 at = body.position();
  Vec3 to = aimPoint(targets_[current_]) - aimFrom;
  to.y = 0;
  aimDir.y = 0;
  const float dist = to.length();
  const float angle = wrapDegrees(headingOf(to) - headingOf(aimDir));
  // Whether the guns, as the vehicle heads now, would meet the target.
  engine::RaycastHit hit;
  const unsigned mask = Kavrex_GameManger::instance->weaponEssentials.aimColliderLayerMask;
  const bool onTarget = engine::Physics::raycast(aimFrom, aimDir.normalized(), hit, range, mask) &&
                        hit.gameObject() == targets_[current_].object.get();
  float throttle = 1;
  float steer = std::clamp(angle / 25.f, -1.f, 1.f);
  if (frame < reverseUntil_) {
    throttle = reverseThrottle_;
    steer = reverseSteer_;
  } else if (onTarget) {
    throttle = dist > 20 ? 0.3f : 0;  // on it: ease off and let the guns work
  } else if (dist < kMinDriveRange) {
    // Too close for the guns to bear (the muzzles may be past it): back off straight.
    throttle = -1;
    steer = 0;
  } else if (std::abs(angle) > 110 && dist < 25) {
    // Close behind: back round toward it rather than drive a wide circle.
    throttle = -0.8f;
    steer = angle > 0 ? -1.f : 1.f;
  } else if (std::abs(angle) > 45 || dist < 20) {
    // A vehicle turns only while it rolls: creep round onto it.
    throttle = 0.4f;
  }
  // Stuck against something: go the other way, turning the other way, for a while; stuck on
  // the way out too, the other way again.
  if (frame - progressFrame_ >= kProgressFrames) {
    if (throttle != 0 && engine::distance(at, progressFrom_) < kMinProgress) {
      reverseUntil_ = frame + kSidestepFrames + 15;
      reverseThrottle_ = throttle > 0 ? -1.f : 1.f;
      reverseSteer_ = steer >= 0 ? -1.f : 1.f;
    }
    progressFrame_ = frame;
    progressFrom_ = at;
  }
  e.input().setAxis("Vertical", throttle);
  e.input().setAxis("Horizontal", steer);
  walking_ = true;
}

bool Autopilot::seekCover(engine::Engine& e, const engine::OrbitCamera& view, Transform& body,
                          long long frame) {
  const Health* h = health_.get();
  if (coverDone_ || !h || h->maxHealth <= 0 || h->currentHealth > h->maxHealth * kCoverBelow)
    return false;
  const Vec3 at = body.position();
  if (!coverChosen_) {
    coverChosen_ = true;
    // The nearest soldier still standing, and the nearest building to put between us.
    const Target* threat = nullptr;
    const Target* wall = nullptr;
    float threatDistance = std::numeric_limits<float>::max();
    float wallDistance = kCoverReach;
    for (const Target& t : targets_) {
      if (!shootable(t, frame)) continue;
      Vec3 off = aimPoint(t) - at;
      off.y = 0;  // over the ground: a tall building's middle is high up
      const float d = off.length();
      if (t.hitBox && d < threatDistance) {
        threatDistance = d;
        threat = &t;
      } else if (t.building && d < wallDistance) {
        wallDistance = d;
        wall = &t;
      }
    }
    const auto* box = wall ? wall->object->getComponent<engine::BoxCollider>() : nullptr;
    if (!threat || !box) {
      coverDone_ = true;
      return false;
    }
    const Vec3 centre = aimPoint(*wall);
    const Vec3 threatAt = aimPoint(*threat);
    Vec3 away = centre - threatAt;
    away.y = 0;
    if (away.sqrLength() < 1e-6f) away = {1, 0, 0};
    away = away.normalized();
    const Vec3 scale = wall->object->transform().lossyScale();
    const float half =
        0.5f * std::max(std::abs(box->size().x * scale.x), std::abs(box->size().z * scale.z));
    // Round the building, the spot nearest to us that has room for the robot and that the
    // soldier cannot see; straight behind it first, as the ties go.
    // The city is on layer 0, or on 2 for a moment after each soldier comes in.
    const engine::LayerMask solid = engine::Physics::layerBit(0) | engine::Physics::layerBit(2);
    bool found = false;
    float bestWalk = std::numeric_limits<float>::max();
    for (int k = 0; k < 8; ++k) {
      const float a = static_cast<float>((k + 1) / 2) * (k % 2 ? 45.f : -45.f) * engine::kDeg2Rad;
      const Vec3 dir{away.x * std::cos(a) - away.z * std::sin(a), 0,
                     away.x * std::sin(a) + away.z * std::cos(a)};
      Vec3 spot = centre + dir * (half + 2.5f);
      spot.y = at.y;
      const Vec3 chest = spot + Vec3{0, 1, 0};
      if (engine::Physics::overlapSphere(chest, 0.7f, coverScratch_, solid) > 0) continue;
      engine::RaycastHit seen;
      const Vec3 look = chest - threatAt;
      if (!engine::Physics::raycast(threatAt, look.normalized(), seen, look.length(), solid))
        continue;  // the soldier would see it there
      const float walk = engine::distance(at, spot);
      if (walk < bestWalk) {
        bestWalk = walk;
        coverPoint_ = spot;
        found = true;
      }
    }
    if (!found) {
      coverDone_ = true;
      return false;
    }
    // Round the building, not into it: by its side nearer to us when it stands in the way.
    const Vec3 side{-away.z, 0, away.x};
    const float sign = (at - centre).x * side.x + (at - centre).z * side.z >= 0 ? 1.f : -1.f;
    coverWay_ = centre + side * (sign * (half + 2.5f));
    coverWay_.y = at.y;
    engine::RaycastHit blocked;
    const Vec3 line = coverPoint_ - at;
    coverWayReached_ = !engine::Physics::raycast(at + Vec3{0, 1, 0}, line.normalized(), blocked,
                                                 line.length(), solid);
    coverUntil_ = frame + kCoverFrames;
    engine::log::info("Autopilot: health low; taking cover behind " + wall->object->name + ".");
  }
  if (engine::distance(at, coverPoint_) < 2 || frame > coverUntil_) {
    coverDone_ = true;
    coverTaken_ = engine::distance(at, coverPoint_) < 2;
    releaseMove(e);
    return false;
  }
  if (!coverWayReached_ && engine::distance(at, coverWay_) < 2) coverWayReached_ = true;
  const Vec3 goal = coverWayReached_ ? coverPoint_ : coverWay_;
  // Running, not firing: the aim stance would hold it to a walk out in the open.
  releaseFire(e);
  Vec3 want = goal - view.transform().position();
  want.y = 0;
  if (want.sqrLength() > 1e-6f) turnView(e, view, want);
  e.input().setAxis("Vertical", 1);
  e.input().setAxis("Horizontal", 0);
  walking_ = true;
  return true;
}

void Autopilot::aimAndFire(engine::Engine& e) {
  Kavrex_GameManger& p = *Kavrex_GameManger::instance;
  // Won, or dead and waiting for the fail panel: hands off.
  if (!healthSeen_) health_ = Health::instance;
  if (health_) healthSeen_ = true;
  const bool dead = health_ ? health_->dead : healthSeen_ && p.Controler == Controler::player;
  if (p.gameEssentials.gameWin || dead) {
    releaseFire(e);
    releaseMove(e);
    return;
  }
  // The form's ray origin, and the view that aims it. Only the robot on foot looks round with
  // the orbit camera so far; the other forms fire at what they face.
  Transform* origin = nullptr;
  const engine::OrbitCamera* view = nullptr;
  Transform* body = nullptr;
  float range = p.weaponEssentials.carWeaponEssentials.range;
  int key = engine::key::V;
  switch (p.Controler) {
    case Controler::player:
      if (p.PlayerRayPos) origin = &p.PlayerRayPos->transform();
      if (GameObject* cam = p.playerComponent.playerCamera.get())
        view = cam->getComponent<engine::OrbitCamera>();
      if (view && !view->isActiveAndEnabled()) view = nullptr;
      body = p.playerComponent.player.get();
      range = p.weaponEssentials.PlayerWeaponEssentials.range;
      key = engine::key::A;
      break;
    case Controler::dino:
      // The dinosaur walks with the robot's capsule and fires where it faces.
      origin = p.raytransform.get();
      if (GameObject* cam = p.playerComponent.playerCamera.get())
        view = cam->getComponent<engine::OrbitCamera>();
      if (view && !view->isActiveAndEnabled()) view = nullptr;
      body = p.playerComponent.player.get();
      key = engine::key::A;
      break;
    case Controler::car: {
      auto& cw = p.weaponEssentials.carWeaponEssentials;
      if (cw.index >= 0 && cw.index < static_cast<int>(cw.spawnPosition.size()))
        origin = cw.spawnPosition[cw.index].get();
      break;
    }
    case Controler::bike:
      origin = p.weaponEssentials.bikeWeaponEssentials.rayTransform.get();
      break;
    default:
      break;
  }
  // In a vehicle (its own form or a public car): the one being driven.
  Transform* driven = nullptr;
  if (GameObject* sceneObj = p.carControler.get())
    if (auto* vsc = sceneObj->getComponent<VehicleSceneController>())
      if (engine::VehicleController* vc = vsc->vehicleCode.get();
          vc && vc->playerInside && vc->gameObject().activeInHierarchy())
        driven = &vc->transform();
  if (driven) {
    view = nullptr;
    key = engine::key::V;
  }
  if (!origin && !driven) {
    releaseFire(e);
    releaseMove(e);
    return;
  }

  const long long frame = e.time().frameCount;
  scanTargets(e, std::exchange(wholeScan_, false));
  if (driven) {
    // The guns fire where the vehicle heads: the car's ray runs back along its muzzle.
    const bool ownCar =
        p.Controler == Controler::car && origin && p.carComponent.playerCar.get() == driven;
    const bool ownBike =
        p.Controler == Controler::bike && origin && p.bikeComponent.bike.get() == driven;
    Vec3 aimFrom = driven->position() + Vec3{0, 1.2f, 0};
    Vec3 aimDir = driven->forward();
    if (ownCar) {
      aimFrom = origin->position();
      aimDir = -origin->forward();
    } else if (ownBike) {
      aimFrom = origin->position();
      aimDir = origin->forward();
    }
    drive(e, *driven, aimFrom, aimDir, range, frame);
  } else if (!origin) {
    return;
  }
  const Vec3 from = origin ? origin->position() : driven->position();
  const unsigned mask = p.weaponEssentials.aimColliderLayerMask;
  if (view && p.Controler == Controler::player && body && seekCover(e, *view, *body, frame)) return;
  if (view) {
    // Stay on the current target while it can be hit; else pick the nearest clear one.
    const bool keep = current_ >= 0 && shootable(targets_[current_], frame) &&
                      engine::distance(from, aimPoint(targets_[current_])) <= range &&
                      clearShot(targets_[current_], from, range, mask);
    if (!keep) {
      if (current_ >= 0) targets_[current_].blocked = true;
      current_ = chooseTarget(from, range, mask, frame);
    }
    GameObject* chosen = current_ >= 0 ? targets_[current_].object.get() : nullptr;
    if (chosen != currentObject_.get()) {
      currentObject_ = chosen;
      currentSince_ = frame;
    } else if (chosen && frame - currentSince_ > kGiveUpFrames) {
      givenUp_.push_back({currentObject_, frame + kGiveUpFrames});
      targets_[current_].blocked = true;
      current_ = -1;
      currentObject_ = nullptr;
    }
    if (current_ < 0) {
      // Nothing in reach: walk toward the nearest thing left to shoot.
      releaseFire(e);
      if (body)
        walkToward(e, *view, *body, frame);
      else
        releaseMove(e);
      return;
    }
    walkGoal_ = nullptr;
    // Move the mouse so that the middle of the view, where the gun points, comes onto it.
    turnView(e, *view, aimPoint(targets_[current_]) - view->transform().position());
    if (p.Controler == Controler::dino && body) {
      // The dinosaur fires where it faces, and faces where it walks: step toward the target
      // until it is square on.
      Vec3 to = aimPoint(targets_[current_]) - from;
      to.y = 0;
      const float off = std::abs(wrapDegrees(headingOf(to) - headingOf(origin->forward())));
      const bool step = off > 6 || to.length() > range * 0.8f;
      e.input().setAxis("Vertical", step ? (off > 30 ? 0.3f : 0.6f) : 0.f);
      e.input().setAxis("Horizontal", 0);
      walking_ = step;
    } else if (p.Controler == Controler::player && body) {
      strafe(e, *body, engine::distance(from, aimPoint(targets_[current_])), range, frame);
    } else {
      releaseMove(e);
    }
  }
  if (heldKey_ != key) {
    releaseFire(e);
    e.input().setKey(key, true);
    heldKey_ = key;
  }
}

}  // namespace app

namespace app {

void Autopilot::releaseTutorialKeys(engine::Engine& e) {
  if (!tutorialKeysDown_) return;
  for (int key : {content::gameplay::kBodyAttackKey, content::gameplay::kSpiralKey,
                  content::FootControls::kJumpKey})
    e.input().setKey(key, false);
  tutorialKeysDown_ = false;
}

void Autopilot::playTutorial(engine::Engine& e, Kavrex_TutorialMager& t) {
  const long long frame = e.time().frameCount;
  auto handsOff = [&] {
    releaseFire(e);
    releaseTutorialKeys(e);
    e.input().setAxis("Vertical", 0);
    e.input().setAxis("Horizontal", 0);
    walking_ = false;
  };
  if (shown(t.ConPopUp)) {
    handsOff();
    if (tutorialCollected_ == &t) return;
    if (engine::Button* b = findButton(*t.ConPopUp, "Collect")) {
      engine::log::info("Autopilot: pressing " + b->gameObject().name + ".");
      if (press(*b)) tutorialCollected_ = &t;
    }
    return;
  }
  // Between steps, and while a form's lesson runs its course, a person waits.
  if (t.checksRunning() > 0 || t.stepDone(t.tutNum)) {
    handsOff();
    return;
  }
  Kavrex_GameManger* p = Kavrex_GameManger::instance;
  const engine::OrbitCamera* view = nullptr;
  if (GameObject* cam = p ? p->playerComponent.playerCamera.get() : nullptr)
    view = cam->getComponent<engine::OrbitCamera>();
  // A key tapped now and then until the step takes: an attack needs the robot on its feet.
  auto tap = [&](int key) {
    const bool down = frame % 60 < 4;
    e.input().setKey(key, down);
    tutorialKeysDown_ = true;
  };
  // A form button pressed once, and again if nothing came of it after a while.
  auto pressForm = [&](const char* name) {
    if (tutorialPressed_ == t.tutNum && frame - tutorialPressedAt_ < 60 * 12) return;
    Kavrex_GameManger* pc = Kavrex_GameManger::instance;
    GameObject* controls = pc ? pc->playerComponent.playerControls.get() : nullptr;
    engine::Button* b = controls ? findButton(*controls, name) : nullptr;
    if (!b) return;
    engine::log::info("Autopilot: pressing " + b->gameObject().name + ".");
    press(*b);
    tutorialPressed_ = t.tutNum;
    tutorialPressedAt_ = frame;
  };
  switch (t.tutNum) {
    case 0:  // look round with the mouse
      e.input().addAxisDelta("Mouse X", 0.4f);
      break;
    case 1:
      e.input().setAxis("Vertical", 1);
      walking_ = true;
      break;
    case 2: {
      GameObject* dummy = t.enemy.get();
      if (!dummy || !dummy->activeInHierarchy() || !view) {
        releaseFire(e);
        break;
      }
      turnView(e, *view,
               dummy->transform().position() + Vec3{0, 1.2f, 0} - view->transform().position());
      if (heldKey_ != engine::key::A) {
        releaseFire(e);
        e.input().setKey(engine::key::A, true);
        heldKey_ = engine::key::A;
      }
      break;
    }
    case 3:
      tap(content::gameplay::kBodyAttackKey);
      break;
    case 4:
      tap(content::gameplay::kSpiralKey);
      break;
    case 5:
      tap(content::FootControls::kJumpKey);
      break;
    case 6:
      pressForm("ToDino");
      break;
    case 7:
      pressForm("ToCar");
      break;
    case 8:
      pressForm("ToBike");
      break;
    default:
      handsOff();
      break;
  }
}

}  // namespace app
