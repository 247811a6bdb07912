/*
 * Turns the fight's reports into what the player sees and hears: a crosshair, a tint on the
 * target, tracers, muzzle flashes, sounds, damage cues and camera shake. While enabled, the
 * component is the current CombatFeedback; reports start sounds, take objects from fixed pools and
 * set countdowns, and update() runs those down before place() lays out the screen marks from what
 * is left. The pools are used in rotation, so a busy fight reuses the oldest entry instead of
 * creating more. Shake spans two steps: lateUpdate() adds an offset to the camera and the next
 * update() takes it off again. buildFeedback() creates the objects and fills the lists that the
 * methods index.
 */
#include "content/gameplay/GameplayFeedback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/SceneBuilder.h"
#include "content/Sounds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "player/Kavrex_GameManger.h"

namespace content::gameplay {

using engine::AimTarget;
using engine::Color;
using engine::GameObject;
using engine::Ref;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr Color kCrosshairIdle{1, 1, 1, 0.85f};
constexpr Color kCrosshairTarget{1, 0.2f, 0.15f, 0.95f};
constexpr Color kCrosshairNothing{0.75f, 0.75f, 0.75f, 0.7f};
// Length of a crosshair tick, its distance from the aim point and its thickness, in units of the
// reference canvas.
constexpr float kTick = 11, kTickGap = 7, kTickThick = 3;

// The one test for what counts as a target: it decides the red crosshair, the tint and the hit
// marker, so the three agree. Ground is not a target, though a shot landing there still has a
// sound.
bool isTarget(AimTarget t) {
  return t == AimTarget::Soldier || t == AimTarget::Chaser || t == AimTarget::Building ||
         t == AimTarget::Traffic;
}

sounds::Gun gunOf(engine::Weapon w) {
  switch (w) {
    case engine::Weapon::CarGuns:
      return sounds::Gun::Car;
    case engine::Weapon::BikeGuns:
      return sounds::Gun::Bike;
    case engine::Weapon::DinoGun:
      return sounds::Gun::Dino;
    case engine::Weapon::SoldierRifle:
      return sounds::Gun::Soldier;
    default:
      return sounds::Gun::Robot;
  }
}

// The sound of a shot landing on what it hit.
std::shared_ptr<engine::AudioClip> impactOn(AimTarget t) {
  switch (t) {
    case AimTarget::Soldier:
    case AimTarget::Chaser:
      return sounds::impact(sounds::Surface::Flesh);
    case AimTarget::Building:
      return sounds::impact(sounds::Surface::Concrete);
    case AimTarget::Traffic:
      return sounds::impact(sounds::Surface::Metal);
    case AimTarget::Ground:
      return sounds::impact(sounds::Surface::Ground);
    default:
      return nullptr;
  }
}

// Calls setActive only when the state changes, as place() asks for the same state frame after
// frame. A missing widget is skipped.
void show(engine::Widget* w, bool on) {
  if (w && w->gameObject().activeSelf() != on) w->gameObject().setActive(on);
}

// A shake that does not draw on the game's seeded random source, so runs stay the same.
float wobble(double t, float salt) {
  // Each factor stays within -1 and 1, so the strength it is multiplied by bounds the offset. The
  // salt shifts the phase, which keeps the axes from moving in step.
  return std::sin(static_cast<float>(t) * 71.f + salt) *
         std::cos(static_cast<float>(t) * 53.f + salt * 2);
}

engine::Camera* mainCamera(engine::Engine& e) {
  return engine::Camera::main(e);
}

}  // namespace

void GameplayFeedback::onEnable() {
  engine::CombatFeedback::current() = this;
}

// The object that stands for the whole target: the one that carries its kind.
const GameObject* targetRoot(const GameObject* hit) {
  // The walk goes on to the top of the hierarchy, so the outermost tagged ancestor wins: a HitBox
  // below a Chaser yields the Chaser. With no tagged object the hit one itself is returned, and
  // null gives null.
  const GameObject* root = hit;
  for (const engine::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
    const GameObject& g = t->gameObject();
    if (g.compareTag("HitBox") || g.compareTag("Chaser") || g.compareTag("Traffic") ||
        g.compareTag("Building"))
      root = &g;
  }
  return root;
}

