#pragma once
// Instances of templates in a live scene. The hierarchy is built completely first (objects, fields,
// references inside the new instance), then placed, then adopted: OnCreate and OnEnable of every
// component run, object by object in hierarchy order, before the call returns.

#include "engine/content/template.hpp"
#include "engine/core/math.hpp"

namespace engine {

class SceneObject;
class Transform;

// At the template's own placement, local to `parent` (the active scene's root when null).
SceneObject& Instantiate(const Template& tmpl, Transform* parent = nullptr);
// At a world position and rotation, under `parent` (the active scene's root when null).
SceneObject& Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);

}  // namespace engine
