/*
 * Fills a debug overlay with the navigation mesh's triangles, raised by lift, and copies them
 * again only when the mesh version differs from the one last drawn.
 */
#include "content/NavDebugView.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavWorld.h"
#include "platform/render/DebugOverlay.h"

namespace content {

void NavDebugView::update() {
  if (engine().input().getKeyDown(toggleKey)) shown = !shown;
  refresh();
}

void NavDebugView::onDisable() {
  if (auto* o = engine().findService<engine::DebugOverlay>()) o->visible = false;
  // Makes the next showing fetch the triangles again, even if the mesh version has not moved
  // since.
  drawn_ = false;
}

void NavDebugView::refresh() {
  if (!shown) {
    if (drawn_) onDisable();
    return;
  }
  auto& overlay = engine().service<engine::DebugOverlay>();
  overlay.visible = true;
  const engine::NavWorld* nav = engine().findService<engine::NavWorld>();
  // With no nav world the version counts as 0 and the overlay is emptied.
  const uint32_t version = nav ? nav->meshVersion() : 0;
  if (drawn_ && version == drawnVersion_) return;
  // Only when the mesh changed: a bake or a rebuilt tile.
  if (nav)
    nav->triangles(overlay.triangles);
  else
    overlay.triangles.clear();
  for (auto& p : overlay.triangles) p.y += lift;
  drawnVersion_ = version;
  drawn_ = true;
}

}  // namespace content
