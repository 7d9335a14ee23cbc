// The shipped colour schemes stay readable for the common colour-vision deficiencies: perches, enemies
// and aim markers keep their contrast against every backdrop colour of the levels, and perches stay
// distinct from enemies, under normal vision and simulated protanopia, deuteranopia and tritanopia.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/content/asset_database.hpp"
#include "engine/core/log.hpp"
#include "engine/render/material.hpp"
#include "game/configs/color_schemes_config.hpp"

namespace gametest {
namespace {

using Rgb = std::array<double, 3>;
using Matrix = std::array<Rgb, 3>;

// Machado, Oliveira and Fernandes (2009), severity 1.0, on linear RGB.
struct Vision {
  const char* name;
  Matrix m;
};
const std::array<Vision, 4> kVisions = {{
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia", {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
}};

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// The colour as seen with `vision`, in linear RGB.
Rgb Seen(const engine::Color& c, const Vision& vision) {
  const Rgb lin = {Linear(c.r), Linear(c.g), Linear(c.b)};
  Rgb out{};
  for (int i = 0; i < 3; ++i) {
    double v = 0;
    for (int j = 0; j < 3; ++j) v += vision.m[i][j] * lin[j];
    out[i] = std::clamp(v, 0.0, 1.0);
  }
  return out;
}

double Luminance(const Rgb& l) { return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2]; }

// WCAG contrast ratio, 1 to 21.
double Contrast(const Rgb& a, const Rgb& b) {
  const double ya = Luminance(a), yb = Luminance(b);
  return (std::max(ya, yb) + 0.05) / (std::min(ya, yb) + 0.05);
}

// CIE 1976 colour difference in CIELAB (D65).
double DeltaE(const Rgb& a, const Rgb& b) {
  auto lab = [](const Rgb& l) {
    const double x = (0.4124 * l[0] + 0.3576 * l[1] + 0.1805 * l[2]) / 0.95047;
    const double y = 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
    const double z = (0.0193 * l[0] + 0.1192 * l[1] + 0.9505 * l[2]) / 1.08883;
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    return Rgb{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
  };
  const Rgb p = lab(a), q = lab(b);
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

TEST(ColorSchemeMath, ReferenceValues) {
  const engine::Color white(1.f), black(0.f, 0.f, 0.f, 1.f);
  EXPECT_NEAR(Contrast(Seen(white, kVisions[0]), Seen(black, kVisions[0])), 21.0, 1e-9);
  EXPECT_NEAR(DeltaE(Seen(white, kVisions[0]), Seen(black, kVisions[0])), 100.0, 0.01);
  // The point of the simulation: a brick red and an olive green, far apart for most people, fall
  // together for protanopes and deuteranopes, and not for tritanopes.
  const engine::Color red(0.909f, 0.255f, 0.173f, 1.f), olive(0.42f, 0.557f, 0.137f, 1.f);
  const double apart[] = {DeltaE(Seen(red, kVisions[0]), Seen(olive, kVisions[0])),
                          DeltaE(Seen(red, kVisions[1]), Seen(olive, kVisions[1])),
                          DeltaE(Seen(red, kVisions[2]), Seen(olive, kVisions[2])),
                          DeltaE(Seen(red, kVisions[3]), Seen(olive, kVisions[3]))};
  EXPECT_GT(apart[0], 80.0);
  EXPECT_LT(apart[1], 30.0);
  EXPECT_LT(apart[2], 15.0);
  EXPECT_GT(apart[3], 80.0);
}

// WCAG's minimum for graphical objects, and a difference between perch and enemy that reads at a glance.
constexpr double kMinContrast = 3.0;
constexpr double kMinPerchEnemyDeltaE = 25.0;

const char* const kBackdrop[] = {"levels/materials/floor.material.json", "levels/materials/wall.material.json",
                                 "levels/materials/pillar.material.json", "levels/materials/beam.material.json",
                                 "levels/materials/crate.material.json"};
const char* const kPerch = "levels/materials/perch.material.json";
const char* const kEnemy = "color_schemes/materials/enemy.material.json";
const char* const kMarker = "color_schemes/materials/aim_marker.material.json";

TEST(ShippedColorSchemes, PerchesEnemiesAndMarkersStayReadableForEveryColourVision) {
  engine::LogCapture capture;
  engine::AssetDatabase assets;
  auto config = assets.Load<game::ColorSchemesConfig>("configs/color_schemes.asset.json");
  ASSERT_NE(config, nullptr);
  ASSERT_EQ(config->MaterialsSchemes.size(), 3u) << "every scheme recolours the levels";
  for (const auto& [id, scheme] : config->MaterialsSchemes) {
    const std::string name(engine::EnumName(id));
    ASSERT_NE(scheme, nullptr) << name;
    std::map<std::string, engine::Color> colors;
    for (const game::MaterialColor& mc : scheme->SchemeColors) colors[mc.TargetMaterial->contentPath()] = mc.ShemeColor;
    auto color = [&](const std::string& path) {
      EXPECT_TRUE(colors.count(path)) << name << " does not recolour " << path;
      return colors[path];
    };
    for (const Vision& vision : kVisions) {
      const Rgb perch = Seen(color(kPerch), vision), enemy = Seen(color(kEnemy), vision),
                marker = Seen(color(kMarker), vision);
      for (const char* backdrop : kBackdrop) {
        const Rgb back = Seen(color(backdrop), vision);
        EXPECT_GE(Contrast(perch, back), kMinContrast) << name << ", " << vision.name << ": perch on " << backdrop;
        EXPECT_GE(Contrast(enemy, back), kMinContrast) << name << ", " << vision.name << ": enemy on " << backdrop;
        EXPECT_GE(Contrast(marker, back), kMinContrast) << name << ", " << vision.name << ": marker on " << backdrop;
      }
      EXPECT_GE(DeltaE(perch, enemy), kMinPerchEnemyDeltaE) << name << ", " << vision.name << ": perch and enemy";
    }
  }
  EXPECT_TRUE(capture.Lines(engine::LogLevel::Error).empty());
  EXPECT_TRUE(capture.Lines(engine::LogLevel::Warning).empty()) << "the shipped schemes need no tidying";
}

}  // namespace
}  // namespace gametest
