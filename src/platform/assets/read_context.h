#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/json.h"
#include "platform/assets/load_report.h"

namespace Engine {

class Object;
class SceneObject;
class Template;
class CopyMap;

// How big a loaded template is, so a copy can be refused before it is made.
struct TemplateShape {
  std::size_t objects = 1;  // with every copy it holds
  std::size_t depth = 1;    // objects from its root down to its deepest, the root counted
  // The template copies that make up most of it, biggest first, each inside the one before.
  std::vector<std::string> chain;
};

// Finds what an authored reference names: "@Name" a data asset, "#id" an object of the same file,
// "prefab:Name" a template.
class ReferenceResolver {
public:
  virtual ~ReferenceResolver() = default;
  virtual Object* FindAsset(std::string_view name) const = 0;
  virtual SceneObject* FindObject(std::string_view id) const = 0;
  virtual Template* FindTemplate(std::string_view name) const = 0;
  // The asset root that files named by path (textures) are read from; empty when there is none.
  virtual std::filesystem::path AssetRoot() const { return {}; }
  // The size of a template found here; null when not known, for the reader to count itself.
  virtual const TemplateShape* ShapeOf(const Template&) const { return nullptr; }
  // Why FindTemplate found nothing, for a copy's message; empty when that was reported already
  // (the template was refused for a problem of its own file, which has its line).
  virtual std::string MissingTemplateProblem(std::string_view name) const;
};

// Where a reader is in a file, and where its problems go.
class ReadContext {
public:
  ReadContext(LoadReport& report, std::string file, const ReferenceResolver* resolver)
      : _report(report), _file(std::move(file)), _resolver(resolver) {}

  // Records a problem at the current position.
  void Error(std::string message) { _report.Add(_file, _pointer, std::move(message)); }
  const std::string& Pointer() const { return _pointer; }
  const std::string& File() const { return _file; }
  const ReferenceResolver* Resolver() const { return _resolver; }
  std::size_t ErrorCount() const { return _report.Count(); }

  // Moves one step deeper for the life of the returned guard: a field name or an array index.
  class Step {
  public:
    Step(ReadContext& context, std::string_view token);
    Step(ReadContext& context, std::size_t index);
    ~Step() { _context._pointer.resize(_length); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

  private:
    ReadContext& _context;
    std::size_t _length;
  };

private:
  LoadReport& _report;
  std::string _file;
  std::string _pointer;
  const ReferenceResolver* _resolver;
};

// For a template name that finds nothing; the file may be there and have been refused.
std::string NoTemplateMessage(std::string_view name);

// Describes a JSON value for messages: "the string \"3\"" (quoted short), "the number 3", "an object".
std::string DescribeJson(const Json& value);

}  // namespace Engine
