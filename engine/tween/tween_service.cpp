#include "engine/tween/tween_service.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace engine::detail {

TweenService& TweenService::Require(const char* what) {
  TweenService* s = EngineService<TweenService>::Get();
  if (!s) throw std::logic_error(std::string(what) + ": no engine is running, so nothing would ever play it");
  return *s;
}

void TweenService::Install(Engine& engine, const std::shared_ptr<TweenService>& self) {
  engine.AddHook(FrameStage::Update, hook_order::kTweens, [self] { self->Run(); });
}

TweenService::~TweenService() {
  // Awaited completions are cancelled as the nodes go; moved out first, as that resumes coroutines.
  auto nodes = std::move(nodes_);
  nodes_.clear();
  for (auto& n : nodes) n->Kill();
}

void TweenService::Add(TargetPtr<TweenNode> node) {
  node->startFrame = Time::frameCount();
  nodes_.push_back(std::move(node));
}

std::size_t TweenService::RunningCount() const {
  std::size_t n = 0;
  for (auto& node : nodes_) n += !node->done() && !node->inSequence;
  return n;
}

void TweenService::Run() {
  const int frame = Time::frameCount();
  const std::size_t count = nodes_.size();
  bool finished = false;
  for (std::size_t i = 0; i < count; ++i) {
    TargetPtr<TweenNode> node = nodes_[i];  // held: callbacks may grow nodes_
    if (node->done() || node->inSequence) {
      finished = true;
      continue;
    }
    if (node->linked && !node->link) {
      node->Kill();
      finished = true;
      continue;
    }
    if (node->startFrame >= frame) continue;
    const double dt = node->unscaled ? Time::unscaledDeltaTime() : Time::deltaTime();
    try {
      node->SeekTo(node->position + dt);
    } catch (const std::exception& e) {
      Log::Error(std::string("Exception in tween: ") + e.what());
      node->Kill();
    } catch (...) {
      Log::Error("Unknown exception in tween");
      node->Kill();
    }
    finished |= node->done();
  }
  if (!finished) return;
  // Released after the list is rebuilt: a node's callables may own handles to other nodes. The two
  // buffers are kept between frames, so that a steady flow of tweens allocates nothing here.
  kept_.clear();
  dead_.clear();
  for (auto& n : nodes_) (n->done() || n->inSequence ? dead_ : kept_).push_back(std::move(n));
  std::swap(nodes_, kept_);
  kept_.clear();
  std::vector<TargetPtr<TweenNode>> dead;
  std::swap(dead, dead_);
  dead.clear();
  // Releasing may have started tweens (a completion handle going away): keep the buffer if it is free.
  if (dead_.empty()) std::swap(dead, dead_);
}

}  // namespace engine::detail
