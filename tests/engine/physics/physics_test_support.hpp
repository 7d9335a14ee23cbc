/*
 * Builds ready-to-use scene objects for physics tests, each created in the given engine with its
 * layer and position set before its collider is added, and handed back by reference so that a test
 * can attach more components.
 */
#pragma once
// Small builders for physics tests: boxes and spheres placed in the scene in one call.

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"

namespace engine::testing {

inline SceneObject& MakeBox(Engine& e, const std::string& name, const Vec3& pos, const Vec3& size, int layer = 0,
                            bool trigger = false) {
  SceneObject& o = e.CreateObject(name);
  o.SetLayer(layer);
  o.transform().SetPosition(pos);
  auto& box = o.AddComponent<BoxCollider>();
  box.SetSize(size);
  box.SetIsTrigger(trigger);
  return o;
}

// Unlike MakeBox, this also adds a Rigidbody, kinematic or not, so a ball brings its own body.
inline SceneObject& MakeBall(Engine& e, const std::string& name, const Vec3& pos, float radius, bool kinematic = false,
                             int layer = 0) {
  SceneObject& o = e.CreateObject(name);
  o.SetLayer(layer);
  o.transform().SetPosition(pos);
  o.AddComponent<SphereCollider>().SetRadius(radius);
  o.AddComponent<Rigidbody>().SetIsKinematic(kinematic);
  return o;
}

}  // namespace engine::testing
