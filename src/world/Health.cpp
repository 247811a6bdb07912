/*
 * Keeps the player's health and its HUD readout, and stages the death. A change goes through
 * ChangeHealth, which updates the number, the text and bar and the damage effect, then either
 * hands over to Die or cuts the value back to the maximum. Both the effect and the death scene
 * depend on the form the game manager reports. The static copy of the health is written beside the
 * live one, so it can still be read once the object is gone.
 */
#include "world/Health.h"

#include <cmath>
#include <string>

#include "gameplay/Toolkit_GameplayManager.h"
#include "platform/core/Engine.h"
#include "player/Kavrex_GameManger.h"

using engine::GameObject;
using engine::Ref;
using engine::Transform;

engine::Ref<Health> Health::instance;

float Health::lastHealth() {
  if (Health* h = instance.get()) return h->currentHealth;
  return lastHealth_;
}

namespace {

// The figure is the health itself, not a share of startingHealth: with 200 at the start and 150
// left, the text reads 150% while the bar is given 0.75.
std::string percent(float health) {
  // Truncated toward zero, so -10.7 reads -10%.
  const double whole = std::trunc(static_cast<double>(health));
  return std::to_string(static_cast<long long>(whole)) + "%";
}

Controler form() {
  const Kavrex_GameManger* p = Kavrex_GameManger::instance;
  return p ? p->Controler : Controler{};
}

// Where the player is in its current form; this object's own pose when there is no player.
const Transform& playerPose(const Transform& fallback) {
  if (const Kavrex_GameManger* p = Kavrex_GameManger::instance) {
    const Transform* t = nullptr;
    switch (p->Controler) {
      case Controler::player:
        t = p->playerComponent.player.get();
        break;
      case Controler::car:
        t = p->carComponent.playerCar.get();
        break;
      case Controler::bike:
        t = p->bikeComponent.bike.get();
        break;
      case Controler::dino:
        t = p->dinoComponent.Dino.get();
        break;
    }
    // A form whose transform is not set also ends at the fallback pose.
    if (t) return *t;
  }
  return fallback;
}

void hide(const Ref<GameObject>& g) {
  if (g) g->setActive(false);
}

}  // namespace

void Health::awake() {
  instance = this;
  // Full until the scene starts, for whoever asks before then.
  currentHealth = startingHealth;
  lastHealth_ = currentHealth;
}

void Health::onDestroy() {
  // Only the current instance may write here: an older object destroyed after a newer one has
  // woken must not overwrite the newer one's value.
  if (instance == this) lastHealth_ = currentHealth;
}

void Health::start() {
  currentHealth = startingHealth;
  lastHealth_ = currentHealth;
  if (healthtext) healthtext->text = percent(startingHealth);
  if (healthImage) healthImage->setFillAmount(currentHealth / startingHealth);
}

void Health::show() {
  if (healthtext) healthtext->text = percent(currentHealth);
  if (healthImage) healthImage->setFillAmount(currentHealth / startingHealth);
}

void Health::ChangeHealth(float amount) {
  currentHealth += amount;
  lastHealth_ = currentHealth;
  // Shown before the clamp below: a heal past the maximum reads high until the next change.
  show();
  switch (form()) {
    case Controler::bike:
      if (damageEffect2) {
        const Kavrex_GameManger* p = Kavrex_GameManger::instance;
        if (GameObject* cam = p->bikeComponent.bikeCamera.get())
          damageEffect2->transform().setParent(&cam->transform());
        damageEffect2->setActive(true);
      }
      break;
    case Controler::car:
      if (damageEffect2) damageEffect2->setActive(true);
      break;
    case Controler::player:
      if (damageEffect) damageEffect->setActive(true);
      break;
    case Controler::dino:
      break;
  }
  // Health is not held at zero: with canDie off it can go on falling below it. `dead` keeps
  // further hits from starting another death.
  if (currentHealth <= 0 && !dead && canDie) {
    Die();
  } else if (currentHealth > maxHealth) {
    currentHealth = maxHealth;
    lastHealth_ = currentHealth;
  }
}

void Health::replaceAndExplode(const Ref<GameObject>& replacement) {
  const Transform& at = playerPose(transform());
  // The replacement is an object of the scene that is moved into place, not copied. It lands 1.258
  // below the pose, so a player at height 2 leaves it at 0.742. The explosion below does not
  // depend on it.
  if (replaceWhenDead && replacement) {
    replacement->transform().setPosition(at.position() - engine::Vec3{0, kReplacementDrop, 0});
    replacement->transform().setRotation(at.rotation());
    replacement->setActive(true);
  }
  if (makeExplosion && explosion) {
    // The template waits hidden; its copy goes off at once.
    engine().instantiate(*explosion, at.position(), at.rotation()).setActive(true);
  }
}

void Health::moveDeathCamera(const Ref<GameObject>& cam, const Ref<Transform>& at) {
  if (!cam) return;
  // Without a marker the camera is switched on where it already stands. With one, its pose is
  // copied before its object is hidden.
  if (at) {
    cam->transform().setPosition(at->position());
    cam->transform().setRotation(at->rotation());
  }
  cam->setActive(true);
  if (at) at->gameObject().setActive(false);
}

void Health::Die() {
  Kavrex_GameManger* p = Kavrex_GameManger::instance;
  switch (form()) {
    case Controler::player:
      if (Toolkit_GameplayManager* gm = Toolkit_GameplayManager::Instance)
        gm->LevelComp_Fail(false);
      dead = true;
      if (healthImage) {
        if (Transform* bar = healthImage->transform().parent()) bar->gameObject().setActive(false);
      }
      if (p) {
        hide(p->carComponent.carControls);
        hide(p->playerComponent.playerControls);
      }
      replaceAndExplode(deadreplacement1);
      if (isPlayer && deathCam) moveDeathCamera(deathCam, deathcamtransform);
      break;
    case Controler::car:
      dead = true;
      replaceAndExplode(deadreplacement1car);
      if (isPlayer && deathCamcar) moveDeathCamera(deathCamcar, deathcamtransformcar);
      break;
    default:
      break;
  }
  lastHealth_ = currentHealth;
  // Comes last because the steps above still read this object's fields and may use its own
  // transform as the pose.
  engine().destroy(gameObject());
}
