/*
 * Walks a parsed JSON object in step with a class's VisitFields, checks each value before storing
 * it, and can log what was read for later replay. A stack of frames holds the place in the
 * document: a successful Begin call pushes a node with its pointer, the End call pops it, and
 * lookups and messages work from the top frame. A visit looks its name up, checks kind and range,
 * then assigns and records the value, or records Absent, with an error if a value was there but
 * unusable. Finish comes last, since it compares the root object's keys with those claimed on the
 * way.
 */
#include "engine/content/json_field_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/content/json_document.hpp"
#include "engine/content/json_pointer.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {
namespace {
using json = nlohmann::json;

// Builds the "one of" lists in messages; an empty span gives an empty string.
std::string JoinNames(std::span<const std::string_view> names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += names[i];
  }
  return out;
}

// Accepts either case. The -1 for other characters lies outside 0 to 15, so callers can detect it
// with a sign test.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
bool ParseHexColor(std::string_view s, Vec4& out) {
  // The length test also keeps the pair indexing below inside the string.
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  float c[4] = {0.f, 0.f, 0.f, 1.f};
  // The length decides how many pairs are read: 7 characters give 3 and 9 give 4, so a six-digit
  // colour keeps the preset alpha of 1. "#FF8000" reads the pairs at 1, 3 and 5 and gives (1,
  // 0.502, 0, 1).
  for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
    int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
    if (hi < 0 || lo < 0) return false;
    c[i] = static_cast<float>(hi * 16 + lo) / 255.f;
  }
  // Written only once all pairs have parsed, so a bad string leaves the output as it was.
  out = Vec4(c[0], c[1], c[2], c[3]);
  return true;
}
}  // namespace

// The reader keeps a pointer to the object and views of the file name and the reserved names, so
// the caller must keep all of them alive until the reader is done.
JsonFieldReader::JsonFieldReader(const json& object, std::string pointer, Context context,
                                 std::span<const std::string_view> reserved)
    : context_(context), reserved_(reserved.begin(), reserved.end()) {
  frames_.push_back({&object, FrameKind::Object, std::move(pointer), {}});
}

// Looks at the root frame alone, because nested structs are checked in EndStruct as they close.
void JsonFieldReader::Finish(std::string_view ownerName) {
  if (!frames_.empty()) ReportUnclaimed(frames_.front(), ownerName);
}

// Compares an object's keys with the names Lookup noted in its frame. Array and Map frames are
// passed over: their keys are data, and BeginEnumMap does its own check.
void JsonFieldReader::ReportUnclaimed(const Frame& frame, std::string_view ownerName) {
  if (frame.kind != FrameKind::Object || !frame.node->is_object()) return;
  for (const auto& [key, _] : frame.node->items()) {
    if (std::find(frame.claimed.begin(), frame.claimed.end(), key) != frame.claimed.end()) continue;
    // Reserved keys are excused in the root object only. With "type" reserved, a "type" key inside
    // a nested struct that no field asks for is still an error.
    if (&frame == &frames_.front() &&
        std::find(reserved_.begin(), reserved_.end(), std::string_view(key)) != reserved_.end())
      continue;
    ok_ = false;
    if (context_.errors)
      context_.errors->Add(std::string(context_.file), json_pointer::Append(frame.pointer, key),
                           "unknown field '" + key + "'" + (ownerName.empty() ? "" : " of " + std::string(ownerName)));
  }
}

// Inside an array the name is the element's index as text, so name "2" under "/points" gives
// "/points/2".
std::string JsonFieldReader::PointerOf(std::string_view name) const {
  return json_pointer::Append(frames_.back().pointer, name);
}

