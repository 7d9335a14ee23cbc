#pragma once
// The GL state the renderer last set, so that draws only change what differs (program, blending, depth
// writes, culling, bound textures), and the per-camera uniforms each program needs once per pass.

#include <array>
#include <cstdint>

#include "engine/core/math.hpp"
#include "engine/render/material.hpp"
#include "engine/render/shader_library.hpp"

namespace engine {

class Texture2D;

enum class CullMode { Back, Front, None };

// What a camera pass gives every program: set once per program per pass.
struct PassUniforms {
  Mat4 viewProj{1.f};
  Vec3 cameraPosition{0.f};
  Vec3 cameraRight{1.f, 0.f, 0.f};
  Vec3 cameraUp{0.f, 1.f, 0.f};
  Vec3 lightDirection{0.f, -1.f, 0.f};
  Vec3 lightColor{0.f};
  Vec3 ambient{0.f};
  Vec4 fogColor{0.f};
  Vec3 fogParams{0.f};  // start, end, enabled
};

class GraphicsState {
 public:
  explicit GraphicsState(ShaderLibrary& shaders) : shaders_(shaders) {}

  // Forgets what was set (after foreign GL calls, at the start of a frame).
  void Invalidate();
  // Starts a pass: every program picks up these uniforms at its next use.
  void BeginPass(const PassUniforms& pass);
  const PassUniforms& pass() const { return pass_; }

  const ShaderProgram& UseProgram(BuiltinProgram p);
  void SetBlend(BlendMode mode);
  void SetDepth(bool test, bool write);
  void SetCull(CullMode mode);
  void BindTexture(int unit, const Texture2D& texture);
  void BindTextureId(int unit, unsigned id);
  // After GL calls that bound textures behind this cache's back.
  void ForgetTextures() { textures_.fill(0); }
  // Binds a material's uniforms and textures to the current program, unless it is the one bound last
  // (same object, same version, same program).
  void ApplyMaterial(const Material& material, BuiltinProgram program);

  ShaderLibrary& shaders() { return shaders_; }
  int drawCalls = 0;

 private:
  ShaderLibrary& shaders_;
  PassUniforms pass_;
  std::uint64_t passStamp_ = 1;
  std::array<std::uint64_t, static_cast<int>(BuiltinProgram::Count)> programStamp_{};
  int program_ = -1;
  int blend_ = -1;
  int depthTest_ = -1, depthWrite_ = -1;
  int cull_ = -1;
  std::array<unsigned, 4> textures_{};
  const Material* material_ = nullptr;
  unsigned materialVersion_ = 0;
  int materialProgram_ = -1;
};

}  // namespace engine
