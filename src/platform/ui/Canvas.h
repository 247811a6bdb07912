#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/DrawRegistry.h"
#include "platform/core/InterfacePainter.h"

namespace engine {

// Root of a group of widgets. Groups draw in `sortingOrder` (higher on top; ties keep scene
// order); switching the canvas off hides and disables everything under it.
class Canvas : public Behaviour, public InterfaceGroup {
 public:
  int sortingOrder = 0;

  int groupOrder() const override { return sortingOrder; }
  bool groupShown() const override { return enabled(); }

  // In the registry from its first activation on, so that switching it off still hides.
  void awake() override { proxy_.enter(*this, static_cast<const InterfaceGroup&>(*this)); }
  void onDestroy() override { proxy_.withdraw(); }

 private:
  DrawProxy proxy_;
};

}  // namespace engine
