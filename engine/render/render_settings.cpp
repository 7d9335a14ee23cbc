#include "engine/render/render_settings.hpp"

namespace engine {

Color RenderSettings::ambientLight{0.36f, 0.38f, 0.44f, 1.f};
bool RenderSettings::fog = false;
Color RenderSettings::fogColor{0.5f, 0.5f, 0.5f, 1.f};
float RenderSettings::fogStartDistance = 0.f;
float RenderSettings::fogEndDistance = 300.f;

void RenderSettings::Reset() {
  ambientLight = {0.36f, 0.38f, 0.44f, 1.f};
  fog = false;
  fogColor = {0.5f, 0.5f, 0.5f, 1.f};
  fogStartDistance = 0.f;
  fogEndDistance = 300.f;
}

}  // namespace engine
