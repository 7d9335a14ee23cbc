#pragma once
// What went wrong in a content file, as a user needs it: the file (a content path), where in it (a JSON
// pointer, empty for the file as a whole) and what was expected.

#include <string>
#include <vector>

namespace engine {

struct ContentError {
  std::string file;
  std::string pointer;
  std::string message;

  // "prefabs/enemy.prefab.json: /components/0/speed: expected a number, got a string"
  std::string Line() const;
};

// Collects errors instead of stopping at the first, so that one run reports every fault it can.
class ContentDiagnostics {
 public:
  void Add(std::string file, std::string pointer, std::string message);
  const std::vector<ContentError>& errors() const { return errors_; }
  std::size_t size() const { return errors_.size(); }
  bool empty() const { return errors_.empty(); }
  std::vector<std::string> Lines() const;
  void Clear() { errors_.clear(); }

 private:
  std::vector<ContentError> errors_;
};

}  // namespace engine
