#pragma once
// The player's control form. A field of this type may hold 0 (no member): it then selects none
// of the forms, and every switch on it does nothing.
#include <cstdint>

enum class Controler : std::int32_t {
  player = 1,  // robot on foot (also flying)
  car = 2,
  dino = 3,
  bike = 4,
};
