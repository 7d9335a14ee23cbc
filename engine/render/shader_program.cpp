/*
 * Compiles two stages, links them and records where each shared uniform landed. Construction
 * either completes or throws with the driver's log. Afterwards, Use makes the program current and
 * the Set overloads write to it through the recorded locations. Both compiling and setting need a
 * current GL context.
 */
#include "engine/render/shader_program.hpp"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>
#include <vector>

#include "engine/platform/window.hpp"

namespace engine {

namespace {
// Entries must follow the order of the Uniform enum, since its values index this table. The
// assertion below catches a differing count, but not two names swapped.
constexpr const char* kUniformNames[] = {
    "u_model",  "u_viewProj", "u_normalMatrix", "u_color",     "u_lightDir",    "u_lightColor",
    "u_ambient", "u_mainTex", "u_mainTexST",    "u_noiseTex",  "u_noiseST",
    "u_extrude", "u_outlinePass", "u_outlineColor", "u_fogColor", "u_fogParams", "u_cameraPos",
    "u_direction", "u_radius", "u_screenSize",  "u_unlit",     "u_useNoise",
};
static_assert(sizeof(kUniformNames) / sizeof(kUniformNames[0]) == static_cast<int>(Uniform::Count));

GlObject Compile(std::string_view program, GLenum stage, std::string_view source, bool gles) {
  GLuint id = glCreateShader(stage);
  GlObject shader(GlKind::Shader, id);
  // Joining into a std::string also supplies the terminating null that glShaderSource relies on
  // when given no lengths; a string_view does not promise one.
  std::string full = ShaderProgram::Preamble(gles);
  full.append(source);
  const char* text = full.c_str();
  glShaderSource(id, 1, &text, nullptr);
  glCompileShader(id);
  GLint ok = 0;
  glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(id, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte, so an empty log still reads as a valid C string in the message.
    std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(id, len, nullptr, log.data());
    throw std::runtime_error("shader '" + std::string(program) + "' " +
                             (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " stage (" +
                             (gles ? "GLSL ES 300" : "GLSL 330") + ") does not compile: " + log.data());
  }
  return shader;
}
}  // namespace

// GLSL wants #version ahead of everything else, so the sources must not carry their own. ES
// fragment shaders have no default float precision, hence the precision lines.
std::string ShaderProgram::Preamble(bool gles) {
  return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

namespace {
bool ContextIsGles() {
  Window* w = Window::Current();
  if (!w) throw std::logic_error("ShaderProgram: no OpenGL context (open a Window first)");
  return w->gles();
}
}  // namespace

ShaderProgram::ShaderProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource)
    : ShaderProgram(name, vertexSource, fragmentSource, ContextIsGles()) {}

// The dialect comes from the caller, but a context is still needed, so the window is checked here
// too.
ShaderProgram::ShaderProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource,
                             bool gles)
    : name_(name) {
  if (!Window::Current()) throw std::logic_error("ShaderProgram: no OpenGL context (open a Window first)");
  GlObject vs = Compile(name, GL_VERTEX_SHADER, vertexSource, gles);
  GlObject fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource, gles);
  program_ = GlObject::Make(GlKind::Program);
  GLuint p = program_.id();
  glAttachShader(p, vs.id());
  glAttachShader(p, fs.id());
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  // Detached whether or not the link succeeded: a shader deleted while attached lives on until it
  // is detached, and a linked program no longer needs it.
  glDetachShader(p, vs.id());
  glDetachShader(p, fs.id());
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
    glGetProgramInfoLog(p, len, nullptr, log.data());
    throw std::runtime_error("shader '" + name_ + "' does not link: " + log.data());
  }
  // A name the program lacks or the linker dropped gets -1, which Has and Set test for.
  for (int i = 0; i < static_cast<int>(Uniform::Count); ++i)
    locations_[static_cast<std::size_t>(i)] = glGetUniformLocation(p, kUniformNames[i]);
  // Samplers have fixed units: main texture 0, noise 1.
  glUseProgram(p);
  // glUniform writes to the current program, so the glUseProgram above must come first. The new
  // program stays current when the constructor returns.
  if (Has(Uniform::MainTex)) glUniform1i(Location(Uniform::MainTex), 0);
  if (Has(Uniform::NoiseTex)) glUniform1i(Location(Uniform::NoiseTex), 1);
}

void ShaderProgram::Use() const { glUseProgram(program_.id()); }

// Asks the driver on every call, so keep the result, as ShaderLibrary::Get does for the hook's
// floats.
int ShaderProgram::LocationOf(const std::string& uniform) const {
  return glGetUniformLocation(program_.id(), uniform.c_str());
}

// In every overload, a uniform the program lacks is skipped, so callers can set shared values
// without checking. Call Use() first: the value goes to whichever program is current.
void ShaderProgram::Set(Uniform u, float v) const {
  if (int l = Location(u); l >= 0) glUniform1f(l, v);
}
void ShaderProgram::Set(Uniform u, int v) const {
  if (int l = Location(u); l >= 0) glUniform1i(l, v);
}
void ShaderProgram::Set(Uniform u, const Vec2& v) const {
  if (int l = Location(u); l >= 0) glUniform2f(l, v.x, v.y);
}
void ShaderProgram::Set(Uniform u, const Vec3& v) const {
  if (int l = Location(u); l >= 0) glUniform3f(l, v.x, v.y, v.z);
}
void ShaderProgram::Set(Uniform u, const Vec4& v) const {
  if (int l = Location(u); l >= 0) glUniform4f(l, v.x, v.y, v.z, v.w);
}
// No transpose is needed: glm stores matrices column by column, as GL expects.
void ShaderProgram::Set(Uniform u, const glm::mat3& m) const {
  if (int l = Location(u); l >= 0) glUniformMatrix3fv(l, 1, GL_FALSE, glm::value_ptr(m));
}
void ShaderProgram::Set(Uniform u, const Mat4& m) const {
  if (int l = Location(u); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace engine
