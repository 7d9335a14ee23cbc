#pragma once
// A linked GLSL program. Sources are written once in the common subset of GLSL 330 core and GLSL ES 300;
// the version line (and ES precision defaults) is prepended at compile time for the current context.
//
// The built-in programs share one table of uniform names (Uniform), looked up once at link, so setting a
// uniform on the hot path is an array read plus the glUniform call.

#include <array>
#include <string>
#include <string_view>

#include "engine/core/math.hpp"
#include "engine/render/gl_object.hpp"

namespace engine {

enum class Uniform : int {
  Model,
  ViewProj,
  NormalMatrix,
  Color,
  LightDir,
  LightColor,
  Ambient,
  MainTex,
  MainTexST,
  NoiseTex,
  NoiseST,
  Extrude,
  OutlinePass,
  OutlineColor,
  FogColor,
  FogParams,
  CameraPos,
  Direction,
  Radius,
  ScreenSize,
  Unlit,
  UseNoise,
  Count
};

class ShaderProgram {
 public:
  // Throws std::runtime_error with the compiler's log (and the stage) when a stage does not compile or the
  // program does not link.
  ShaderProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource);
  // Compiles in the dialect asked for rather than the context's own (desktop drivers with ES 3
  // compatibility compile GLSL ES 300 too: the check that phones will accept the sources).
  ShaderProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource, bool gles);

  // The line(s) put before every source: "#version 330 core" or "#version 300 es" + precision.
  static std::string Preamble(bool gles);

  unsigned id() const { return program_.id(); }
  const std::string& name() const { return name_; }
  void Use() const;
  int Location(Uniform u) const { return locations_[static_cast<int>(u)]; }
  bool Has(Uniform u) const { return Location(u) >= 0; }
  // A uniform outside the shared table (a hook's own), looked up by name; -1 when the program has none.
  int LocationOf(const std::string& uniform) const;

  void Set(Uniform u, float v) const;
  void Set(Uniform u, int v) const;
  void Set(Uniform u, const Vec2& v) const;
  void Set(Uniform u, const Vec3& v) const;
  void Set(Uniform u, const Vec4& v) const;
  void Set(Uniform u, const glm::mat3& m) const;
  void Set(Uniform u, const Mat4& m) const;

 private:
  std::string name_;
  GlObject program_;
  std::array<int, static_cast<int>(Uniform::Count)> locations_{};
};

}  // namespace engine
