#pragma once
// The object pool service: a component on the pool object of a scene that hands out instances of
// templates and takes them back for reuse. A despawned instance is parked, inactive, under the pool
// object's transform; spawning the same template again re-activates it, placed as asked, instead of
// building a new one. Placement happens before activation, so OnEnable sees the final placement.

#include <memory>
#include <cstddef>
#include <vector>

#include "engine/content/template.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class ObjectPool final : public Component {
  ENGINE_OBJECT(ObjectPool, Component)

 public:
  // At the template's own placement, under `parent` (the pool's scene root when null).
  SceneObject& Spawn(const AssetRef<Template>& tmpl, Transform* parent = nullptr);
  // At a world position and rotation, under `parent` (the pool's scene root when null).
  SceneObject& Spawn(const AssetRef<Template>& tmpl, const Vec3& position, const Quat& rotation,
                     Transform* parent = nullptr);

  // Inactive and parked under the pool (world placement kept). An object this pool did not spawn, or
  // one already despawned, is left alone with an error line.
  void Despawn(SceneObject& instance);
  void DespawnAll();

  // Instances out of the pool now, in spawn order (destroyed ones drop out).
  std::vector<Ref<SceneObject>> spawned() const;
  bool IsSpawned(const SceneObject& instance) const;
  // Instances of `tmpl` parked for reuse.
  int despawnedCount(const Template& tmpl) const;

 private:
  struct Spawned {
    Ref<SceneObject> object;
    const SceneObject* address;  // compared first: a despawn reads no other entry's handle
    std::size_t parked;          // its template's entry in parked_
  };
  struct Parked {
    AssetRef<Template> tmpl;  // kept alive while instances of it wait here
    std::vector<Ref<SceneObject>> objects;
  };

  SceneObject& Take(const AssetRef<Template>& tmpl, Transform* parent, const Vec3* position, const Quat* rotation);
  void Prune();
  // The entry of `tmpl` in parked_, made on its first spawn.
  std::size_t ParkedIndex(const AssetRef<Template>& tmpl);
  const Parked* FindParked(const Template& tmpl) const;

  std::vector<Spawned> spawned_;
  // Destroyed instances leave spawned_ when it has grown to this size, not on every spawn.
  std::size_t pruneAt_ = 16;
  // One entry per template ever spawned, found by a linear search: a pool serves a handful of
  // templates, and entries never move or go, so spawned instances keep their index.
  std::vector<Parked> parked_;
};

}  // namespace engine
