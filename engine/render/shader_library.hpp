#pragma once
// The built-in programs, compiled on first use in the current context. One source each, in the dialect
// shared by GLSL 330 core and GLSL ES 300.
//
//   Lit       meshes: one directional light + ambient, fog, outline pass, cocoon blend   (Standard, Unlit)
//   Colored   vertex-coloured geometry with a main and a noise texture   (Line, Particle, Sprite, UI)
//   BlurPass  one direction of a separable Gaussian over a full-screen triangle
//   Blurred   a UI quad showing the blurred copy of what is behind it   (UI/Blur)

#include <array>
#include <memory>
#include <string_view>

#include "engine/render/shader_program.hpp"

namespace engine {

enum class BuiltinProgram { Lit, Colored, BlurPass, Blurred, Count };

class ShaderLibrary {
 public:
  const ShaderProgram& Get(BuiltinProgram p);
  // Program of a material's shader name.
  static BuiltinProgram ForShader(std::string_view shader);
  // Compiles every program (start-up check; throws what the compiler says).
  void CompileAll();

  static std::string_view VertexSource(BuiltinProgram p);
  static std::string_view FragmentSource(BuiltinProgram p);

 private:
  std::array<std::unique_ptr<ShaderProgram>, static_cast<int>(BuiltinProgram::Count)> programs_;
};

}  // namespace engine
