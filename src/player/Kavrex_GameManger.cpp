// The player component: its records, its form and the sequences it starts. Aiming and firing,
// the score and the advert hooks each have a file of their own beside this one.
#include "player/Kavrex_GameManger.h"

#include "combat/Kavrex_SimplePool.h"
#include "platform/core/Log.h"
#include "player/PlayerRefs.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

using engine::GameObject;
using engine::Ref;
using player_refs::show;

Kavrex_GameManger* Kavrex_GameManger::instance = nullptr;

// The last component to awake holds `instance`. RoboId is read from the store once here, and it
// later indexes the per-robot dinosaur records.
void Kavrex_GameManger::awake() {
  instance = this;
  engine::ShotSource::publish(this);
  engine::DriverPanels::publish(this);
  engine::PlayerForm::publish(this);
  RoboId = ProgressStore::current().getInt(progresskeys::kRoboId);
}

void Kavrex_GameManger::onDestroy() {
  // A newer component may have taken `instance` already; clearing it unconditionally would leave
  // that one unreachable.
  if (instance == this) instance = nullptr;
  engine::ShotSource::withdraw(this);
  engine::DriverPanels::withdraw(this);
  engine::PlayerForm::withdraw(this);
}

engine::Transform* Kavrex_GameManger::shotParent() const {
  GameObject* b = gameEssentials.Bullets.get();
  return b ? &b->transform() : nullptr;
}

const engine::Transform* Kavrex_GameManger::aimMarker() const {
  return weaponEssentials.debugTransform.get();
}

bool Kavrex_GameManger::aimOnSoldier() const {
  return weaponEssentials.PlayerWeaponEssentials.enemy;
}

bool Kavrex_GameManger::rocketOut() const {
  return weaponEssentials.PlayerWeaponEssentials.Rocket;
}

bool Kavrex_GameManger::callMethod(std::string_view name) {
  using M = Kavrex_GameManger;
  // Every entry is a method without arguments, so those that need one, such as CheckControler, are
  // not in the table. The strings must match the names callers pass.
  return dispatch(this, name,
                  {{"Show_Banner_Ad", &M::Show_Banner_Ad},
                   {"Show_MREC_Ad", &M::Show_MREC_Ad},
                   {"Hide_MREC_Ad", &M::Hide_MREC_Ad},
                   {"Show_AppOpen_Ad", &M::Show_AppOpen_Ad},
                   {"Transform", &M::Transform},
                   {"TransformRobo", &M::TransformRobo},
                   {"TransformbiketoRobo", &M::TransformbiketoRobo},
                   {"EnterVehicle", &M::EnterVehicle},
                   {"enter", &M::enter},
                   {"totTransformWait", &M::totTransformWait},
                   {"totcartransform", &M::totcartransform},
                   {"totBikeTransform", &M::totBikeTransform}});
}

// The ids equal the enum's values; any other id leaves everything as it was. Run it before
// Transform(), which goes by the form set here.
void Kavrex_GameManger::CheckControler(int controlid) {
  switch (controlid) {
    case 1:
      // The leading :: is needed because the field of the same name hides the type inside the
      // class.
      Controler = ::Controler::player;
      aim = true;
      break;
    case 2:
      Controler = ::Controler::car;
      // Only the two vehicle forms write VehicleId, so robot and dinosaur keep the last one: after
      // 4 and then 1 it is still 1, while aim is true again.
      carComponent.VehicleId = 0;
      aim = false;
      break;
    case 3:
      Controler = ::Controler::dino;
      aim = false;
      break;
    case 4:
      Controler = ::Controler::bike;
      carComponent.VehicleId = 1;
      aim = false;
      break;
    default:
      break;
  }
}

void Kavrex_GameManger::waitForDEsp(GameObject* partticle) {
  startCoroutine(waitForDEspawn(Ref<GameObject>(partticle)));
}

// The Ref is taken by value so that the coroutine's frame holds its own; a reference parameter
// could dangle once the caller returns during the 1.5 second wait.
engine::Co Kavrex_GameManger::waitForDEspawn(Ref<GameObject> part) {
  co_await engine::WaitSeconds{kCoinEffectLifetime};
  Kavrex_SimplePool::Despawn(part);
}
