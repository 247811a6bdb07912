#include "content/MouseFire.h"

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/ui/LookPad.h"
#include "platform/ui/UiSystem.h"
#include "player/Kavrex_GameManger.h"

namespace content {

namespace {

int fireKeyFor(const Kavrex_GameManger& p) {
  return p.Controler == Controler::car || p.Controler == Controler::bike
             ? Kavrex_GameManger::kVehicleFireKey
             : Kavrex_GameManger::kFootFireKey;
}

}  // namespace

void MouseFire::update() {
  engine::Input& in = engine().input();
  const Kavrex_GameManger* p = player.get();
  if (!p || !in.getKey(engine::key::Mouse0)) {
    release();
    return;
  }
  // A press that lands on a control belongs to it for as long as it is held; the look pad is
  // the view itself.
  if (in.getKeyDown(engine::key::Mouse0)) {
    const engine::GameObject* on =
        engine().service<engine::UiSystem>().pointerTargetAt(in.mousePosition());
    if (on && !on->getComponent<engine::LookPad>()) return;
  }
  if (held_ < 0 && !in.getKeyDown(engine::key::Mouse0)) return;
  const int key = fireKeyFor(*p);
  if (held_ == key) return;
  release();
  in.setKey(key, true);
  held_ = key;
}

void MouseFire::release() {
  if (held_ < 0) return;
  engine().input().setKey(held_, false);
  held_ = -1;
}

}  // namespace content
