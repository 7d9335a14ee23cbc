/*
 * Caches the GL state last set, so a draw issues GL calls only for what differs, and feeds pass
 * and material uniforms to the built-in programs. BeginPass stores the pass uniforms and advances
 * a stamp; UseProgram compares that stamp with the program's own and sends the uniforms when they
 * differ. ApplyMaterial writes into the program in use, so UseProgram for the same program has to
 * come first. GL calls made elsewhere leave the cache stale until Invalidate or ForgetTextures.
 */
#include "engine/render/graphics_state.hpp"

#include <epoxy/gl.h>

#include "engine/render/texture_2d.hpp"

namespace engine {

void GraphicsState::Invalidate() {
  // No enum value or bool converts to -1, so the next setter call of each kind reaches GL whatever
  // it asks for.
  program_ = blend_ = depthTest_ = depthWrite_ = cull_ = -1;
  // GL never generates texture name 0, so 0 matches no real texture and the next bind goes
  // through.
  textures_.fill(0);
  material_ = nullptr;
  ++passStamp_;
}

// Sends nothing to GL itself: a program that is not used during the pass costs no uniform calls.
void GraphicsState::BeginPass(const PassUniforms& pass) {
  pass_ = pass;
  ++passStamp_;
  material_ = nullptr;
}

const ShaderProgram& GraphicsState::UseProgram(BuiltinProgram p) {
  const ShaderProgram& prog = shaders_.Get(p);
  const int i = static_cast<int>(p);
  if (program_ != i) {
    prog.Use();
    program_ = i;
    material_ = nullptr;
  }
  // Program stamps start at 0 and the pass stamp at 1, so a program's first use sends the uniforms
  // even before any BeginPass.
  auto& stamp = programStamp_[static_cast<std::size_t>(i)];
  if (stamp != passStamp_) {
    stamp = passStamp_;
    prog.Set(Uniform::ViewProj, pass_.viewProj);
    prog.Set(Uniform::CameraPos, pass_.cameraPosition);
    prog.Set(Uniform::LightDir, pass_.lightDirection);
    prog.Set(Uniform::LightColor, pass_.lightColor);
    prog.Set(Uniform::Ambient, pass_.ambient);
    prog.Set(Uniform::FogColor, pass_.fogColor);
    prog.Set(Uniform::FogParams, pass_.fogParams);
    // These per-draw values are reset only on the program's first use in a pass. A draw that
    // changes one leaves it changed for later draws with this program, so each draw must set what
    // it depends on.
    prog.Set(Uniform::Model, Mat4(1.f));
    prog.Set(Uniform::Extrude, 0.f);
    prog.Set(Uniform::OutlinePass, 0);
  }
  return prog;
}

void GraphicsState::SetBlend(BlendMode mode) {
  const int m = static_cast<int>(mode);
  if (blend_ == m) return;
  blend_ = m;
  switch (mode) {
    case BlendMode::Opaque:
      glDisable(GL_BLEND);
      break;
    case BlendMode::Alpha:
      glEnable(GL_BLEND);
      // Alpha has its own factors so that coverage accumulates: 0.5 drawn over 0.5 gives 0.5 + 0.5
      // * 0.5 = 0.75.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      glEnable(GL_BLEND);
      // Adds colour scaled by source alpha and leaves the target's alpha as it was.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
  }
}

void GraphicsState::SetDepth(bool test, bool write) {
  if (depthTest_ != static_cast<int>(test)) {
    depthTest_ = test;
    if (test) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
  }
  if (depthWrite_ != static_cast<int>(write)) {
    depthWrite_ = write;
    glDepthMask(write ? GL_TRUE : GL_FALSE);
  }
}

void GraphicsState::SetCull(CullMode mode) {
  const int m = static_cast<int>(mode);
  if (cull_ == m) return;
  cull_ = m;
  if (mode == CullMode::None) {
    glDisable(GL_CULL_FACE);
    return;
  }
  glEnable(GL_CULL_FACE);
  glCullFace(mode == CullMode::Back ? GL_BACK : GL_FRONT);
}

// Units run 0..3, the size of the cache; at() throws std::out_of_range for others.
void GraphicsState::BindTexture(int unit, const Texture2D& texture) {
  if (!texture.uploaded()) {
    // Uploading binds to the active unit: make that the wanted one.
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    textures_.at(static_cast<std::size_t>(unit)) = texture.glId();
    return;
  }
  BindTextureId(unit, texture.glId());
}

void GraphicsState::BindTextureId(int unit, unsigned id) {
  // A hit returns before glActiveTexture, so callers can't assume that this unit is the active one
  // afterwards.
  auto& slot = textures_.at(static_cast<std::size_t>(unit));
  if (slot == id) return;
  slot = id;
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, id);
}

void GraphicsState::ApplyMaterial(const Material& m, BuiltinProgram program) {
  const int p = static_cast<int>(program);
  // The version catches edits to the same material between draws, and the program check catches a
  // switch, since uniform values belong to one program.
  if (material_ == &m && materialVersion_ == m.version() && materialProgram_ == p && program_ == p) return;
  const ShaderProgram& prog = shaders_.Get(program);
  prog.Set(Uniform::Color, m.color());
  auto texOr = [&](const char* name, BuiltinTexture fallback) {
    auto t = m.GetTexture(name);
    return t ? t : Texture2D::Builtin(fallback);
  };
  BindTexture(0, *texOr("_MainTex", BuiltinTexture::White));
  Vec2 s = m.GetTextureScale("_MainTex"), o = m.GetTextureOffset("_MainTex");
  // Packed as scale in xy and offset in zw.
  prog.Set(Uniform::MainTexST, Vec4(s, o));
  if (program == BuiltinProgram::Lit) {
    // A negative location means the linked program has no such active uniform.
    for (const ShaderLibrary::HookFloat& f : shaders_.litFloats())
      if (f.location >= 0) glUniform1f(f.location, m.GetFloat(f.property));
    prog.Set(Uniform::Unlit, m.shader() == "Unlit" ? 1 : 0);
    prog.Set(Uniform::OutlineColor, m.HasColor("_OutlineColor") ? m.GetColor("_OutlineColor")
                                                                  : Color(1.f, 0.82f, 0.25f, 1.f));
  } else if (program == BuiltinProgram::Colored) {
    // Noise counts as present once the material has a "_Noise" entry, even one created just by
    // setting its scale.
    const bool noise = m.HasTexture("_Noise");
    prog.Set(Uniform::UseNoise, noise ? 1 : 0);
    if (noise) {
      BindTexture(1, *texOr("_Noise", BuiltinTexture::Noise));
      prog.Set(Uniform::NoiseST, Vec4(m.GetTextureScale("_Noise"), m.GetTextureOffset("_Noise")));
    }
  }
  material_ = &m;
  materialVersion_ = m.version();
  materialProgram_ = p;
}

}  // namespace engine
