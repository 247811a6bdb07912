#pragma once
// A round minimap in a corner of the HUD: centred on the tracked transform, north-up or turned
// with the camera's heading, with a blip for every object of a tracked kind in range.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace engine {

class GameObject;

class Radar : public Behaviour {
 public:
  // What it shows: objects with `tag` (active ones only), drawn in `color`.
  struct Kind {
    std::string tag;
    Color color;
    float size = 4;  // blip size in canvas units
  };

  Ref<Transform> tracked;   // the centre of the map
  Ref<GameObject> camera;   // heading-up maps turn with it
  Ref<GameObject> canvas;   // the canvas it is drawn on
  bool headingUp = true;
  float range = 80;         // world metres from the centre to the rim
  std::vector<Kind> kinds;

  // Points the map at a new body and camera.
  void track(Transform* target, GameObject* cam) {
    tracked = target;
    camera = cam;
  }
};

}  // namespace engine
