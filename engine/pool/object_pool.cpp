#include "engine/pool/object_pool.hpp"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine {

SceneObject& ObjectPool::Spawn(const AssetRef<Template>& tmpl, Transform* parent) {
  return Take(tmpl, parent, nullptr, nullptr);
}

SceneObject& ObjectPool::Spawn(const AssetRef<Template>& tmpl, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
  return Take(tmpl, parent, &position, &rotation);
}

std::size_t ObjectPool::ParkedIndex(const AssetRef<Template>& tmpl) {
  for (std::size_t i = 0; i < parked_.size(); ++i)
    if (parked_[i].tmpl.get() == tmpl.get()) return i;
  parked_.push_back({tmpl, {}});
  return parked_.size() - 1;
}

const ObjectPool::Parked* ObjectPool::FindParked(const Template& tmpl) const {
  for (const Parked& p : parked_)
    if (p.tmpl.get() == &tmpl) return &p;
  return nullptr;
}

SceneObject& ObjectPool::Take(const AssetRef<Template>& tmpl, Transform* parent, const Vec3* position,
                              const Quat* rotation) {
  if (!tmpl) throw std::invalid_argument("ObjectPool::Spawn: tmpl is null");
  if (tmpl->objectCount() == 0) throw std::invalid_argument("ObjectPool::Spawn: tmpl has no objects");
  Prune();
  SceneObject* parentObject = parent ? &parent->gameObject() : nullptr;

  const std::size_t index = ParkedIndex(tmpl);
  std::vector<Ref<SceneObject>>& parked = parked_[index].objects;
  Ref<SceneObject> reused;
  // The handle moves on to spawned_ as it is: no new handle, no reference count touched.
  while (!reused && !parked.empty()) {
    reused = std::move(parked.back());
    parked.pop_back();
  }

  if (SceneObject* object = reused.Get()) {
    // Still inactive here: move and place first, activate last.
    if (parentObject) object->SetParent(parentObject, false);
    else object->SetParent(nullptr, false);
    const PrototypeObject& root = tmpl->root();
    Transform& t = object->transform();
    // Each setter walks the hierarchy: skip what is already as asked.
    if (t.localScale() != root.scale) t.SetLocalScale(root.scale);
    if (position) t.SetPositionAndRotation(*position, *rotation);
    else {
      t.SetLocalPosition(root.position);
      t.SetLocalRotation(root.rotation);
    }
    spawned_.push_back({std::move(reused), object, index});
    object->SetActive(true);
    return *object;
  }

  auto built = tmpl->Build();
  // Pool instances are active when handed out, whatever the template's root says.
  built->SetActive(true);
  if (position) {
    built->transform().SetLocalPosition(*position);
    built->transform().SetLocalRotation(*rotation);
  }
  Ref<SceneObject> ref(built.get());
  spawned_.push_back({ref, built.get(), index});
  if (parentObject) parentObject->AddChild(std::move(built), position != nullptr);
  else if (Scene* scene = gameObject().scene()) scene->Adopt(std::move(built));
  else Engine::Current().activeScene().Adopt(std::move(built));
  return *ref;
}

void ObjectPool::Despawn(SceneObject& instance) {
  // From the back: the instance returned is most often the one spawned last.
  auto it = std::find_if(spawned_.rbegin(), spawned_.rend(),
                         [&](const Spawned& s) { return s.address == &instance && s.object.Get() == &instance; });
  if (it == spawned_.rend()) {
    bool parkedHere = false;
    for (const Parked& p : parked_)
      for (const auto& o : p.objects) parkedHere = parkedHere || o.Get() == &instance;
    Log::Error(parkedHere ? "ObjectPool: '" + instance.GetName() + "' is already despawned"
                          : "ObjectPool: '" + instance.GetName() + "' was not spawned by this pool",
               &instance);
    return;
  }
  Ref<SceneObject> handle = std::move(it->object);
  const std::size_t index = it->parked;
  spawned_.erase(std::next(it).base());
  instance.SetParent(&gameObject(), true);
  instance.SetActive(false);
  // OnDisable may have spawned or despawned meanwhile: the index holds, a reference into parked_ might not.
  parked_[index].objects.push_back(std::move(handle));
}

void ObjectPool::DespawnAll() {
  // Despawning runs OnDisable, which may spawn or despawn: work on a copy, skip what already went.
  auto all = spawned();
  for (auto& ref : all)
    if (SceneObject* o = ref.Get(); o && IsSpawned(*o)) Despawn(*o);
}

std::vector<Ref<SceneObject>> ObjectPool::spawned() const {
  std::vector<Ref<SceneObject>> out;
  out.reserve(spawned_.size());
  for (const auto& s : spawned_)
    if (s.object) out.push_back(s.object);
  return out;
}

bool ObjectPool::IsSpawned(const SceneObject& instance) const {
  return std::any_of(spawned_.begin(), spawned_.end(), [&](const Spawned& s) { return s.object.Get() == &instance; });
}

int ObjectPool::despawnedCount(const Template& tmpl) const {
  const Parked* parked = FindParked(tmpl);
  if (!parked) return 0;
  return static_cast<int>(std::count_if(parked->objects.begin(), parked->objects.end(),
                                        [](const Ref<SceneObject>& r) { return static_cast<bool>(r); }));
}

void ObjectPool::Prune() {
  // Amortised: a sweep every time the list doubles, so that a spawn does not read every handle out.
  if (spawned_.size() < pruneAt_) return;
  spawned_.erase(std::remove_if(spawned_.begin(), spawned_.end(), [](const Spawned& s) { return !s.object; }),
                 spawned_.end());
  pruneAt_ = std::max<std::size_t>(16, spawned_.size() * 2);
}

}  // namespace engine
