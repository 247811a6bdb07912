/*
 * Stores the mesh and points the MeshRenderer on the same object at it; a null mesh clears the
 * renderer's too.
 */
#include "platform/render/MeshFilter.h"

#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"

namespace engine {

void MeshFilter::setMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  if (auto* r = gameObject().getComponent<MeshRenderer>()) r->mesh = mesh_;
}

}  // namespace engine
