/*
 * Groups positions by cell with a counting sort: one pass finds the bounds, the next counts the
 * items of each cell, running sums turn the counts into offsets, and a last pass writes each index
 * into its cell's slice. Query reads those slices, so Build has to run again when the positions or
 * their order change.
 */
#include "game/systems/enemy_position_grid.hpp"

#include <algorithm>
#include <cmath>

namespace game {

void EnemyPositionGrid::Build(const std::vector<engine::Vec3>& positions) {
  positions_ = positions;
  float maxX = 0.f, maxZ = 0.f;
  minX_ = minZ_ = 0.f;
  bool first = true;
  for (const engine::Vec3& p : positions_) {
    // Bounds from finite positions; others are clamped into the border cells.
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) continue;
    if (first) {
      minX_ = maxX = p.x;
      minZ_ = maxZ = p.z;
      first = false;
    }
    minX_ = std::min(minX_, p.x);
    maxX = std::max(maxX, p.x);
    minZ_ = std::min(minZ_, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  const float extent = std::max(maxX - minX_, maxZ - minZ_);
  // The minus one leaves room for the extra cell added below: an extent of 2540 gives cells of 20
  // and 128 of them, while up to 1016 they stay 8 wide.
  cell_ = std::max(CELL_SIZE, extent / static_cast<float>(MAX_CELLS_PER_SIDE - 1));
  cellsX_ = static_cast<int>((maxX - minX_) / cell_) + 1;
  cellsZ_ = static_cast<int>((maxZ - minZ_) / cell_) + 1;
  const std::size_t cells = static_cast<std::size_t>(cellsX_) * static_cast<std::size_t>(cellsZ_);
  starts_.assign(cells + 1, 0);
  // Buffers kept between steps: building the grid allocates nothing once they reached their size.
  std::vector<std::uint32_t>& cellOf = cellOf_;
  cellOf.resize(positions_.size());
  for (std::size_t i = 0; i < positions_.size(); ++i) {
    const engine::Vec3& p = positions_[i];
    const int cx = CellX(p.x), cz = CellZ(p.z);
    cellOf[i] = static_cast<std::uint32_t>(cz * cellsX_ + cx);
    // Counted one slot late, so that the sums below leave each cell's start in its own slot:
    // counts 2, 0, 3 become 0, 2, 2, 5.
    ++starts_[cellOf[i] + 1];
  }
  for (std::size_t c = 0; c < cells; ++c) starts_[c + 1] += starts_[c];
  items_.assign(positions_.size(), 0);
  std::vector<std::uint32_t>& fill = fill_;
  fill.assign(starts_.begin(), starts_.end() - 1);
  for (std::size_t i = 0; i < positions_.size(); ++i) items_[fill[cellOf[i]]++] = static_cast<std::uint32_t>(i);
}

}  // namespace game
