#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/ui/Dropdown.h"

namespace engine {

void UiSystem::setScreenSize(float w, float h) {
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) {
    log::warning("ui: ignored a screen size that is not positive");
    return;
  }
  screenW_ = w;
  screenH_ = h;
}

Vec2 UiSystem::toCanvas(Vec2 p) const {
  return {p.x * kReferenceWidth / screenW_, p.y * kReferenceHeight / screenH_};
}

Vec2 UiSystem::toScreen(Vec2 p) const {
  return {p.x * screenW_ / kReferenceWidth, p.y * screenH_ / kReferenceHeight};
}

Rect UiSystem::screenRect(const Widget& w) const {
  const float sx = screenW_ / kReferenceWidth, sy = screenH_ / kReferenceHeight;
  return {w.rect.x * sx, w.rect.y * sy, w.rect.w * sx, w.rect.h * sy};
}

void UiSystem::drawOrder(std::vector<Widget*>& out) const {
  if (!registry_) registry_ = &engine_.service<DrawRegistry>();
  registry_->interfaceOrder(ordered_);
  out.clear();
  // Interface proxies are entered by widgets alone, each with itself as the owner.
  for (const DrawProxy* p : ordered_) out.push_back(static_cast<Widget*>(&p->owner()));
}

std::vector<Widget*> UiSystem::drawOrder() const {
  std::vector<Widget*> out;
  drawOrder(out);
  return out;
}

Widget* UiSystem::hitTest(Vec2 screenPx) const {
  const Vec2 p = toCanvas(screenPx);
  drawOrder(scratch_);
  for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
    auto* d = dynamic_cast<Dropdown*>(*it);
    if (d && d->expanded() && d->acceptsPointer() && d->listRect().contains(p)) return d;
  }
  for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it)
    if ((*it)->acceptsPointer() && (*it)->rect.contains(p)) return *it;
  return nullptr;
}

GameObject* UiSystem::targetOf(Widget* hit) const {
  if (!hit) return nullptr;
  for (Transform* t = &hit->transform(); t; t = t->parent()) {
    for (PointerTarget* pt : t->gameObject().getComponents<PointerTarget>()) {
      auto* b = dynamic_cast<Behaviour*>(pt);
      if (!b || b->isActiveAndEnabled()) return &t->gameObject();
    }
  }
  return nullptr;
}

GameObject* UiSystem::pointerTargetAt(Vec2 screenPx) const {
  return targetOf(hitTest(screenPx));
}

PointerEvent UiSystem::makeEvent(int id, Vec2 pos, Vec2 delta, Vec2 pressPos) const {
  PointerEvent e;
  e.pointerId = id;
  e.position = pos;
  e.delta = delta;
  e.canvasPosition = toCanvas(pos);
  e.canvasDelta = toCanvas(delta);
  e.pressPosition = pressPos;
  return e;
}

void UiSystem::send(GameObject& target, Phase phase, const PointerEvent& e) {
  // Handlers may add, remove or destroy components: take the list first, and skip any that
  // died or were switched off by an earlier handler.
  std::vector<std::pair<PointerTarget*, Ref<Component>>> list;
  for (PointerTarget* pt : target.getComponents<PointerTarget>())
    list.emplace_back(pt, Ref<Component>(dynamic_cast<Component*>(pt)));
  for (auto& [pt, ref] : list) {
    Component* c = ref.get();
    if (!c) continue;
    if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
    switch (phase) {
      case Phase::Down:
        pt->pointerDown(e);
        break;
      case Phase::Drag:
        pt->pointerDrag(e);
        break;
      case Phase::Up:
        pt->pointerUp(e);
        break;
      case Phase::Click:
        pt->pointerClick(e);
        break;
    }
  }
}

bool UiSystem::closeOpenLists(const Widget* keep) {
  bool closed = false;
  drawOrder(scratch_);
  for (Widget* w : scratch_) {
    auto* d = dynamic_cast<Dropdown*>(w);
    if (d && d != keep && d->expanded()) {
      d->hide();
      closed = true;
    }
  }
  return closed;
}

void UiSystem::pointerDown(int id, Vec2 pos) {
  engine_.input().setMousePosition(pos);
  if (isPressed(id)) pointerUp(id, pos);  // the back end lost an up; finish that press first
  Press p{id, {}, pos, pos};
  Widget* hit = hitTest(pos);
  // A press outside an open list only closes it, as a modal list should.
  const bool consumed = closeOpenLists(hit);
  GameObject* target = consumed ? nullptr : targetOf(hit);
  p.target = target;
  presses_.push_back(p);
  if (target) send(*target, Phase::Down, makeEvent(id, pos, {}, pos));
}

void UiSystem::pointerMove(int id, Vec2 pos) {
  engine_.input().setMousePosition(pos);
  auto it =
      std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.id == id; });
  if (it == presses_.end() || pos == it->last) return;
  const Vec2 delta = pos - it->last;
  it->last = pos;
  const Vec2 pressPos = it->pressPos;
  if (GameObject* g = it->target.get(); g && g->activeInHierarchy())
    send(*g, Phase::Drag, makeEvent(id, pos, delta, pressPos));
}

void UiSystem::pointerUp(int id, Vec2 pos) {
  engine_.input().setMousePosition(pos);
  auto it =
      std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.id == id; });
  if (it == presses_.end()) return;
  Press p = *it;
  presses_.erase(it);
  GameObject* g = p.target.get();
  if (!g || !g->activeInHierarchy()) return;
  const PointerEvent e = makeEvent(id, pos, pos - p.last, p.pressPos);
  send(*g, Phase::Up, e);
  if (p.target.get() && pointerTargetAt(pos) == p.target.get()) send(*g, Phase::Click, e);
}

void UiSystem::cancelAll() {
  std::vector<Press> presses;
  presses.swap(presses_);
  for (const Press& p : presses) {
    GameObject* g = p.target.get();
    if (g && g->activeInHierarchy()) send(*g, Phase::Up, makeEvent(p.id, p.last, {}, p.pressPos));
  }
}

bool UiSystem::isPressed(int id) const {
  return std::any_of(presses_.begin(), presses_.end(), [&](const Press& p) { return p.id == id; });
}

}  // namespace engine