// Gives the renderers their saved colours back, skipping those that no longer exist. It has to run
// before another target is tinted, because the saved colours are dropped here.
void GameplayFeedback::untint() {
  for (const Tinted& t : tinted_)
    if (engine::MeshRenderer* r = t.renderer.get()) r->color = t.original;
  tinted_.clear();
  tintedRoot_ = nullptr;
  tintedRef_ = {};
}

void GameplayFeedback::tint(const GameObject* target) {
  const GameObject* root = target ? targetRoot(target) : nullptr;
  // The aim is reported repeatedly, so an unchanged target returns early. The address alone is not
  // enough: a new object could sit where a destroyed one was, hence the check that the reference
  // is still live.
  if (root == tintedRoot_ && (root == nullptr || tintedRef_)) return;
  untint();
  if (!root) return;
  std::vector<engine::MeshRenderer*>& renderers = scratch_;
  renderers.clear();
  root->getComponentsInChildren(renderers);
  if (auto* own = root->getComponent<engine::MeshRenderer>()) renderers.push_back(own);
  tinted_.reserve(24);
  for (engine::MeshRenderer* r : renderers) {
    // Larger models are tinted in part: renderers beyond the first 24 keep their colour.
    if (tinted_.size() >= 24) break;
    // A renderer may be listed twice, through the child search and the object's own lookup. Saving
    // it again would record the tinted colour as the original, and untint() would then leave it
    // tinted.
    if (std::any_of(tinted_.begin(), tinted_.end(),
                    [r](const Tinted& t) { return t.renderer.get() == r; }))
      continue;
    tinted_.push_back({Ref<engine::MeshRenderer>(*r), r->color});
    const Color c = r->color;
    // Red moves 35% of the way to full while green and blue lose 30%: a grey of 0.5 becomes 0.675,
    // 0.35, 0.35.
    r->color = {c.r + (1 - c.r) * 0.35f, c.g * 0.7f, c.b * 0.7f, c.a};
  }
  tintedRoot_ = root;
  tintedRef_ = Ref<GameObject>(const_cast<GameObject&>(*root));
}

// Places steps by ground distance covered, not by time, so they keep pace with the movement speed.
// Pausing, flying or driving clears stepsPlaced_, and the first frame afterwards just records the
// position; otherwise the distance travelled meanwhile would count as walking.
void GameplayFeedback::footsteps() {
  Kavrex_GameManger* p = Kavrex_GameManger::instance;
  const engine::Transform* body = p ? p->playerComponent.player.get() : nullptr;
  const bool walking =
      body && !p->fly && (p->Controler == ::Controler::player || p->Controler == ::Controler::dino);
  if (!walking || engine().timeScale() <= 0) {
    stepsPlaced_ = false;
    return;
  }
  const Vec3 feet = body->position();
  if (!stepsPlaced_) {
    stepsPlaced_ = true;
    lastFeet_ = feet;
    return;
  }
  const Vec3 moved = feet - lastFeet_;
  lastFeet_ = feet;
  // In the air (a jump, a fall): no steps, and the next one comes a whole stride after landing.
  if (std::abs(moved.y) > 0.04f) {
    strideLeft_ = 0;
    return;
  }
  const bool dino = p->Controler == ::Controler::dino;
  strideLeft_ += std::sqrt(moved.x * moved.x + moved.z * moved.z);
  const float stride = dino ? 2.6f : 1.5f;
  if (strideLeft_ >= stride) {
    // strideLeft_ counts up to a stride, and the surplus carries over: with a stride of 1.5, a
    // total of 1.6 plays a step and leaves 0.1. A move of several strides in one frame still plays
    // a single step.
    strideLeft_ = std::fmod(strideLeft_, stride);
    playAt(sounds::footstep(), feet, dino ? 1.f : 0.55f);
  }
}

// The tint comes off here because update() will not be there to remove it. Another instance may
// have registered since, so the current pointer is cleared only if it is still this one.
void GameplayFeedback::onDisable() {
  untint();
  // The listener stays on the camera: hidden behind a panel, far sounds still fade out far.
  if (engine::CombatFeedback::current() == this) engine::CombatFeedback::current() = nullptr;
}

// Takes the next voice in rotation and moves it to the sound's place. The turn is used up even if
// that voice turns out to be disabled, in which case the sound is dropped. The near distance also
// sets the far one, at twenty times as much.
void GameplayFeedback::playAt(const std::shared_ptr<engine::AudioClip>& clip, Vec3 at, float volume,
                              float near) {
  if (!clip || voices.empty()) return;
  engine::AudioSource* v = voices[nextVoice_++ % voices.size()].get();
  if (!v || !v->isActiveAndEnabled()) return;
  v->transform().setPosition(at);
  v->minDistance = near;
  v->maxDistance = near * 20;
  v->playOneShot(clip, volume);
}

