#pragma once
// A round minimap in a corner of the HUD: centred on the tracked transform, north-up or turned
// with the camera's heading, with a blip for every object of a tracked kind in range.
//
// It is a widget, so it draws through the interface like any other: put it on an object under
// the HUD canvas. Blips are worked out only when the renderer asks for a drawing, so a headless
// run pays nothing for it; the buffers they go into are kept, so a warm radar allocates nothing.
#include <array>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/ui/Widget.h"

namespace engine {

class GameObject;

class Radar : public Widget {
 public:
  // What it shows: objects with `tag` (active ones only), drawn in `color`.
  struct Kind {
    std::string tag;
    Color color;
    float size = 4;  // blip size in canvas units
    // Past the rim: on the rim (so a chaser can be found) or not shown at all.
    bool clampToRim = false;
    // Drawn as the object's box collider seen from above, where it has one and fits inside.
    bool footprint = false;
  };

  // One thing on the map, in canvas units.
  struct Blip {
    Vec2 position;
    Color color;
    float size = 4;
    int kind = 0;        // index into `kinds`
    bool onRim = false;  // was past the range and is held on the rim
    int corners = 0;     // 4 when drawn as a footprint
    std::array<Vec2, 4> footprint{};
  };

  Radar() {
    // Top right, 180 across, on the reference canvas the screen stretches.
    rect = {kCanvasWidth - 196, 16, 180, 180};
    color = {0.05f, 0.09f, 0.08f, 0.72f};
    raycastTarget = false;
  }

  Ref<Transform> tracked;  // the centre of the map
  Ref<GameObject> camera;  // heading-up maps turn with it
  Ref<GameObject> canvas;  // the canvas it is drawn on; nothing is drawn while it is hidden
  bool headingUp = true;
  float range = 80;  // world metres from the centre to the rim
  std::vector<Kind> kinds;
  Color rimColor{0.55f, 0.85f, 0.7f, 0.9f};
  Color playerColor{1, 1, 1, 1};

  // Points the map at a new body and camera.
  void track(Transform* target, GameObject* cam) {
    tracked = target;
    camera = cam;
  }

  // Centre and radius of the disc on the canvas.
  Vec2 centre() const { return rect.center(); }
  float radius() const { return 0.5f * (rect.w < rect.h ? rect.w : rect.h); }
  // Degrees the map is turned by: the camera's heading when heading-up (the tracked body's
  // when there is no camera), else 0, north at the top.
  float mapHeading() const;
  // Where a world point falls on the canvas, unclamped.
  Vec2 toCanvas(Vec3 world) const;
  // What the map shows now; empty when nothing is tracked or the canvas is hidden. Clears `out`.
  void collect(std::vector<Blip>& out) const;
  // Whether the map would draw at all.
  bool showing() const;

  void draw(InterfacePainter& painter) const override;

 private:
  void visit(const Transform& t, const GameObject* self, std::vector<Blip>& out) const;
  void add(const GameObject& g, int kind, std::vector<Blip>& out) const;

  mutable std::vector<Blip> scratch_;
};

}  // namespace engine
