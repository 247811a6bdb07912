#pragma once
// Holds the mesh its object shows and hands it to the MeshRenderer beside it, which then draws the
// mesh instead of its primitive. The mesh is shared: copies of the object show the same one.
#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
 public:
  // Also given to the object's MeshRenderer, if it has one.
  void setMesh(std::shared_ptr<Mesh> mesh);
  Mesh* mesh() const { return mesh_.get(); }

 private:
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine
