#pragma once
// Test fakes for run-time type information: a class entry whose descriptors
// the test declares, and a component of that class whose property values are
// kept in a map. They stand in for the controls wherever a test needs
// known values or kinds the catalogue does not have.
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "toolkit/runtime/Component.h"
#include "toolkit/runtime/TypInfo.h"

class TStoredComponent : public TComponent {
 public:
  explicit TStoredComponent(const TClassInfo& cls, TComponent* owner = nullptr) : TComponent(owner), cls_(cls) {}
  const TClassInfo& ClassType() const override { return cls_; }

  std::map<std::string, TValue> Values;  // property name as declared -> value
  int Writes = 0;

 private:
  const TClassInfo& cls_;
};

class TStoredClass {
 public:
  explicit TStoredClass(std::string name, const TClassInfo* parent = nullptr) {
    Info.ClassName = std::move(name);
    Info.Parent = parent;
    Info.IsControl = true;
  }
  TStoredClass(const TStoredClass&) = delete;
  TStoredClass& operator=(const TStoredClass&) = delete;

  // A descriptor reading and writing TStoredComponent::Values[name]; with
  // `access` false it has neither read nor write access.
  TPropInfo& Add(const std::string& name, const std::string& typeName, TTypeKind kind, bool access = true) {
    TPropInfo& prop = descriptors_.emplace_back();
    prop.Name = name;
    prop.TypeName = typeName;
    prop.Kind = kind;
    prop.OrdType = OrdTypeOf(kind, typeName);
    if (kind == TTypeKind::tkClass) prop.ValueClass = typeName;
    if (access) {
      prop.Read = [name](TComponent& c) {
        auto& values = static_cast<TStoredComponent&>(c).Values;
        auto it = values.find(name);
        return it == values.end() ? TValue{} : it->second;
      };
      prop.Write = [name](TComponent& c, const TValue& v) {
        auto& stored = static_cast<TStoredComponent&>(c);
        stored.Values[name] = v;
        ++stored.Writes;
      };
    }
    Info.AddProp(&prop);
    return prop;
  }

  // The names, type names and kinds of an existing class's table, with stored access.
  void CopyTable(const TClassInfo& source) {
    for (const TPropInfo* prop : source.Props) Add(prop->Name, prop->TypeName, prop->Kind);
  }

  TClassInfo Info;

 private:
  std::deque<TPropInfo> descriptors_;
};