// Finds a name in the top frame and returns null when it is not there, which callers take as "not
// given" and not as an error. It records nothing itself; the caller must record Absent.
const json* JsonFieldReader::Lookup(std::string_view name) {
  Frame& f = frames_.back();
  if (f.kind == FrameKind::Array) {
    std::size_t index = 0;
    auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), index);
    // The whole name has to be a number within the array: with 3 elements "2" is found, while "3",
    // "2x" and an empty name are not.
    if (ec != std::errc() || p != name.data() + name.size() || index >= f.node->size()) return nullptr;
    return &(*f.node)[index];
  }
  // Claimed before the search and before any type check, so a field holding a value of the wrong
  // kind gets that one error and is not reported again as unknown.
  if (f.kind == FrameKind::Object) f.claimed.emplace_back(name);
  auto it = f.node->find(name);
  return it == f.node->end() ? nullptr : &*it;
}

// Marks the reader as failed even when there is no error list, so ok() can be relied on without
// one. The pointer is built from the top frame, so the frame that contains the name must be
// current.
void JsonFieldReader::Fail(std::string_view name, std::string message) {
  ok_ = false;
  if (context_.errors) context_.errors->Add(std::string(context_.file), PointerOf(name), std::move(message));
}

void JsonFieldReader::Expected(std::string_view name, std::string_view what, const json& got) {
  Fail(name, "expected " + std::string(what) + ", got " + DescribeJson(got));
}

// Appends one op. Each Visit and Begin call leaves exactly one op on every path, Absent included,
// so the tape follows the order of the declared fields. A new early return must keep to this.
void JsonFieldReader::Record(Tape::Kind kind, int a, int b, Vec4 v) {
  if (context_.tape) context_.tape->ops.push_back({kind, a, b, v});
}

void JsonFieldReader::Push(const json& node, FrameKind kind, std::string_view name) {
  // PointerOf runs while the parent is still the top frame, which is what makes the new pointer
  // extend the parent's.
  frames_.push_back({&node, kind, PointerOf(name), {}});
}

void JsonFieldReader::Visit(std::string_view name, bool& v) {
  const json* j = Lookup(name);
  // After the error the pointer is cleared, so a value of the wrong kind goes on as if it were
  // absent and the default in v stays. The other visits use the same form.
  if (j && !j->is_boolean()) Expected(name, "a boolean", *j), j = nullptr;
  if (!j) return Record(Tape::Kind::Absent);
  v = j->get<bool>();
  Record(Tape::Kind::Bool, v ? 1 : 0);
}

void JsonFieldReader::Visit(std::string_view name, int& v) {
  const json* j = Lookup(name);
  if (!j) return Record(Tape::Kind::Absent);
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  bool ok = false;
  // Tested before the signed case because is_number_integer is true for unsigned values too. Read
  // as signed, 18446744073709551615 would turn into -1 and pass the range test.
  if (j->is_number_unsigned()) {
    ok = j->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (ok) v = static_cast<int>(j->get<std::uint64_t>());
  } else if (j->is_number_integer()) {
    // Negative numbers arrive here, as the parser stores non-negative integers as unsigned.
    auto x = j->get<std::int64_t>();
    ok = x >= std::numeric_limits<int>::min() && x <= std::numeric_limits<int>::max();
    if (ok) v = static_cast<int>(x);
  } else if (j->is_number_float()) {
    // 3.0 is an integer too (some writers emit every number with a fraction).
    double d = j->get<double>();
    // The range is tested on the double, since casting an out-of-range double to int is undefined.
    // 3.0 passes; 3.5 and 3e9 are refused.
    ok = std::isfinite(d) && std::floor(d) == d && d >= lo && d <= hi;
    if (!ok) {
      Fail(name, "expected an integer, got " + j->dump());
      return Record(Tape::Kind::Absent);
    }
    v = static_cast<int>(d);
  } else {
    Expected(name, "an integer", *j);
    return Record(Tape::Kind::Absent);
  }
  // Reached with ok false only from the two integer branches, for example by 3000000000; the float
  // branch reports its own error and returns.
  if (!ok) {
    Fail(name, "integer " + j->dump() + " is out of range");
    return Record(Tape::Kind::Absent);
  }
  Record(Tape::Kind::Int, v);
}

