/*
 * Holds a material's shader name and its properties in small vectors searched linearly by name.
 * Setting a shader seeds default textures, blending and floats, and loading replays those defaults
 * beneath the loaded values. The property setters here advance the version, which GraphicsState
 * compares to decide whether to send the uniforms again; a new setter for anything ApplyMaterial
 * reads must do the same.
 */
#include "engine/render/material.hpp"

#include "engine/core/log.hpp"

namespace engine {

namespace {
// Matching is exact and case-sensitive. A new shader name must be added here, or SetShader
// replaces it with "Standard".
bool KnownShader(std::string_view s) {
  return s == "Standard" || s == "Unlit" || s == "Line" || s == "Particle" || s == "Sprite" || s == "UI" ||
         s == "UI/Blur";
}
}  // namespace

Material::Material() { ApplyShaderDefaults(); }

Material::Material(std::string shader) {
  SetShader(std::move(shader));
}

void Material::SetShader(std::string shader) {
  if (!KnownShader(shader)) {
    Log::Error("Material '" + GetName() + "': unknown shader '" + shader +
               "' (expected Standard, Unlit, Line, Particle, Sprite, UI or UI/Blur); drawing with Standard");
    shader = "Standard";
  }
  shader_ = std::move(shader);
  ApplyShaderDefaults();
  ++version_;
}

// Writes only what the shader has a default for and removes nothing, so properties set earlier
// under other names stay.
void Material::ApplyShaderDefaults() {
  if (shader_ == "Line") {
    TextureSlot("_MainTex").texture = BuiltinTexture::Stripes;
    TextureSlot("_Noise").texture = BuiltinTexture::Noise;
    blend_ = BlendMode::Alpha;
  } else if (shader_ == "Particle") {
    TextureSlot("_MainTex").texture = BuiltinTexture::SoftCircle;
    blend_ = BlendMode::Additive;
  } else if (shader_ == "Sprite" || shader_ == "UI" || shader_ == "UI/Blur") {
    blend_ = BlendMode::Alpha;
  }
  // The check keeps a "_Size" that was loaded or set earlier.
  if (shader_ == "UI/Blur" && !HasFloat("_Size")) floats_.push_back({"_Size", 3.f});
}

std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(shader_);
  // Overwrites the defaults the constructor just applied, including any blend mode changed since.
  m->CopyPropertiesFrom(*this);
  m->SetName(GetName() + " (Instance)");
  return m;
}

// Custom textures are shared through their pointers, not duplicated. The version advances from
// this material's own count instead of taking the other's, so caches that hold this object see a
// change.
void Material::CopyPropertiesFrom(const Material& other) {
  shader_ = other.shader_;
  color_ = other.color_;
  blend_ = other.blend_;
  floats_ = other.floats_;
  colors_ = other.colors_;
  textures_ = other.textures_;
  ++version_;
}

bool Material::HasFloat(std::string_view name) const {
  for (const auto& f : floats_)
    if (f.name == name) return true;
  return false;
}

float Material::GetFloat(std::string_view name) const {
  for (const auto& f : floats_)
    if (f.name == name) return f.value;
  // An absent float can't be told from one set to 0 here; use HasFloat for that.
  return 0.f;
}

void Material::SetFloat(std::string_view name, float value) {
  ++version_;
  for (auto& f : floats_)
    if (f.name == name) {
      f.value = value;
      return;
    }
  floats_.push_back({std::string(name), value});
}

bool Material::HasColor(std::string_view name) const {
  // The main colour lives in its own field, so it always exists and never enters the named list.
  if (name == "_Color") return true;
  for (const auto& c : colors_)
    if (c.name == name) return true;
  return false;
}

Color Material::GetColor(std::string_view name) const {
  if (name == "_Color") return color_;
  for (const auto& c : colors_)
    if (c.name == name) return c.value;
  // Absent colours read as all zeros, so callers wanting another default ask HasColor first, as
  // GraphicsState does for "_OutlineColor".
  return Color(0.f);
}

void Material::SetColor(std::string_view name, const Color& value) {
  ++version_;
  if (name == "_Color") {
    color_ = value;
    return;
  }
  for (auto& c : colors_)
    if (c.name == name) {
      c.value = value;
      return;
    }
  colors_.push_back({std::string(name), value});
}

Material::TextureProperty* Material::FindTexture(std::string_view name) {
  for (auto& t : textures_)
    if (t.name == name) return &t;
  return nullptr;
}
const Material::TextureProperty* Material::FindTexture(std::string_view name) const {
  for (const auto& t : textures_)
    if (t.name == name) return &t;
  return nullptr;
}
// Finds or creates the entry. The reference points into the vector, so a later call that adds an
// entry may invalidate it.
Material::TextureProperty& Material::TextureSlot(std::string_view name) {
  if (auto* t = FindTexture(name)) return *t;
  textures_.push_back({});
  textures_.back().name = std::string(name);
  return textures_.back();
}

bool Material::HasTexture(std::string_view name) const { return FindTexture(name) != nullptr; }

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view name) const {
  const auto* t = FindTexture(name);
  // Null only when there is no entry at all. An entry created by setting just a scale or offset
  // yields its built-in texture, White by default.
  if (!t) return nullptr;
  return t->custom ? t->custom : Texture2D::Builtin(t->texture);
}

// Passing null drops the custom texture, and the entry's built-in one shows again.
void Material::SetTexture(std::string_view name, std::shared_ptr<Texture2D> texture) {
  TextureSlot(name).custom = std::move(texture);
  ++version_;
}

Vec2 Material::GetTextureScale(std::string_view name) const {
  const auto* t = FindTexture(name);
  return t ? t->scale : Vec2(1.f);
}

void Material::SetTextureScale(std::string_view name, const Vec2& scale) {
  TextureSlot(name).scale = scale;
  ++version_;
}

Vec2 Material::GetTextureOffset(std::string_view name) const {
  const auto* t = FindTexture(name);
  return t ? t->offset : Vec2(0.f);
}

void Material::SetTextureOffset(std::string_view name, const Vec2& offset) {
  TextureSlot(name).offset = offset;
  ++version_;
}

void Material::VisitFields(FieldVisitor& v) {
  Asset::VisitFields(v);
  v.Field("shader", shader_);
  v.Field("color", color_);
  v.Field("blend", blend_);
  v.Field("floats", floats_);
  v.Field("colors", colors_);
  v.Field("textures", textures_);
}

void Material::OnLoaded() {
  // Loaded textures override the shader's defaults; the loaded blend mode stays unless none was given,
  // which the visitor leaves at Opaque: the shader's default then applies.
  std::vector<TextureProperty> loaded = textures_;
  BlendMode loadedBlend = blend_;
  // Cleared after copying, since the defaults would otherwise overwrite the built-in texture of a
  // loaded "_MainTex" or "_Noise".
  textures_.clear();
  SetShader(shader_);
  for (auto& t : loaded) {
    auto& slot = TextureSlot(t.name);
    // Replaces the whole entry, scale and offset included. If a name occurs twice in the loaded
    // list, the later one wins.
    slot = t;
  }
  if (loadedBlend != BlendMode::Opaque) blend_ = loadedBlend;
  ++version_;
}

}  // namespace engine
