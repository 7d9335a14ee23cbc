#pragma once
// Base of everything drawn in the scene: a material (shared, or the renderer's own copy), a sorting order
// and a draw call. Enabled renderers on active objects are drawn by every camera whose culling mask holds
// their object's layer: opaque ones first, then transparent ones from back to front.

#include <memory>

#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"
#include "engine/render/material.hpp"

namespace engine {

class GraphicsState;

class Renderer : public Behaviour {
  ENGINE_OBJECT(Renderer, Behaviour)

 public:
  // The material as assigned: changing it changes every renderer that shares it.
  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // This renderer's own copy of the material, made from the shared one on first access; later calls
  // return the same copy until another material is assigned.
  const std::shared_ptr<Material>& material();
  bool hasMaterialInstance() const { return instanced_; }

  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }

  // The material used for drawing: the assigned one, or the kind's default.
  const Material& drawMaterial() const;
  bool transparent() const { return drawMaterial().transparent(); }
  // Where back-to-front sorting measures from.
  virtual Vec3 sortPosition() const;
  virtual void Draw(GraphicsState& state) = 0;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // The default material of the kind (shared, white).
  virtual const std::shared_ptr<Material>& defaultMaterial() const;

 private:
  std::shared_ptr<Material> material_;
  bool instanced_ = false;
  int sortingOrder_ = 0;
};

}  // namespace engine