void JsonFieldReader::Visit(std::string_view name, float& v) {
  const json* j = Lookup(name);
  if (!j) return Record(Tape::Kind::Absent);
  float f = 0.f;
  // Read into a local first, so a refused number cannot disturb the default in v.
  if (!ReadFloats(name, *j, 1, &f)) return Record(Tape::Kind::Absent);
  v = f;
  Record(Tape::Kind::Float, 0, 0, Vec4(f, 0.f, 0.f, 0.f));
}

// Reads one bare number when count is 1, otherwise an array of exactly count numbers. It reports
// its own errors, so callers only record Absent on false. On failure out may be partly filled,
// which is why the vector visits pass a scratch array.
bool JsonFieldReader::ReadFloats(std::string_view name, const json& j, int count, float* out) {
  auto one = [&](const json& x, float& f) {
    if (!x.is_number()) return false;
    double d = x.get<double>();
    f = static_cast<float>(d);
    // Checked after narrowing: 1e39 is a finite double but too large for a float, so it is refused
    // as out of range.
    return std::isfinite(f);
  };
  if (count == 1) {
    if (!j.is_number()) {
      Expected(name, "a number", j);
      return false;
    }
    if (!one(j, out[0])) {
      Fail(name, "number " + j.dump() + " is out of range");
      return false;
    }
    return true;
  }
  std::string what = "an array of " + std::to_string(count) + " numbers";
  if (!j.is_array()) {
    Expected(name, what, j);
    return false;
  }
  if (j.size() != static_cast<std::size_t>(count)) {
    Fail(name, "expected " + what + ", got " + std::to_string(j.size()) + " elements");
    return false;
  }
  for (int i = 0; i < count; ++i) {
    if (!one(j[static_cast<std::size_t>(i)], out[i])) {
      // Two faults share this message: a number too large for a float, or an element that is not a
      // number, whose kind is named instead.
      Fail(name, "expected " + what + ", element " + std::to_string(i) + " is " +
                     (j[static_cast<std::size_t>(i)].is_number() ? "out of range" : DescribeJson(j[static_cast<std::size_t>(i)])));
      return false;
    }
  }
  return true;
}

void JsonFieldReader::Visit(std::string_view name, std::string& v) {
  const json* j = Lookup(name);
  if (j && !j->is_string()) Expected(name, "a string", *j), j = nullptr;
  if (!j) return Record(Tape::Kind::Absent);
  v = j->get<std::string>();
  if (context_.tape) {
    // Ops have a fixed size, so the text goes into a side list and the op carries its index: the
    // first string recorded gets 0. Curves, assets and key lists are stored the same way.
    context_.tape->strings.push_back(v);
    Record(Tape::Kind::String, static_cast<int>(context_.tape->strings.size() - 1));
  }
}

void JsonFieldReader::Visit(std::string_view name, Vec2& v) {
  const json* j = Lookup(name);
  float f[2];
  if (!j || !ReadFloats(name, *j, 2, f)) return Record(Tape::Kind::Absent);
  v = Vec2(f[0], f[1]);
  Record(Tape::Kind::Vec, 0, 0, Vec4(v, 0.f, 0.f));
}

void JsonFieldReader::Visit(std::string_view name, Vec3& v) {
  const json* j = Lookup(name);
  float f[3];
  if (!j || !ReadFloats(name, *j, 3, f)) return Record(Tape::Kind::Absent);
  v = Vec3(f[0], f[1], f[2]);
  Record(Tape::Kind::Vec, 0, 0, Vec4(v, 0.f));
}