void GameplayFeedback::playFlat(const std::shared_ptr<engine::AudioClip>& clip, float volume) {
  engine::AudioSource* v = interfaceVoice.get();
  if (clip && v && v->isActiveAndEnabled()) v->playOneShot(clip, volume);
}

// Has to be called again and again while aiming: place() hides the crosshair and update() removes
// the tint once the last report is older than kAimTimeout. The stamp uses unscaled time, so slow
// motion does not stretch that limit.
void GameplayFeedback::aimed(const engine::AimReport& aim) {
  aimPoint_ = aim.point;
  onTarget_ = isTarget(aim.target);
  lastAim_ = engine().time().unscaledTime;
  tint(onTarget_ ? aim.object : nullptr);
}

// The timers are sized to the pools here as well as in update(), because a shot may be reported
// before the first update.
void GameplayFeedback::showTracer(Vec3 from, Vec3 to) {
  tracerLeft_.resize(tracers.size());
  flashLeft3d_.resize(flashes.size());
  const Vec3 line = to - from;
  const float len = line.length();
  // Written as a negated comparison so that a NaN length is turned away too. A very short shot
  // gets neither a streak nor a muzzle flash.
  if (!(len > 0.2f) || !std::isfinite(len)) return;
  if (!tracers.empty()) {
    const size_t i = nextTracer_++ % tracers.size();
    if (GameObject* t = tracers[i].get()) {
      // A streak over the middle part of the line, so it reads as a flying round.
      const float shown = std::min(len, 6.f);
      const Vec3 dir = line * (1 / len);
      // Centre of the streak. On a line of 20 it is 6 long and centred at 4, covering 1 to 7; on a
      // line of 3 it is centred at 1.5 and covers the whole line.
      const Vec3 mid = from + dir * std::min(len * 0.5f, 1.f + shown * 0.5f);
      t->transform().setPosition(mid);
      t->transform().setRotation(engine::Quat::lookRotation(dir));
      t->transform().setLocalScale({0.05f, 0.05f, shown});
      t->setActive(true);
      tracerLeft_[i] = kTracerSeconds;
    }
  }
  if (!flashes.empty()) {
    const size_t i = nextFlash_++ % flashes.size();
    if (GameObject* f = flashes[i].get()) {
      f->transform().setPosition(from);
      f->setActive(true);
      flashLeft3d_[i] = kFlashSeconds;
    }
  }
}

// Any shot gets a tracer and a gun sound, but an enemy's ends there: impact sounds and the hit
// marker are for the player's own shots. The enemy's muzzle position is kept for playerHit(),
// which may be told no origin.
void GameplayFeedback::shotFired(const engine::ShotReport& shot) {
  showTracer(shot.from, shot.to);
  playAt(sounds::gunfire(gunOf(shot.weapon)), shot.from, shot.byPlayer ? 0.55f : 0.6f);
  if (!shot.byPlayer) {
    lastEnemyShot_ = shot.from;
    return;
  }
  if (auto clip = impactOn(shot.target)) playAt(clip, shot.to, 0.7f);
  if (isTarget(shot.target)) {
    hitMarkerLeft_ = kHitMarkerSeconds;
    playFlat(sounds::hitMarker(), 0.5f);
  }
}

void GameplayFeedback::firedAtNothing(Vec3 /*from*/) {
  nothingLeft_ = kNothingCueSeconds;
  // The text cue restarts on every call, while the sound waits half a second between plays so that
  // a held trigger does not stack it.
  if (nothingSoundWait_ <= 0) {
    playFlat(sounds::nothingInRange(), 0.6f);
    nothingSoundWait_ = 0.5f;
  }
}

void GameplayFeedback::playerHit(Vec3 from, float /*damage*/) {
  // An x at or above that of kUnknownShotOrigin means the origin is not known, so the last enemy
  // shot stands in for it. place() makes the same test before it shows the pointer.
  if (from.x >= engine::kUnknownShotOrigin.x) from = lastEnemyShot_;
  hitFrom_ = from;
  flashLeft_ = kDamageFlashSeconds;
  playFlat(sounds::playerHurt(), 0.7f);
}

