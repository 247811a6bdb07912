#pragma once
// A marker the scene puts on waypoint objects; it does nothing by itself.
#include "platform/core/Behaviour.h"

class Kavrex_WaypointAssigner : public engine::Behaviour {
 public:
  bool add = false;
};
