/*
 * Draws the physics world as wireframe lines: DrawColliders syncs pending changes, lends Bullet a
 * drawer for one debug pass, and the drawer forwards each line to the given view and Bullet's
 * warnings to the log.
 */
#include "engine/physics/physics_world.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/physics/physics_debug_view.hpp"
#include "engine/physics/physics_world_impl.hpp"

namespace engine {

using detail::FromBt;

namespace {

class DebugDrawer final : public btIDebugDraw {
 public:
  explicit DebugDrawer(PhysicsDebugView& view) : view_(view) {}
  void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
    view_.AddLine(FromBt(from), FromBt(to), Color(color.x(), color.y(), color.z(), 1.f));
  }
  void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
  void reportErrorWarning(const char* text) override { Log::Warning(std::string("Bullet: ") + text); }
  void draw3dText(const btVector3&, const char*) override {}
  void setDebugMode(int mode) override { mode_ = mode; }
  int getDebugMode() const override { return mode_; }

 private:
  PhysicsDebugView& view_;
  int mode_ = DBG_DrawWireframe;
};

}  // namespace

void PhysicsWorld::DrawColliders(PhysicsDebugView& view) {
  SyncForQuery();
  DebugDrawer drawer(view);
  impl_->world->setDebugDrawer(&drawer);
  impl_->world->debugDrawWorld();
  // The drawer is a local, so Bullet must drop its pointer before this function returns; otherwise
  // later debug drawing would use a dead object.
  impl_->world->setDebugDrawer(nullptr);
}

}  // namespace engine
