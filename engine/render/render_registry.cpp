#include "engine/render/render_registry.hpp"

#include <algorithm>

#include "engine/core/run_state.hpp"

namespace engine {

struct RenderRegistry::State {
  std::vector<Camera*> cameras;
  std::vector<Light*> lights;
  std::vector<Renderer*> renderers;
  std::uint64_t cameraEnablings = 0;
};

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

void RenderRegistry::Add(Camera* c) { AddUnique(RunState<State>::Get().cameras, c); }
void RenderRegistry::Remove(Camera* c) {
  if (State* s = RunState<State>::Find()) Erase(s->cameras, c);
}
void RenderRegistry::Add(Light* l) { AddUnique(RunState<State>::Get().lights, l); }
void RenderRegistry::Remove(Light* l) {
  if (State* s = RunState<State>::Find()) Erase(s->lights, l);
}
void RenderRegistry::Add(Renderer* r) { AddUnique(RunState<State>::Get().renderers, r); }
void RenderRegistry::Remove(Renderer* r) {
  if (State* s = RunState<State>::Find()) Erase(s->renderers, r);
}

const std::vector<Camera*>& RenderRegistry::cameras() { return RunState<State>::Read().cameras; }
const std::vector<Light*>& RenderRegistry::lights() { return RunState<State>::Read().lights; }
const std::vector<Renderer*>& RenderRegistry::renderers() { return RunState<State>::Read().renderers; }

std::uint64_t RenderRegistry::NextCameraEnableOrder() { return ++RunState<State>::Get().cameraEnablings; }

}  // namespace engine
