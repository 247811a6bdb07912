#include "platform/render/MeshRenderer.h"

namespace engine {

float MeshRenderer::boundingRadius(PrimitiveType p) {
  switch (p) {
    case PrimitiveType::Box:
      return 0.8661f;  // half the diagonal of the unit cube
    case PrimitiveType::Sphere:
      return 0.5f;
    case PrimitiveType::Capsule:
      return 1.f;
    case PrimitiveType::Cylinder:
      return 1.1181f;  // sqrt(0.5^2 + 1^2)
    case PrimitiveType::Plane:
      return 7.0711f;  // half the diagonal of 10 x 10
  }
  return 1.f;
}

}  // namespace engine
