#pragma once
// Internal to engine/physics (included through physics_world_impl.hpp).

#include <btBulletDynamicsCommon.h>

namespace engine::detail {

// Bullet's world, which also lets go of the predictive contacts of what leaves it. Bullet keeps a
// continuous body's predictive contacts from one step to the next and removing an object leaves them
// in place, still pointing at it: once the object is freed, anything that walks the contacts before
// the next step (waking what touched a departing object) would read freed memory.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  void removeRigidBody(btRigidBody* body) override {
    DropPredictiveContacts(body);
    btDiscreteDynamicsWorld::removeRigidBody(body);
  }
  void removeCollisionObject(btCollisionObject* object) override {
    DropPredictiveContacts(object);
    btDiscreteDynamicsWorld::removeCollisionObject(object);
  }

 private:
  void DropPredictiveContacts(const btCollisionObject* object) {
    for (int i = m_predictiveManifolds.size() - 1; i >= 0; --i) {
      btPersistentManifold* m = m_predictiveManifolds[i];
      if (m->getBody0() != object && m->getBody1() != object) continue;
      m_dispatcher1->releaseManifold(m);
      m_predictiveManifolds.removeAtIndex(i);
    }
  }
};

}  // namespace engine::detail
