#pragma once
// What the renderer draws: the proxies that drawing components keep registered here while they
// are enabled on an active object. A component holds a DrawProxy, enters it when it becomes
// enabled and withdraws it when it is disabled; a destroyed component's proxy withdraws itself.
// The renderer reads the lists instead of walking the scene, and knows the interface only as
// InterfaceDrawables in drawing order.
//
// An object whose destroy is pending keeps its proxies until the end of the frame; readers skip
// them (see pendingDestroy).
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Engine.h"
#include "platform/core/InterfacePainter.h"

namespace engine {

class DrawRegistry;

enum class DrawKind : uint8_t {
  Mesh,            // a MeshRenderer (the render module reads it)
  Particles,       // a ParticleEmitter
  Light,           // a Light
  Camera,          // a Camera
  Interface,       // a widget, as an InterfaceDrawable (entered by Widget only)
  InterfaceGroup,  // a canvas; entered from awake to destroy, shown or not
};
inline constexpr int kDrawKinds = 6;

// What a particle system tells the renderer each frame.
struct ParticleEmission {
  int alive = 0;        // particles out now
  float lifetime = 0;   // seconds each lives
  float rate = 0;       // per second; 0 or less: bursts only
  float cycleTime = 0;  // seconds into the current cycle
  float speed = 0;      // units per second
  float size = 0;       // across, at birth
  Color color;          // at birth; they fade out over their lifetime
  // How a particle changes as it ages: the colour it turns to (its alpha still fades to
  // nothing), the fraction its size grows by, a pull down (negative rises, as smoke does) that
  // stops at `floorY`, and hard-edged chunks instead of soft puffs.
  bool hasEndColor = false;
  Color endColor;
  float sizeGrowth = 0.6f;
  float gravity = 0;
  float floorY = -1e30f;
  bool chunks = false;
};

class ParticleEmitter {
 public:
  virtual ParticleEmission emission() const = 0;

 protected:
  ~ParticleEmitter() = default;
};

// A component's entry in the registry. Copies (a copied component) start withdrawn.
class DrawProxy {
 public:
  DrawProxy() = default;
  DrawProxy(const DrawProxy&) {}
  DrawProxy& operator=(const DrawProxy&) { return *this; }
  ~DrawProxy() { withdraw(); }

  // Enters `owner` into its engine's registry; again while entered does nothing.
  void enter(Component& owner, DrawKind kind);  // Mesh, Light, Camera
  void enter(Component& owner, const ParticleEmitter& emitter);
  void enter(Component& owner, const InterfaceDrawable& drawable);
  void enter(Component& owner, const InterfaceGroup& group);
  void withdraw();
  bool entered() const { return entered_; }

  Component& owner() const { return *owner_; }
  DrawKind kind() const { return kind_; }
  // The interface of the proxy's kind; null for the other kinds.
  const ParticleEmitter* emitter() const;
  const InterfaceDrawable* drawable() const;
  const InterfaceGroup* group() const;

 private:
  friend class DrawRegistry;
  void enterAs(Component& owner, DrawKind kind, const void* item);

  DrawRegistry* registry_ = nullptr;  // kept once found: entering again costs no search
  Component* owner_ = nullptr;
  const void* item_ = nullptr;
  uint32_t index_ = 0;
  DrawKind kind_ = DrawKind::Mesh;
  bool entered_ = false;
};

class DrawRegistry final : public EngineSystem {
 public:
  explicit DrawRegistry(Engine& engine);
  ~DrawRegistry() override;
  DrawRegistry(const DrawRegistry&) = delete;
  DrawRegistry& operator=(const DrawRegistry&) = delete;

  // The entered proxies of a kind, in the order they entered.
  const std::vector<DrawProxy*>& proxies(DrawKind kind);
  size_t count(DrawKind kind) const;

  // The interface proxies in drawing order, first drawn first: scene order (parents before
  // children, roots in order, components in order), grouped by their group's order; nothing
  // under a group that is switched off, or under an object whose destroy is pending. Allocates
  // nothing once warm, unless groups are out of order.
  void interfaceOrder(std::vector<const DrawProxy*>& out);

  // The size of the screen the interface is laid out on, in the units its proxies draw in
  // (the window's pixels once the interface knows them).
  void setInterfaceExtent(float w, float h) { extent_ = {w, h}; }
  Vec2 interfaceExtent() const { return extent_; }

  // Whether a renderer draws this registry's frames: pictures that are only for the eye (a view
  // cone's fan) need not be rebuilt when nothing draws them, as in a headless run.
  void setDrawn(bool on) { drawn_ = on; }
  bool drawn() const { return drawn_; }
  // Whether a renderer draws the engine's scene: false while it has no registry yet.
  static bool drawnIn(const Engine& e) {
    const auto* registry = e.findService<DrawRegistry>();
    return registry && registry->drawn();
  }

  // Whether `object` or an object above it waits to be destroyed at the end of the frame.
  static bool pendingDestroy(const GameObject& object);
  // Whether `a` comes before `b` in scene order.
  bool sceneOrderBefore(const GameObject& a, const GameObject& b) const;

 private:
  friend class DrawProxy;
  void add(DrawProxy& p);
  void remove(DrawProxy& p);
  void compact(DrawKind kind);
  void visit(const Transform& t, int order);

  Engine& engine_;
  Vec2 extent_{1280, 720};
  bool drawn_ = false;
  std::array<std::vector<DrawProxy*>, kDrawKinds> lists_;
  std::array<size_t, kDrawKinds> holes_{};
  // Scratch of interfaceOrder.
  std::vector<const Transform*> marked_;
  std::vector<std::pair<const GameObject*, const DrawProxy*>> widgetsOf_, groupsOf_;
  std::vector<std::pair<int, const DrawProxy*>> ordered_;
};

}  // namespace engine
