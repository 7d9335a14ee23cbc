/*
 * GLSL sources for the built-in programs, and the cache that compiles them. ForShader turns a
 * material's shader name into a program, and Get builds that program from VertexSource and
 * FragmentSource the first time it is asked for. The lit fragment is assembled around the run's
 * surface hook, whose float uniforms are located in the same step. Vertex outputs and fragment
 * inputs must agree by name and type within each pairing.
 */
#include "engine/render/shader_library.hpp"

#include "engine/render/lit_surface_hook.hpp"

namespace engine {

namespace {

// The extrusion is applied after the model transform, along the normalized world normal, so
// u_extrude is a distance in world units whatever the object's scale. With 0 the mesh is drawn as
// it is.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMatrix;
uniform float u_extrude;
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_world;
void main() {
  vec3 n = normalize(u_normalMatrix * a_normal);
  vec4 world = u_model * vec4(a_position, 1.0);
  world.xyz += n * u_extrude;
  v_normal = n;
  v_uv = a_uv;
  v_world = world.xyz;
  gl_Position = u_viewProj * world;
}
)";

// The lit fragment: its head (inputs and helpers), the surface hook (LitSurfaceHook), its main.
constexpr const char* kLitFragmentHead = R"(
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_world;
uniform vec4 u_color;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform sampler2D u_mainTex;
uniform vec4 u_mainTexST;
uniform int u_outlinePass;
uniform vec4 u_outlineColor;
uniform int u_unlit;
uniform vec4 u_fogColor;
uniform vec3 u_fogParams;
uniform vec3 u_cameraPos;
out vec4 o_color;
float FogAmount() {
  if (u_fogParams.z < 0.5) return 0.0;
  float d = length(v_world - u_cameraPos);
  return clamp((d - u_fogParams.x) / max(u_fogParams.y - u_fogParams.x, 0.001), 0.0, 1.0);
}
)";

// The outline pass returns before any texture or lighting work and takes only fog. Otherwise the
// hook's LitSurface runs on the lit (or unlit) color before fog, so fog also covers what the hook
// adds. It receives ndl unclamped: negative values mean the surface faces away from the light.
constexpr const char* kLitFragmentMain = R"(
void main() {
  if (u_outlinePass != 0) {
    o_color = vec4(mix(u_outlineColor.rgb, u_fogColor.rgb, FogAmount()), u_outlineColor.a);
    return;
  }
  vec4 albedo = u_color * texture(u_mainTex, v_uv * u_mainTexST.xy + u_mainTexST.zw);
  vec3 n = normalize(v_normal);
  float ndl = dot(n, -u_lightDir);
  vec3 color = u_unlit != 0 ? albedo.rgb : albedo.rgb * (u_ambient + u_lightColor * max(ndl, 0.0));
  color = LitSurface(color, n, ndl, v_world);
  o_color = vec4(mix(color, u_fogColor.rgb, FogAmount()), albedo.a);
}
)";

// Shared by the Colored and Blurred fragments. Attribute location 1, the normal in the lit
// program, is left out because nothing here is lit.
constexpr const char* kColoredVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  v_world = world.xyz;
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_viewProj * world;
}
)";

// Noise scales brightness around 1: a sample of 0 gives 0.7, 0.5 gives 1.0 and 1 gives 1.3. Fog
// parameters are start, end and an on/off flag; with start 30 and end 90, a point 60 away is half
// fogged. The 0.001 floor avoids dividing by zero when start equals end.
constexpr const char* kColoredFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
uniform vec4 u_color;
uniform sampler2D u_mainTex;
uniform vec4 u_mainTexST;
uniform sampler2D u_noiseTex;
uniform vec4 u_noiseST;
uniform int u_useNoise;
uniform vec4 u_fogColor;
uniform vec3 u_fogParams;
uniform vec3 u_cameraPos;
out vec4 o_color;
void main() {
  vec4 c = v_color * u_color * texture(u_mainTex, v_uv * u_mainTexST.xy + u_mainTexST.zw);
  if (u_useNoise != 0) {
    float n = texture(u_noiseTex, v_uv * u_noiseST.xy + u_noiseST.zw).r;
    c.rgb *= 0.7 + 0.6 * n;
  }
  if (u_fogParams.z > 0.5) {
    float d = length(v_world - u_cameraPos);
    float f = clamp((d - u_fogParams.x) / max(u_fogParams.y - u_fogParams.x, 0.001), 0.0, 1.0);
    c.rgb = mix(c.rgb, u_fogColor.rgb, f);
  }
  o_color = c;
}
)";

