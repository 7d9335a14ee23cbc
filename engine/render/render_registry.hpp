#pragma once
// What there is to draw: the enabled cameras, lights and renderers, kept as they enable and disable, so
// that a frame never walks the scene. Entries are borrowed (a component leaves on disable, which always
// runs before its destruction). The lists belong to the engine run (RunState): each run starts empty,
// and between runs they read empty.

#include <cstdint>
#include <vector>

namespace engine {

class Camera;
class Light;
class Renderer;

class RenderRegistry {
 public:
  static void Add(Camera* c);
  static void Remove(Camera* c);
  static void Add(Light* l);
  static void Remove(Light* l);
  static void Add(Renderer* r);
  static void Remove(Renderer* r);

  static const std::vector<Camera*>& cameras();
  static const std::vector<Light*>& lights();
  // In order of enabling (removal keeps the order).
  static const std::vector<Renderer*>& renderers();

  // Counts camera enablings in this run (1, 2, ...): the order that breaks depth ties.
  static std::uint64_t NextCameraEnableOrder();

 private:
  struct State;
};

}  // namespace engine
