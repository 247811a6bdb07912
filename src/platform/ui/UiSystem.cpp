/*
 * Routes pointers to components and tracks which panel is on top. A press is hit-tested against
 * the widgets from front to back, then climbs from the hit widget to the nearest object with a
 * live PointerTarget. That object is stored in presses_ under the pointer's id and receives the
 * drags and the release wherever the pointer goes. Panels register as they are shown, and the
 * latest one still enabled is the top panel. hitTest() and closeOpenLists() share scratch_, each
 * refilling it before use.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/PanelKeys.h"

namespace engine {

void UiSystem::setScreenSize(float w, float h) {
  // Written as !(w > 0) so that NaN is refused too, since any comparison with NaN is false.
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) {
    log::warning("ui: ignored a screen size that is not positive");
    return;
  }
  screenW_ = w;
  screenH_ = h;
  // The renderer draws the widgets' placed shapes in these units.
  engine_.service<DrawRegistry>().setInterfaceExtent(w, h);
}

Placement UiSystem::centred() const {
  return Placement::of(Anchor::Middle, Anchor::Middle, screenSize());
}

Vec2 UiSystem::toCanvas(Vec2 p) const {
  return centred().toCanvas(p);
}

Vec2 UiSystem::toScreen(Vec2 p) const {
  return centred().toScreen(p);
}

Rect UiSystem::screenRect(const Widget& w) const {
  return w.placement(screenSize()).toScreen(w.rect);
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
  const Vec2 screen = screenSize();
  drawOrder(scratch_);
  // Open lists are tried before all widgets, because a list reaches outside its dropdown's rect
  // and must win over whatever it covers. Both passes run backwards, so the widget drawn last is
  // hit first.
  for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
    auto* d = dynamic_cast<Dropdown*>(*it);
    if (d && d->expanded() && d->acceptsPointer() &&
        d->listRect().contains(d->placement(screen).toCanvas(screenPx)))
      return d;
  }
  for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it)
    if ((*it)->acceptsPointer() &&
        (*it)->rect.contains((*it)->placement(screen).toCanvas(screenPx)))
      return *it;
  return nullptr;
}

GameObject* UiSystem::targetOf(Widget* hit) const {
  if (!hit) return nullptr;
  // Starts at the hit object itself, so a press on a label inside a button reaches the button. An
  // object whose targets are all switched off is passed over in favour of its parents.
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

PointerEvent UiSystem::makeEvent(const GameObject* target, int id, Vec2 pos, Vec2 delta,
                                 Vec2 pressPos) const {
  // Canvas positions are in the target widget's own placement, so a stick or a slider reads
  // the point on its own rect wherever the screen put it.
  const Widget* w = target ? target->getComponent<Widget>() : nullptr;
  // Each widget has its own anchors, so the same pixel can be a different canvas point for another
  // target. Without a widget the centred placement is used.
  const Placement p = w ? w->placement(screenSize()) : centred();
  PointerEvent e;
  e.pointerId = id;
  e.position = pos;
  e.delta = delta;
  e.canvasPosition = p.toCanvas(pos);
  // A move is a difference between two points, so the offset cancels out and only the scale
  // applies: 30 pixels at scale 1.5 are 20 canvas units.
  e.canvasDelta = {delta.x / p.scale.x, delta.y / p.scale.y};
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
    // The raw `pt` may dangle once an earlier handler destroyed its component, so the reference is
    // checked before `pt` is used.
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

// Hides every expanded dropdown but `keep` and tells whether there was one, which lets
// pointerDown() swallow the press.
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
  // Keeps at most one entry per id in presses_, which the lookups by id in move and up rely on.
  if (isPressed(id)) pointerUp(id, pos);  // the back end lost an up; finish that press first
  Press p{id, {}, pos, pos};
  // The hit test must come before the lists close: a press on an open list has to find its
  // dropdown, which is then the one kept open.
  Widget* hit = hitTest(pos);
  // A press outside an open list only closes it, as a modal list should.
  const bool consumed = closeOpenLists(hit);
  GameObject* target = consumed ? nullptr : targetOf(hit);
  p.target = target;
  // Recorded before the handlers run, so they already see the pointer as pressed. A press with no
  // target is stored as well, and its moves and release then go to nobody.
  presses_.push_back(p);
  if (target) send(*target, Phase::Down, makeEvent(target, id, pos, {}, pos));
}

void UiSystem::pointerMove(int id, Vec2 pos) {
  engine_.input().setMousePosition(pos);
  auto it =
      std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.id == id; });
  if (it == presses_.end() || pos == it->last) return;
  const Vec2 delta = pos - it->last;
  it->last = pos;
  // Copied out along with the new `last` before sending, because a handler that changes presses_
  // can invalidate `it`.
  const Vec2 pressPos = it->pressPos;
  if (GameObject* g = it->target.get(); g && g->activeInHierarchy())
    send(*g, Phase::Drag, makeEvent(g, id, pos, delta, pressPos));
}

void UiSystem::pointerUp(int id, Vec2 pos) {
  engine_.input().setMousePosition(pos);
  auto it =
      std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.id == id; });
  if (it == presses_.end()) return;
  // Copied and erased before any handler runs, so a handler that calls back in finds this press
  // already finished.
  Press p = *it;
  presses_.erase(it);
  GameObject* g = p.target.get();
  if (!g || !g->activeInHierarchy()) return;
  const PointerEvent e = makeEvent(g, id, pos, pos - p.last, p.pressPos);
  send(*g, Phase::Up, e);
  // The Up handler may have destroyed the target, so the reference is read again before the click.
  // The click also needs the release point to resolve to the same object, though not to the same
  // widget inside it.
  if (p.target.get() && pointerTargetAt(pos) == p.target.get()) send(*g, Phase::Click, e);
}

void UiSystem::cancelAll() {
  std::vector<Press> presses;
  // Emptied before sending, so handlers see no pointer as pressed and the loop runs over a list
  // they cannot change. Targets get Up at their last known position and no Click.
  presses.swap(presses_);
  for (const Press& p : presses) {
    GameObject* g = p.target.get();
    if (g && g->activeInHierarchy())
      send(*g, Phase::Up, makeEvent(g, p.id, p.last, {}, p.pressPos));
  }
}

long long UiSystem::panelShown(PanelKeys& p) {
  // Drops dead panels and any earlier entry of this one, so showing a panel again leaves a single
  // entry with a newer number.
  panels_.erase(std::remove_if(panels_.begin(), panels_.end(),
                               [&](const Ref<PanelKeys>& r) { return !r || r.get() == &p; }),
                panels_.end());
  panels_.emplace_back(&p);
  return ++panelOrder_;
}

PanelKeys* UiSystem::topPanel() const {
  PanelKeys* top = nullptr;
  for (const Ref<PanelKeys>& r : panels_) {
    PanelKeys* p = r.get();
    // Disabled panels stay in the list and are skipped here, so closing the top panel uncovers the
    // one shown before it.
    if (p && p->isActiveAndEnabled() && (!top || p->shownOrder() > top->shownOrder())) top = p;
  }
  return top;
}

bool UiSystem::pointerLocked() const {
  const PanelKeys* top = topPanel();
  return top && top->locksPointer;
}

void UiSystem::pointerHover(Vec2 screenPx) {
  // Holds the object that would receive a press here, not the widget under the pointer.
  hovered_ = pointerTargetAt(screenPx);
}

bool UiSystem::isPressed(int id) const {
  return std::any_of(presses_.begin(), presses_.end(), [&](const Press& p) { return p.id == id; });
}

}  // namespace engine
