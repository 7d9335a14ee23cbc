#include "engine/render/render_registry.hpp"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace engine {

namespace {
// Entries come from OnEnable and leave from OnDisable, which the lifecycle strictly alternates: an entry
// is never added twice, so adding needs no search (a scan over every renderer of the level, on every
// pooled spawn).
template <class T>
void AddUnique(std::vector<T*>& v, T* p) {
  assert(std::find(v.begin(), v.end(), p) == v.end() && "registered twice: OnEnable without OnDisable");
  v.push_back(p);
}
// Searched from the back: what leaves is most often what joined last (a pooled tip or bullet), so the
// search and the erase stop near the end.
template <class T>
void Erase(std::vector<T*>& v, T* p) {
  auto it = std::find(v.rbegin(), v.rend(), p);
  if (it != v.rend()) v.erase(std::next(it).base());
}
}  // namespace

void RenderRegistry::Add(Camera* c) { AddUnique(cameras_, c); }
void RenderRegistry::Remove(Camera* c) { Erase(cameras_, c); }
void RenderRegistry::Add(Light* l) { AddUnique(lights_, l); }
void RenderRegistry::Remove(Light* l) { Erase(lights_, l); }
void RenderRegistry::Add(Renderer* r) { AddUnique(renderers_, r); }
void RenderRegistry::Remove(Renderer* r) { Erase(renderers_, r); }

}  // namespace engine