void JsonFieldReader::Visit(std::string_view name, Vec4& v) {
  const json* j = Lookup(name);
  if (!j) return Record(Tape::Kind::Absent);
  // Colours are Vec4 too: a "#RRGGBB[AA]" string reads as one.
  if (j->is_string()) {
    // Parsed into a local so that a malformed colour leaves v alone. From here on a colour is
    // recorded like any other vector.
    Vec4 c;
    if (!ParseHexColor(j->get_ref<const std::string&>(), c)) {
      Fail(name, "expected an array of 4 numbers or a colour \"#RRGGBB\" / \"#RRGGBBAA\", got " + j->dump());
      return Record(Tape::Kind::Absent);
    }
    v = c;
    return Record(Tape::Kind::Vec, 0, 0, v);
  }
  float f[4];
  if (!ReadFloats(name, *j, 4, f)) return Record(Tape::Kind::Absent);
  v = Vec4(f[0], f[1], f[2], f[3]);
  Record(Tape::Kind::Vec, 0, 0, v);
}

void JsonFieldReader::Visit(std::string_view name, Quat& v) {
  // Rotations are authored as Euler angles in degrees.
  const json* j = Lookup(name);
  float f[3];
  if (!j || !ReadFloats(name, *j, 3, f)) return Record(Tape::Kind::Absent);
  v = math::Euler(Vec3(f[0], f[1], f[2]));
  // The tape gets the converted quaternion as x, y, z, w, not the authored degrees.
  Record(Tape::Kind::Vec, 0, 0, Vec4(v.x, v.y, v.z, v.w));
}

// Reads all keyframes before deciding. One bad keyframe rejects the whole curve and keeps the
// default, but the loop runs on so that the remaining keyframes are checked too.
void JsonFieldReader::Visit(std::string_view name, AnimationCurve& v) {
  const json* j = Lookup(name);
  if (!j) return Record(Tape::Kind::Absent);
  if (!j->is_array()) {
    Expected(name, "an array of keyframes", *j);
    return Record(Tape::Kind::Absent);
  }
  std::vector<Keyframe> keys;
  bool good = true;
  static constexpr std::string_view kKeyFields[] = {"time", "value", "inTangent", "outTangent"};
  // The array and each keyframe get a frame of their own just so that errors point at the exact
  // spot, such as "/curve/2/time".
  Push(*j, FrameKind::Array, name);
  for (std::size_t i = 0; i < j->size(); ++i) {
    const json& k = (*j)[i];
    std::string index = std::to_string(i);
    if (!k.is_object()) {
      Expected(index, "a keyframe object {\"time\", \"value\", \"inTangent\", \"outTangent\"}", k);
      good = false;
      continue;
    }
    Keyframe key;
    // Must stay in the order of kKeyFields, since both are indexed by f.
    float* slots[] = {&key.time, &key.value, &key.inTangent, &key.outTangent};
    Push(k, FrameKind::Object, index);
    for (std::size_t f = 0; f < 4; ++f) {
      auto it = k.find(kKeyFields[f]);
      frames_.back().claimed.emplace_back(kKeyFields[f]);
      // A missing member is no error; the key keeps the Keyframe default for it.
      if (it == k.end()) continue;
      if (!ReadFloats(kKeyFields[f], *it, 1, slots[f])) good = false;
    }
    // Unknown members are reported here because these frames are popped directly, without the
    // check that EndStruct makes.
    for (const auto& [field, _] : k.items()) {
      if (std::find(std::begin(kKeyFields), std::end(kKeyFields), field) != std::end(kKeyFields)) continue;
      Fail(field, "unknown field '" + field + "' of a keyframe (expected time, value, inTangent, outTangent)");
      good = false;
    }
    frames_.pop_back();
    keys.push_back(key);
  }
  frames_.pop_back();
  if (!good) return Record(Tape::Kind::Absent);
  v = AnimationCurve(std::move(keys));
  if (context_.tape) {
    context_.tape->curves.push_back(v);
    Record(Tape::Kind::Curve, static_cast<int>(context_.tape->curves.size() - 1));
  }
}

