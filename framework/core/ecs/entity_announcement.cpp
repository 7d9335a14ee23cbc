/*
 * Forwards each stream's calls to the container with the stream's own kind, so the stream holds no
 * subscribers.
 */
#include "framework/core/ecs/entity_announcement.hpp"

#include "framework/core/ecs/entities_container.hpp"

namespace corvane {

engine::Disposable EntityAnnouncement::Subscribe(Handler fn) { return container_.Subscribe(kind_, std::move(fn)); }

std::size_t EntityAnnouncement::SubscriberCount() const { return container_.SubscriberCount(kind_); }

}  // namespace corvane
