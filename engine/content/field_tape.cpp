/*
 * Plays a recorded tape back through the visitor calls of VisitFields. Each call takes the next
 * op, so position alone ties an op to its field and the names are ignored. Small values sit in the
 * op itself; strings, curves, assets and key lists sit in side tables that op.a indexes. A call
 * that gets no matching op leaves its target unchanged.
 */
#include "engine/content/field_tape.hpp"

#include "engine/core/scene_object.hpp"

namespace engine {

void Tape::OffsetObjectRefs(int offset) {
  // Null stays null: with offset 3, object 2 becomes 5 and -1 remains -1.
  for (Op& op : ops)
    if (op.kind == Kind::ObjectRef && op.a >= 0) op.a += offset;
}

const Tape::Op* TapeReplayer::Next(Tape::Kind kind) {
  if (pos_ >= tape_.ops.size()) return nullptr;
  // The op is used up even when its kind differs: an Absent op must take its field's turn, or
  // every later field would read its neighbour's value.
  const Tape::Op& op = tape_.ops[pos_++];
  return op.kind == kind ? &op : nullptr;
}

void TapeReplayer::Visit(std::string_view, bool& v) {
  if (auto* op = Next(Tape::Kind::Bool)) v = op->a != 0;
}
void TapeReplayer::Visit(std::string_view, int& v) {
  if (auto* op = Next(Tape::Kind::Int)) v = op->a;
}
void TapeReplayer::Visit(std::string_view, float& v) {
  if (auto* op = Next(Tape::Kind::Float)) v = op->v.x;
}
void TapeReplayer::Visit(std::string_view, std::string& v) {
  if (auto* op = Next(Tape::Kind::String)) v = tape_.strings[static_cast<std::size_t>(op->a)];
}
void TapeReplayer::Visit(std::string_view, Vec2& v) {
  if (auto* op = Next(Tape::Kind::Vec)) v = Vec2(op->v);
}
void TapeReplayer::Visit(std::string_view, Vec3& v) {
  if (auto* op = Next(Tape::Kind::Vec)) v = Vec3(op->v);
}
void TapeReplayer::Visit(std::string_view, Vec4& v) {
  if (auto* op = Next(Tape::Kind::Vec)) v = op->v;
}
void TapeReplayer::Visit(std::string_view, Quat& v) {
  // The constructor takes w first, while the tape stores it last.
  if (auto* op = Next(Tape::Kind::Vec)) v = Quat(op->v.w, op->v.x, op->v.y, op->v.z);
}
void TapeReplayer::Visit(std::string_view, AnimationCurve& v) {
  if (auto* op = Next(Tape::Kind::Curve)) v = tape_.curves[static_cast<std::size_t>(op->a)];
}
void TapeReplayer::VisitEnum(std::string_view, int& value, std::span<const std::string_view>) {
  if (auto* op = Next(Tape::Kind::Int)) value = op->a;
}

void TapeReplayer::VisitObjectRef(std::string_view, Ref<Object>& ref, const TypeKey&) {
  auto* op = Next(Tape::Kind::ObjectRef);
  if (!op) return;
  // A recorded null clears the reference, unlike a missing op, which returned above and kept the
  // default.
  if (op->a < 0 || static_cast<std::size_t>(op->a) >= objects_.size()) {
    ref = nullptr;
    return;
  }
  SceneObject* object = objects_[static_cast<std::size_t>(op->a)];
  // For example, b = 0 gives GetComponentAt(1), the first component after the transform.
  if (op->b == -1) ref = Ref<Object>(object);
  else if (op->b == -2) ref = Ref<Object>(&object->transform());
  else ref = Ref<Object>(&object->GetComponentAt(op->b + 1));  // index 0 is the transform
}

void TapeReplayer::VisitAssetRef(std::string_view, std::shared_ptr<Asset>& asset, const TypeKey&) {
  // Copies the pointer only, so all instances share the tape's asset.
  if (auto* op = Next(Tape::Kind::AssetRef)) asset = op->a < 0 ? nullptr : tape_.assets[static_cast<std::size_t>(op->a)];
}

// The matching End calls take no op, so a tape holds no closing entries.
bool TapeReplayer::BeginStruct(std::string_view) { return Next(Tape::Kind::Struct) != nullptr; }

bool TapeReplayer::BeginList(std::string_view, std::size_t& size) {
  auto* op = Next(Tape::Kind::List);
  if (!op) return false;
  // The ops of the elements follow this one, so the caller has to visit exactly this many to stay
  // in step.
  size = static_cast<std::size_t>(op->a);
  return true;
}

bool TapeReplayer::BeginEnumMap(std::string_view, std::span<const std::string_view>, std::vector<int>& keys) {
  auto* op = Next(Tape::Kind::KeyList);
  if (!op) return false;
  // The values follow as ops in the order of these keys.
  keys = tape_.keyLists[static_cast<std::size_t>(op->a)];
  return true;
}

bool TapeReplayer::BeginNameMap(std::string_view, std::vector<std::string>& keys) {
  auto* op = Next(Tape::Kind::NameList);
  if (!op) return false;
  keys = tape_.nameLists[static_cast<std::size_t>(op->a)];
  return true;
}

}  // namespace engine
