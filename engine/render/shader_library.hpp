#pragma once
// The built-in programs, compiled on first use in the current context. One source each, in the dialect
// shared by GLSL 330 core and GLSL ES 300.
//
//   Lit       meshes: one directional light + ambient, fog, outline pass, the run's LitSurfaceHook
//             (Standard, Unlit)
//   Colored   vertex-coloured geometry with a main and a noise texture   (Line, Particle, Sprite, UI)
//   BlurPass  one direction of a separable Gaussian over a full-screen triangle
//   Blurred   a UI quad showing the blurred copy of what is behind it   (UI/Blur)

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
  // Lit: with the current run's LitSurfaceHook.
  static std::string FragmentSource(BuiltinProgram p);

  // The lit program's hook floats: each material property and the uniform location it fills (-1 when
  // the program does not use it). Valid once Get(BuiltinProgram::Lit) has compiled the program.
  struct HookFloat {
    std::string property;
    int location;
  };
  const std::vector<HookFloat>& litFloats() const { return litFloats_; }

 private:
  std::vector<HookFloat> litFloats_;
  std::array<std::unique_ptr<ShaderProgram>, static_cast<int>(BuiltinProgram::Count)> programs_;
};

}  // namespace engine
