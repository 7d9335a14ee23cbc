#pragma once
// A material: the shader it draws with, its main colour, named float properties, named colours and named
// textures with scale and offset. Shared by every renderer that uses it (recolouring a shared material
// changes all of them); Renderer::material() hands a renderer its own copy instead.
//
// Shaders: "Standard" (lit; "_Outline" draws a visible outline of that width; the floats the run's
// LitSurfaceHook reads), "Unlit", "Line" (textures "_MainTex" and "_Noise"), "Particle", "Sprite", "UI",
// "UI/Blur" (blurs what is behind the image; "_Size" is the strength).
//
// As content, `*.material.json`:
//   {"type": "Material", "shader": "Standard", "color": [1, 0.5, 0, 1],
//    "floats": [{"name": "_Outline", "value": 0}],
//    "colors": [{"name": "_OutlineColor", "value": [1, 1, 1, 1]}],
//    "textures": [{"name": "_MainTex", "texture": "Stripes", "scale": [4, 1], "offset": [0, 0]}]}

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/render/texture_2d.hpp"

namespace engine {

ENGINE_ENUM(BlendMode, Opaque, Alpha, Additive)

class Material : public Asset {
  ENGINE_OBJECT(Material, Asset)

 public:
  Material();
  explicit Material(std::string shader);

  // A copy with every property, named after this one with " (Instance)".
  std::shared_ptr<Material> Clone() const;
  // Copies every property of `other` into this (keeps the name).
  void CopyPropertiesFrom(const Material& other);

  const std::string& shader() const { return shader_; }
  void SetShader(std::string shader);
  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; ++version_; }

  // Floats: absent properties read as 0 (the shader's default).
  bool HasFloat(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float value);

  bool HasColor(std::string_view name) const;
  // "_Color" is the main colour.
  Color GetColor(std::string_view name) const;
  void SetColor(std::string_view name, const Color& c);

  // Textures: scale (1, 1) and offset (0, 0) unless set; a texture property without a texture samples
  // white (or the shader's generated default: "_MainTex"/"_Noise" of "Line" are stripes and noise).
  bool HasTexture(std::string_view name) const;
  std::shared_ptr<Texture2D> GetTexture(std::string_view name) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture2D> texture);
  Vec2 GetTextureScale(std::string_view name) const;
  void SetTextureScale(std::string_view name, const Vec2& scale);
  Vec2 GetTextureOffset(std::string_view name) const;
  void SetTextureOffset(std::string_view name, const Vec2& offset);

  BlendMode blendMode() const { return blend_; }
  void SetBlendMode(BlendMode mode) { blend_ = mode; }
  bool transparent() const { return blend_ != BlendMode::Opaque; }

  // Bumped on every change (cheap change detection for caches).
  unsigned version() const { return version_; }

  void VisitFields(FieldVisitor& v) override;
  void OnLoaded() override;

  struct FloatProperty {
    std::string name;
    float value = 0.f;
    void VisitFields(FieldVisitor& v) {
      v.Field("name", name);
      v.Field("value", value);
    }
  };
  struct ColorProperty {
    std::string name;
    Color value{1.f};
    void VisitFields(FieldVisitor& v) {
      v.Field("name", name);
      v.Field("value", value);
    }
  };
  struct TextureProperty {
    std::string name;
    BuiltinTexture texture = BuiltinTexture::White;
    Vec2 scale{1.f};
    Vec2 offset{0.f};
    // Made in code (not serialised); wins over `texture`.
    std::shared_ptr<Texture2D> custom;
    void VisitFields(FieldVisitor& v) {
      v.Field("name", name);
      v.Field("texture", texture);
      v.Field("scale", scale);
      v.Field("offset", offset);
    }
  };

 private:
  TextureProperty* FindTexture(std::string_view name);
  const TextureProperty* FindTexture(std::string_view name) const;
  TextureProperty& TextureSlot(std::string_view name);
  void ApplyShaderDefaults();

  std::string shader_ = "Standard";
  Color color_{1.f};
  BlendMode blend_ = BlendMode::Opaque;
  std::vector<FloatProperty> floats_;
  std::vector<ColorProperty> colors_;
  std::vector<TextureProperty> textures_;
  unsigned version_ = 0;
};

}  // namespace engine