// Needs no vertex attributes: gl_VertexID 0, 1, 2 gives p = (0,0), (2,0), (0,2), so clip positions
// (-1,-1), (3,-1), (-1,3). That one triangle covers the screen, and v_uv runs from 0 to 1 across
// its visible part.
constexpr const char* kBlurPassVertex = R"(
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Nine taps of a Gaussian, linear filtering doubling the reach of each tap.
constexpr const char* kBlurPassFragment = R"(
in vec2 v_uv;
uniform sampler2D u_mainTex;
uniform vec2 u_direction;
out vec4 o_color;
void main() {
  vec4 c = texture(u_mainTex, v_uv) * 0.227027;
  c += (texture(u_mainTex, v_uv + u_direction * 1.3846154) + texture(u_mainTex, v_uv - u_direction * 1.3846154)) * 0.3162162;
  c += (texture(u_mainTex, v_uv + u_direction * 3.2307692) + texture(u_mainTex, v_uv - u_direction * 3.2307692)) * 0.0702703;
  o_color = vec4(c.rgb, 1.0);
}
)";

// The background is looked up by window position, not by the quad's own UVs, so pixel x = 960 of a
// 1920 wide screen reads at 0.5. The UVs serve only the shape mask, taken from the alpha of the
// noise texture slot.
constexpr const char* kBlurredFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
uniform sampler2D u_mainTex;
uniform sampler2D u_noiseTex;
uniform vec4 u_color;
uniform vec2 u_screenSize;
out vec4 o_color;
void main() {
  vec3 behind = texture(u_mainTex, gl_FragCoord.xy / u_screenSize).rgb;
  float mask = texture(u_noiseTex, v_uv).a;
  vec4 tint = v_color * u_color;
  o_color = vec4(behind * tint.rgb, tint.a * mask);
}
)";

}  // namespace

// Blurred falls to the default on purpose: its fragment reads the colored vertex outputs.
std::string_view ShaderLibrary::VertexSource(BuiltinProgram p) {
  switch (p) {
    case BuiltinProgram::Lit: return kLitVertex;
    case BuiltinProgram::BlurPass: return kBlurPassVertex;
    default: return kColoredVertex;
  }
}

// The order matters: the hook text can use the head's uniforms and FogAmount, and must define the
// LitSurface that main calls.
std::string ShaderLibrary::FragmentSource(BuiltinProgram p) {
  switch (p) {
    case BuiltinProgram::Lit: return std::string(kLitFragmentHead) + LitSurfaceHook::Current().glsl + kLitFragmentMain;
    case BuiltinProgram::Colored: return kColoredFragment;
    case BuiltinProgram::BlurPass: return kBlurPassFragment;
    default: return kBlurredFragment;
  }
}

// The slot is filled only after the constructor succeeds, so a failed compile throws and the next
// call tries again. The hook is read at compile time; changing it later does not alter a program
// already cached.
const ShaderProgram& ShaderLibrary::Get(BuiltinProgram p) {
  auto& slot = programs_.at(static_cast<std::size_t>(p));
  if (!slot) {
    // Indexed by the enum value, so the names must stay in BuiltinProgram order.
    static constexpr const char* names[] = {"Lit", "Colored", "BlurPass", "Blurred"};
    slot = std::make_unique<ShaderProgram>(names[static_cast<int>(p)], VertexSource(p), FragmentSource(p));
    if (p == BuiltinProgram::Lit) {
      // Where the hook's floats go, in the order of LitSurfaceHook::Current().floats.
      litFloats_.clear();
      for (const LitSurfaceHook::Float& f : LitSurfaceHook::Current().floats)
        litFloats_.push_back({f.property, slot->LocationOf(f.uniform)});
    }
  }
  return *slot;
}

// Unknown names do not fail; they draw with Colored.
BuiltinProgram ShaderLibrary::ForShader(std::string_view shader) {
  if (shader == "Standard" || shader == "Unlit") return BuiltinProgram::Lit;
  if (shader == "UI/Blur") return BuiltinProgram::Blurred;
  return BuiltinProgram::Colored;
}

void ShaderLibrary::CompileAll() {
  for (int i = 0; i < static_cast<int>(BuiltinProgram::Count); ++i) Get(static_cast<BuiltinProgram>(i));
}

}  // namespace engine
