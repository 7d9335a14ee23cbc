#include "engine/render/render_registry.hpp"

#include <algorithm>

namespace engine {

namespace {
template <class T>
void AddUnique(std::vector<T*>& v, T* p) {
  if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
template <class T>
void Erase(std::vector<T*>& v, T* p) {
  auto it = std::find(v.begin(), v.end(), p);
  if (it != v.end()) v.erase(it);
}
}  // namespace

void RenderRegistry::Add(Camera* c) { AddUnique(cameras_, c); }
void RenderRegistry::Remove(Camera* c) { Erase(cameras_, c); }
void RenderRegistry::Add(Light* l) { AddUnique(lights_, l); }
void RenderRegistry::Remove(Light* l) { Erase(lights_, l); }
void RenderRegistry::Add(Renderer* r) { AddUnique(renderers_, r); }
void RenderRegistry::Remove(Renderer* r) { Erase(renderers_, r); }

}  // namespace engine
