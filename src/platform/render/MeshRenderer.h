#pragma once
// Draws its object as a primitive shape in one colour, lit by the scene's light. Sizes at scale 1,
// centred on the object: box 1 x 1 x 1; sphere 1 across; capsule and cylinder 1 across and 2
// tall along Y; plane 10 x 10 in XZ, facing +Y. The object's scale stretches them. Drawn while
// enabled on an active object (its proxy is then in the draw registry) and `visible`.
#include <cstdint>
#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/core/Color.h"
#include "platform/core/DrawRegistry.h"
#include "platform/render/Mesh.h"

namespace engine {

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Plane };

// A pattern painted over the colour, made by the renderer when it starts and laid on each face by
// its size in metres: grass, asphalt, paving slabs, a facade of windows (some lit) with a plain
// roof. Plain is the colour alone.
enum class Surface : uint8_t { Plain, Grass, Asphalt, Paving, Facade };

class MeshRenderer : public Behaviour {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(PrimitiveType p, Color c = Color::white()) : primitive(p), color(c) {}
  MeshRenderer(const MeshRenderer& o)
      : Behaviour(o),
        primitive(o.primitive),
        color(o.color),
        surface(o.surface),
        visible(o.visible),
        mesh(o.mesh),
        twoSided(o.twoSided) {}

  PrimitiveType primitive = PrimitiveType::Box;
  // Below 1 alpha draws see-through, after the solid shapes.
  Color color = Color::white();
  Surface surface = Surface::Plain;
  bool visible = true;
  // Drawn instead of the primitive when set (a MeshFilter sets it), without shadows.
  std::shared_ptr<const Mesh> mesh;
  // Both faces of a procedural mesh are drawn (the back ones are otherwise left out).
  bool twoSided = false;

  // Radius of a sphere around the object's origin that holds the shape at scale 1.
  static float boundingRadius(PrimitiveType p);

  void onEnable() override { proxy_.enter(*this, DrawKind::Mesh); }
  void onDisable() override { proxy_.withdraw(); }

 private:
  DrawProxy proxy_;
};

}  // namespace engine
