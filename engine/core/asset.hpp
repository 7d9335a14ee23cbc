#pragma once
// Base of authored data loaded from content files: configuration assets, materials, templates.
// The asset database owns assets and hands out shared handles (std::shared_ptr: an asset is shared by
// the cache and by every holder, and must outlive whichever lets go first).

#include <memory>
#include <string>

#include "engine/core/object.hpp"

namespace engine {

class FieldVisitor;

class Asset : public Object {
  ENGINE_OBJECT(Asset, Object)

 public:
  // Content path it was loaded from ("configs/core.asset.json"); empty for assets made in code.
  const std::string& contentPath() const { return contentPath_; }
  void SetContentPath(std::string path) { contentPath_ = std::move(path); }

  // The serialised fields (see fields.hpp); derived classes call their base first.
  virtual void VisitFields(FieldVisitor& /*v*/) {}
  // After the fields are loaded: derived values, validation (log, never throw).
  virtual void OnLoaded() {}

 private:
  std::string contentPath_;
};

template <class T>
using AssetRef = std::shared_ptr<T>;

}  // namespace engine
