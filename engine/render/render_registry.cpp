#include "engine/render/render_registry.hpp"

#include <algorithm>
#include <cassert>
#include <iterator>

#include "engine/core/run_state.hpp"

namespace engine {

struct RenderRegistry::State {
  std::vector<Camera*> cameras;
  std::vector<Light*> lights;
  std::vector<Renderer*> renderers;
  std::uint64_t cameraEnablings = 0;
};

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