// The stored value is the position of the name in the list, so the list has to follow the enum's
// values from 0 upwards. With {"Low", "High"}, "High" gives 1. Matching is case-sensitive.
void JsonFieldReader::VisitEnum(std::string_view name, int& value, std::span<const std::string_view> names) {
  const json* j = Lookup(name);
  if (j && !j->is_string()) Expected(name, "a name (one of " + JoinNames(names) + ")", *j), j = nullptr;
  if (!j) return Record(Tape::Kind::Absent);
  const auto& s = j->get_ref<const std::string&>();
  auto it = std::find(names.begin(), names.end(), std::string_view(s));
  if (it == names.end()) {
    Fail(name, "unknown value '" + s + "' (expected one of " + JoinNames(names) + ")");
    return Record(Tape::Kind::Absent);
  }
  value = static_cast<int>(it - names.begin());
  Record(Tape::Kind::Int, value);
}

// Turns a path into an object index and a component index for the tape; ref itself ends up null
// even on success.
void JsonFieldReader::VisitObjectRef(std::string_view name, Ref<Object>& ref, const TypeKey& expected) {
  const json* j = Lookup(name);
  // An unset reference stays null: the classes that hold one report it themselves when they need it.
  if (!j) return Record(Tape::Kind::Absent);
  if (j->is_null()) {
    ref = nullptr;
    // A pair of -1 stands for an explicit null, unlike Absent, which means that the field was not
    // given.
    return Record(Tape::Kind::ObjectRef, -1, -1);
  }
  if (!j->is_string()) {
    Expected(name, "a path to an object (\"Rig/Hips/Head\") or null", *j);
    return Record(Tape::Kind::Absent);
  }
  const auto& path = j->get_ref<const std::string&>();
  if (!context_.objects) {
    Fail(name, "object references ('" + path + "') are only allowed inside templates and scenes");
    return Record(Tape::Kind::Absent);
  }
  std::string error;
  int object = context_.objects->FindObject(path, error);
  if (object < 0) {
    Fail(name, error);
    return Record(Tape::Kind::Absent);
  }
  int component = -1;
  // Type keys are compared by address. For a reference to a SceneObject no component is looked up,
  // and -1 beside a valid object index means the object itself.
  if (&expected != &TypeKeyOf<SceneObject>()) {
    component = context_.objects->FindComponent(object, expected);
    // Compared with -1 exactly, not with "below zero", because -2 is the valid answer for the
    // transform.
    if (component == -1) {
      Fail(name, "reference '" + path + "' resolves to nothing: the object has no " + std::string(expected.Name()));
      return Record(Tape::Kind::Absent);
    }
  }
  // The object does not exist yet (the template is being compiled): the reference is set when an
  // instance replays the tape.
  ref = nullptr;
  Record(Tape::Kind::ObjectRef, object, component);
}

void JsonFieldReader::VisitAssetRef(std::string_view name, std::shared_ptr<Asset>& asset, const TypeKey& expected) {
  const json* j = Lookup(name);
  if (!j) return Record(Tape::Kind::Absent);
  if (j->is_null()) {
    asset = nullptr;
    return Record(Tape::Kind::AssetRef, -1);
  }
  if (!j->is_string()) {
    Expected(name, "a content path or null", *j);
    return Record(Tape::Kind::Absent);
  }
  if (!context_.assets) {
    Fail(name, "asset references cannot be resolved here");
    return Record(Tape::Kind::Absent);
  }
  // The resolver reports into the shared list, so its size beforehand shows whether this call
  // added anything. Without a list, a local one that starts at 0 serves the same test.
  std::size_t before = context_.errors ? context_.errors->size() : 0;
  ContentDiagnostics local;
  ContentDiagnostics& sink = context_.errors ? *context_.errors : local;
  auto loaded = context_.assets->ResolveAsset(j->get_ref<const std::string&>(), expected, context_.file,
                                              PointerOf(name), sink);
  // An asset that loaded but brought errors with it counts as failed. ok_ is set directly instead
  // of through Fail because the resolver has already written the message.
  if (!loaded || sink.size() != before) {
    ok_ = false;
    return Record(Tape::Kind::Absent);
  }
  asset = loaded;
  if (context_.tape) {
    // The tape holds its own shared pointer, so the asset lives at least as long as the tape.
    context_.tape->assets.push_back(std::move(loaded));
    Record(Tape::Kind::AssetRef, static_cast<int>(context_.tape->assets.size() - 1));
  }
}

