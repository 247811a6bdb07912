#pragma once
// Runs the scene's bound calls when its object is shown (onEnable) and hidden (Ondisable).
// A call that throws stops the rest of its list; the error goes to the log.
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

// The activation hooks under other names, so the event lists can carry the hooks' own names.
class Kavrex_EnableAndDisableHooks : public engine::Behaviour {
 public:
  void onEnable() override { shown(); }
  void onDisable() override { hidden(); }

 protected:
  virtual void shown() = 0;
  virtual void hidden() = 0;
};

class Kavrex_EnableAndDisable : public Kavrex_EnableAndDisableHooks {
 public:
  engine::Event<> onEnable;
  engine::Event<> Ondisable;

 protected:
  void shown() override;
  void hidden() override;
};