void GameplayFeedback::explosion(Vec3 at, float size, bool collapse) {
  playAt(sounds::explosion(), at, 1, kNearBlast);
  if (collapse) playAt(sounds::buildingCollapse(), at, 0.8f, kNearBlast);
  const engine::Camera* cam = mainCamera(engine());
  if (!cam) return;
  const float d = engine::distance(cam->transform().position(), at);
  // Falls off linearly and is zero from 45 units on: size 5 at distance 9 gives 5 * 0.08 * 0.8 =
  // 0.32. Taking the larger of this and the running shake keeps blasts close together from adding
  // up.
  const float strength = size * 0.08f * std::clamp(1 - d / 45, 0.f, 1.f);
  shake_ = std::max(shake_, strength);
}

// Lays out the screen marks from the aim point and the countdowns, so it runs at the end of
// update(), after those have been reduced.
void GameplayFeedback::place() {
  const engine::Camera* cam = mainCamera(engine());
  const double now = engine().time().unscaledTime;
  // A negative lastAim_ means that no aim has been reported yet. A pause hides the crosshair as
  // well.
  bool shown = cam && lastAim_ >= 0 && now - lastAim_ <= kAimTimeout && engine().timeScale() > 0;
  if (shown) {
    const Vec3 s = cam->worldToScreenPoint(aimPoint_, {kReferenceWidth, kReferenceHeight});
    // Behind the camera or off the screen: no mark that would lie about the shot.
    shown = s.z > 0 && s.x >= 0 && s.x <= kReferenceWidth && s.y >= 0 && s.y <= kReferenceHeight;
    if (shown) point_ = {s.x, s.y};
  }
  crosshairShown_ = shown;
  const Color c = nothingLeft_ > 0 && !onTarget_ ? kCrosshairNothing
                  : onTarget_                    ? kCrosshairTarget
                                                 : kCrosshairIdle;
  // Up, right, down, left of the point.
  const Vec2 dirs[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  for (int i = 0; i < 4; ++i) {
    engine::Image* tick = crosshair[static_cast<size_t>(i)].get();
    if (!tick) continue;
    show(tick, shown);
    const Vec2 d = dirs[i];
    // Offset from the point by the gap plus half a tick: the right one is centred 12.5 out and
    // spans 7 to 18.
    const float cx = point_.x + d.x * (kTickGap + kTick / 2),
                cy = point_.y + d.y * (kTickGap + kTick / 2);
    const float w = d.x != 0 ? kTick : kTickThick, h = d.x != 0 ? kTickThick : kTick;
    tick->rect = {cx - w / 2, cy - h / 2, w, h};
    tick->color = c;
  }
  if (engine::Image* dot = crosshairDot.get()) {
    show(dot, shown);
    dot->rect = {point_.x - 1.5f, point_.y - 1.5f, 3, 3};
    dot->color = c;
  }
  // Puts a dark border of 1.5 round each tick, and round the dot from index 4 on. It copies their
  // rectangles, so it must come after they are placed.
  for (size_t i = 0; i < crosshairEdge.size(); ++i) {
    engine::Image* edge = crosshairEdge[i].get();
    const engine::Image* over = i < 4 ? crosshair[i].get() : crosshairDot.get();
    if (!edge || !over) continue;
    show(edge, shown);
    const engine::Rect r = over->rect;
    edge->rect = {r.x - 1.5f, r.y - 1.5f, r.w + 3, r.h + 3};
    edge->color = {0, 0, 0, 0.55f};
  }
  // The hit marker: four short marks on the diagonals.
  const Vec2 diag[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const bool hit = shown && hitMarkerLeft_ > 0;
  for (int i = 0; i < 4; ++i) {
    engine::Image* m = hitMarker[static_cast<size_t>(i)].get();
    if (!m) continue;
    show(m, hit);
    const float r = 14;
    m->rect = {point_.x + diag[i].x * r - 3, point_.y + diag[i].y * r - 3, 6, 6};
    m->color = {1, 1, 1, std::clamp(hitMarkerLeft_ / kHitMarkerSeconds, 0.f, 1.f)};
  }
  if (engine::Text* t = nothingInRange.get()) {
    show(t, shown && nothingLeft_ > 0 && !onTarget_);
    t->rect = {point_.x - 160, point_.y + 26, 320, 30};
  }
  if (engine::Image* f = damageFlash.get()) {
    show(f, flashLeft_ > 0);
    f->color = {0.9f, 0.05f, 0.05f, 0.35f * std::clamp(flashLeft_ / kDamageFlashSeconds, 0.f, 1.f)};
  }
  if (engine::Image* p = damagePointer.get()) {
    bool on = flashLeft_ > 0 && cam && hitFrom_.x < engine::kUnknownShotOrigin.x;
    if (on) {
      // Where the shooter is, round the screen's middle: up is ahead, the sides are the sides.
      const engine::Transform& ct = cam->transform();
      const Vec3 to = hitFrom_ - ct.position();
      const float ahead = engine::dot(to, ct.forward()), side = engine::dot(to, ct.right());
      // With the shooter straight above, straight below or at the camera there is no direction to
      // show, so the pointer stays hidden.
      on = std::abs(ahead) + std::abs(side) > 1e-3f;
      const float a = std::atan2(side, ahead);
      const float r = 170;
      // An angle of 0 is ahead and lands 170 above the middle; a shooter to the right gives a
      // quarter turn and lands 170 to the right, one behind lands below. The cosine is subtracted
      // because y grows downwards.
      const float cx = kReferenceWidth / 2 + std::sin(a) * r,
                  cy = kReferenceHeight / 2 - std::cos(a) * r;
      p->rect = {cx - 11, cy - 11, 22, 22};
      p->color = {1, 0.15f, 0.1f, std::clamp(flashLeft_ / kDamageFlashSeconds, 0.f, 1.f) + 0.2f};
    }
    show(p, on);
  }
}

void GameplayFeedback::update() {
  // The shake of the last frame comes off before anything moves the camera again.
  if (engine::Camera* cam = mainCamera(engine()); cam && shakeOffset_.sqrLength() > 0)
    cam->transform().setPosition(cam->transform().position() - shakeOffset_);
  // Cleared once taken off, so that a frame in which lateUpdate() adds nothing does not subtract
  // the same offset twice.
  shakeOffset_ = {};
  // Set again each frame because the main camera can change; without a camera the listener is
  // empty.
  if (engine::AudioSystem* a = engine().findService<engine::AudioSystem>()) {
    const engine::Camera* cam = mainCamera(engine());
    a->listener = cam ? Ref<engine::Transform>(cam->transform()) : Ref<engine::Transform>();
  }
  const float dt = engine().time().deltaTime;
  tracerLeft_.resize(tracers.size());
  flashLeft3d_.resize(flashes.size());
  hitMarkerLeft_ = std::max(0.f, hitMarkerLeft_ - dt);
  nothingLeft_ = std::max(0.f, nothingLeft_ - dt);
  nothingSoundWait_ = std::max(0.f, nothingSoundWait_ - dt);
  flashLeft_ = std::max(0.f, flashLeft_ - dt);
  // Fades at a fixed rate, so a strength of 0.25 lasts kShakeSeconds and 0.5 lasts twice as long.
  shake_ = std::max(0.f, shake_ - dt * 0.25f / kShakeSeconds);
  for (size_t i = 0; i < tracers.size(); ++i) {
    // Zero marks an idle entry, so a tracer is switched off once, in the frame its time runs out.
    if (tracerLeft_[i] <= 0) continue;
    tracerLeft_[i] -= dt;
    if (tracerLeft_[i] <= 0)
      if (GameObject* t = tracers[i].get()) t->setActive(false);
  }
  for (size_t i = 0; i < flashes.size(); ++i) {
    if (flashLeft3d_[i] <= 0) continue;
    flashLeft3d_[i] -= dt;
    if (flashLeft3d_[i] <= 0)
      if (GameObject* f = flashes[i].get()) f->setActive(false);
  }
  // A target stays tinted only while the crosshair is on it.
  if (lastAim_ >= 0 && engine().time().unscaledTime - lastAim_ > kAimTimeout) tint(nullptr);
  footsteps();
  place();
}

// Adds the shake after update() has removed the previous one, and records exactly what was added.
// While the game is paused nothing is added and the camera rests at its true position.
void GameplayFeedback::lateUpdate() {
  if (shake_ <= 0 || engine().timeScale() <= 0) return;
  engine::Camera* cam = mainCamera(engine());
  if (!cam) return;
  const double t = engine().time().unscaledTime;
  shakeOffset_ = Vec3{wobble(t, 0.3f), wobble(t, 1.7f), wobble(t, 2.9f) * 0.5f} * shake_;
  cam->transform().setPosition(cam->transform().position() + shakeOffset_);
}

// Builds the screen marks under the HUD, and the tracers, flashes and voices outside it. Creation
// order matters on screen: the damage flash comes first and the dark edges come before the ticks
// they frame.
GameplayFeedback& buildFeedback(SceneBuilder& b, GameObject& hud) {
  GameObject& root = b.object("Feedback", &hud);
  auto& fb = root.addComponent<GameplayFeedback>();
  // The flash under everything else, so the crosshair stays readable in it.
  auto& flash =
      b.image("DamageFlash", root,
              {0, 0, GameplayFeedback::kReferenceWidth, GameplayFeedback::kReferenceHeight},
              {0.9f, 0.05f, 0.05f, 0});
  flash.raycastTarget = false;
  flash.gameObject().setActive(false);
  fb.damageFlash = &flash;
  auto& pointer = b.image("DamagePointer", root, {0, 0, 22, 22}, {1, 0.15f, 0.1f, 1});
  pointer.raycastTarget = false;
  pointer.gameObject().setActive(false);
  fb.damagePointer = &pointer;
  GameObject& cross = b.object("Crosshair", &root);
  for (size_t i = 0; i < fb.crosshairEdge.size(); ++i) {
    auto& edge = b.image("Edge" + std::to_string(i), cross, {}, {0, 0, 0, 0.55f});
    edge.raycastTarget = false;
    fb.crosshairEdge[i] = &edge;
  }
  for (size_t i = 0; i < 4; ++i) {
    auto& tick = b.image("Tick" + std::to_string(i), cross, {}, kCrosshairIdle);
    tick.raycastTarget = false;
    fb.crosshair[i] = &tick;
    auto& mark = b.image("Hit" + std::to_string(i), cross, {}, {1, 1, 1, 1});
    mark.raycastTarget = false;
    mark.gameObject().setActive(false);
    fb.hitMarker[i] = &mark;
  }
  auto& dot = b.image("Dot", cross, {}, kCrosshairIdle);
  dot.raycastTarget = false;
  fb.crosshairDot = &dot;
  auto& nothing = b.text("NothingInRange", cross, {}, "NOTHING IN RANGE", 20, {1, 0.85f, 0.4f, 1});
  nothing.gameObject().setActive(false);
  fb.nothingInRange = &nothing;

  // Shot effects in the world.
  GameObject& fx = b.object("ShotFeedback");
  // The loop counts set the pool sizes: at most 24 tracers and 12 flashes can show at once. The
  // methods read the sizes from the lists, so these numbers can change freely.
  for (int i = 0; i < 24; ++i) {
    GameObject& t = b.hidden("Tracer" + std::to_string(i), &fx);
    t.addComponent<engine::MeshRenderer>(engine::PrimitiveType::Box, Color{1, 0.9f, 0.55f, 0.8f});
    fb.tracers.push_back(&t);
  }
  for (int i = 0; i < 12; ++i) {
    GameObject& f = b.hidden("MuzzleFlash" + std::to_string(i), &fx);
    f.transform().setLocalScale({0.4f, 0.4f, 0.4f});
    f.addComponent<engine::MeshRenderer>(engine::PrimitiveType::Sphere,
                                         Color{1, 0.85f, 0.4f, 0.9f});
    fb.flashes.push_back(&f);
  }
  // Voices: positioned ones for the fight, an unpositioned one for what the player feels.
  GameObject& voices = b.object("FightVoices");
  for (int i = 0; i < 14; ++i) {
    auto& v = b.object("Voice" + std::to_string(i), &voices).addComponent<engine::AudioSource>();
    v.playOnAwake = false;
    v.spatial = true;
    // Starting distances only; playAt() overwrites both with each sound, in the same ratio of 1 to
    // 20.
    v.minDistance = 6;
    v.maxDistance = 120;
    v.fadeSeconds = 0.25f;  // muted by a panel, a blast's tail dies away rather than stops
    fb.voices.push_back(&v);
  }
  auto& flat = b.object("InterfaceVoice", &voices).addComponent<engine::AudioSource>();
  flat.playOnAwake = false;
  fb.interfaceVoice = &flat;
  return fb;
}

}  // namespace content::gameplay