// On false no frame was pushed, so EndStruct must not be called; the same holds for the other
// Begin and End pairs.
bool JsonFieldReader::BeginStruct(std::string_view name) {
  const json* j = Lookup(name);
  if (j && !j->is_object()) Expected(name, "an object", *j), j = nullptr;
  if (!j) {
    Record(Tape::Kind::Absent);
    return false;
  }
  Push(*j, FrameKind::Object, name);
  Record(Tape::Kind::Struct);
  return true;
}

void JsonFieldReader::EndStruct() {
  // Checked before the pop, while the frame still has its claimed names. The owner name is empty,
  // so the message just says "unknown field".
  ReportUnclaimed(frames_.back(), {});
  frames_.pop_back();
}

bool JsonFieldReader::BeginList(std::string_view name, std::size_t& size) {
  const json* j = Lookup(name);
  if (j && !j->is_array()) Expected(name, "an array", *j), j = nullptr;
  if (!j) {
    Record(Tape::Kind::Absent);
    return false;
  }
  // Tells the caller how many elements to visit, by the names "0" up to size - 1. When the list is
  // absent, size is left untouched.
  size = j->size();
  Push(*j, FrameKind::Array, name);
  Record(Tape::Kind::List, static_cast<int>(size));
  return true;
}

void JsonFieldReader::EndList() { frames_.pop_back(); }

// Gives the caller the enum positions of the keys present, in the JSON object's own order, which
// is sorted by key text and not by enum value.
bool JsonFieldReader::BeginEnumMap(std::string_view name, std::span<const std::string_view> keyNames,
                                   std::vector<int>& keys) {
  const json* j = Lookup(name);
  if (j && !j->is_object()) Expected(name, "an object keyed by " + JoinNames(keyNames), *j), j = nullptr;
  if (!j) {
    Record(Tape::Kind::Absent);
    return false;
  }
  keys.clear();
  // Pushed before the keys are checked, so that an unknown key is reported at its own pointer
  // inside the map.
  Push(*j, FrameKind::Map, name);
  for (const auto& [key, _] : j->items()) {
    auto it = std::find(keyNames.begin(), keyNames.end(), std::string_view(key));
    if (it == keyNames.end()) {
      Fail(key, "unknown key '" + key + "' (expected one of " + JoinNames(keyNames) + ")");
      // An unknown key fails the reader but is left out of keys; the map still opens, so the
      // values of the known keys get checked as well.
      continue;
    }
    keys.push_back(static_cast<int>(it - keyNames.begin()));
  }
  if (context_.tape) {
    context_.tape->keyLists.push_back(keys);
    Record(Tape::Kind::KeyList, static_cast<int>(context_.tape->keyLists.size() - 1));
  }
  return true;
}

void JsonFieldReader::EndEnumMap() { frames_.pop_back(); }

// Like BeginEnumMap but with free-form keys, so none can be unknown and all are returned.
bool JsonFieldReader::BeginNameMap(std::string_view name, std::vector<std::string>& keys) {
  const json* j = Lookup(name);
  if (j && !j->is_object()) Expected(name, "an object", *j), j = nullptr;
  if (!j) {
    Record(Tape::Kind::Absent);
    return false;
  }
  keys.clear();
  for (const auto& [key, _] : j->items()) keys.push_back(key);
  Push(*j, FrameKind::Map, name);
  if (context_.tape) {
    context_.tape->nameLists.push_back(keys);
    Record(Tape::Kind::NameList, static_cast<int>(context_.tape->nameLists.size() - 1));
  }
  return true;
}

void JsonFieldReader::EndNameMap() { frames_.pop_back(); }

}  // namespace engine
