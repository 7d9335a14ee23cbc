#pragma once
// EnemyPositionGrid: the enemies' root positions of one physics step, bucketed on a horizontal grid, so
// that a perception walk visits only the enemies near the observer instead of every enemy. Items are
// indices into the caller's list; a query yields (in no particular order) at least every item whose
// position lies within `reach` of the centre along x and z, and possibly some farther ones.

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"

namespace game {

class EnemyPositionGrid {
 public:
  static constexpr float CELL_SIZE = 8.f;
  // More cells than this along a side (enemies spread over kilometres) and the grid widens its cells.
  static constexpr int MAX_CELLS_PER_SIDE = 128;

  void Build(const std::vector<engine::Vec3>& positions);
  const std::vector<engine::Vec3>& positions() const { return positions_; }

  // Calls visit(index) for the candidates; stops early when visit returns false (then returns false).
  template <class Visit>
  bool Query(const engine::Vec3& centre, float reach, Visit visit) const {
    if (positions_.empty()) return true;
    const int x0 = CellX(centre.x - reach), x1 = CellX(centre.x + reach);
    const int z0 = CellZ(centre.z - reach), z1 = CellZ(centre.z + reach);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        const std::size_t cell = static_cast<std::size_t>(z) * static_cast<std::size_t>(cellsX_) + static_cast<std::size_t>(x);
        for (std::uint32_t i = starts_[cell]; i < starts_[cell + 1]; ++i)
          if (!visit(items_[i])) return false;
      }
    return true;
  }

 private:
  int CellX(float x) const { return Clamp(std::floor((x - minX_) / cell_), cellsX_); }
  int CellZ(float z) const { return Clamp(std::floor((z - minZ_) / cell_), cellsZ_); }
  // Clamped before the conversion, so that far or infinite coordinates stay defined; not a number
  // goes to cell 0.
  static int Clamp(float c, int n) {
    if (!(c >= 0.f)) return 0;
    return c >= static_cast<float>(n) ? n - 1 : static_cast<int>(c);
  }

  std::vector<engine::Vec3> positions_;
  std::vector<std::uint32_t> starts_;  // per cell, into items_; one more than there are cells
  std::vector<std::uint32_t> items_;
  std::vector<std::uint32_t> cellOf_, fill_;  // Build's scratch
  float minX_ = 0.f, minZ_ = 0.f, cell_ = CELL_SIZE;
  int cellsX_ = 1, cellsZ_ = 1;
};

}  // namespace game
