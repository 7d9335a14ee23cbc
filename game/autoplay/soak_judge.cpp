/*
 * Judges a list of round records through a chain of checks, where the first to fail gives the
 * reason. Whether the run is complete and its memory readable comes first, then levels and
 * results, then object counts per level, and the memory slope last. The slope is fitted before the
 * checks, so a failed verdict carries it too.
 */
#include "game/autoplay/soak_judge.hpp"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace game {
namespace {

// The least-squares slope of rss over round number, for the rounds from `from` on.
double RssSlope(const std::vector<SoakRound>& rounds, int from) {
  // Running sums give the slope without a second pass. Rounds 1, 2, 3 at 100, 102, 104 KB give sx
  // 6, sy 306, sxx 14, sxy 616, so d is 6 and the slope 12 / 6 = 2 KB a round.
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const SoakRound& r : rounds) {
    if (r.number < from) continue;
    const double x = r.number, y = static_cast<double>(r.rssKb);
    n += 1;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double d = n * sxx - sx * sx;
  // One point, or points that all share one round number, fit no line: the answer is then 0
  // instead of a division by zero.
  return n < 2 || d == 0 ? 0.0 : (n * sxy - sx * sy) / d;
}

std::string Fixed(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

}  // namespace

int SoakJudgedFrom(const SoakLimits& limits) {
  // With a warm-up of 100, a run of 1000 is judged from round 101 and a run of 150 from round 76.
  // At exactly 200 both formulas give 101.
  if (limits.roundsAsked >= 2 * limits.warmUpRounds) return limits.warmUpRounds + 1;
  return limits.roundsAsked / 2 + 1;
}

SoakVerdict JudgeSoak(const std::vector<SoakRound>& rounds, const SoakLimits& limits) {
  SoakVerdict v;
  const int from = SoakJudgedFrom(limits);
  v.rssGrowthKbPerRound = RssSlope(rounds, from);
  auto fail = [&](std::string why) {
    v.passed = false;
    v.reason = std::move(why);
    return v;
  };
  if (static_cast<int>(rounds.size()) < limits.roundsAsked)
    return fail("only " + std::to_string(rounds.size()) + " of " + std::to_string(limits.roundsAsked) +
                " rounds were played");
  // Zero is what a failed reading leaves, and even one would bend the fitted slope.
  for (const SoakRound& r : rounds)
    if (r.rssKb <= 0) return fail("resident memory could not be read (/proc/self/statm) at round " + std::to_string(r.number));
  std::set<std::string> levels;
  int wins = 0;
  for (const SoakRound& r : rounds) {
    levels.insert(r.level);
    wins += r.victory;
  }
  if (static_cast<int>(levels.size()) < limits.levels)
    return fail("only " + std::to_string(levels.size()) + " of " + std::to_string(limits.levels) +
                " levels were played");
  if (wins == 0) return fail("no round was won");
  if (limits.expectLosses && wins == static_cast<int>(rounds.size())) return fail("no round was lost");
  // After the warm-up, the first round of each level sets what its later rounds must start with. Before
  // it, what the game makes on first need and keeps for good (a window first shown at the first defeat)
  // may still appear.
  std::map<std::string, const SoakRound*> first;
  for (const SoakRound& r : rounds) {
    if (r.number < from) continue;
    // emplace leaves an existing entry alone, so `it` keeps pointing at the level's first judged
    // round. The map holds pointers into `rounds`, which does not change here.
    auto [it, fresh] = first.emplace(r.level, &r);
    if (fresh) continue;
    const SoakRound& f = *it->second;
    // Pool growth cancels out: 1400 objects with 150 pooled match 1380 with 130, as both leave
    // 1250 in use. The match must be exact, so fewer objects fail just as more do.
    const int objects = r.objects - r.pooledObjects, components = r.components - r.pooledComponents;
    const int firstObjects = f.objects - f.pooledObjects, firstComponents = f.components - f.pooledComponents;
    if (objects != firstObjects || components != firstComponents)
      return fail("round " + std::to_string(r.number) + " on " + r.level + " started with " +
                  std::to_string(objects) + " scene objects and " + std::to_string(components) +
                  " components in use; round " + std::to_string(f.number) + " on it with " +
                  std::to_string(firstObjects) + " and " + std::to_string(firstComponents));
  }
  // Only growth above the limit fails; a flat or falling slope passes.
  if (v.rssGrowthKbPerRound > limits.maxRssGrowthKbPerRound)
    return fail("resident memory grew " + Fixed(v.rssGrowthKbPerRound) + " KB a round from round " +
                std::to_string(from) + " on (at most " + Fixed(limits.maxRssGrowthKbPerRound) + ")");
  v.passed = true;
  return v;
}

}  // namespace game
