#pragma once
// What there is to draw: the enabled cameras, lights and renderers, kept as they enable and disable, so
// that a frame never walks the scene. Entries are borrowed (a component leaves on disable, which always
// runs before its destruction).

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

  static const std::vector<Camera*>& cameras() { return cameras_; }
  static const std::vector<Light*>& lights() { return lights_; }
  // In order of enabling (removal keeps the order).
  static const std::vector<Renderer*>& renderers() { return renderers_; }

 private:
  static inline std::vector<Camera*> cameras_;
  static inline std::vector<Light*> lights_;
  static inline std::vector<Renderer*> renderers_;
};

}  // namespace engine
