#pragma once
// TComponent: a named object with an owner. The owner destroys the components
// it owns when it is destroyed itself and keeps an index of their names
// (ASCII letter case folded) so that the duplicate-name check and name lookups
// cost the same whatever the number of components. Observers registered with
// FreeNotification hear of the component's destruction.
//
// Who owns a widget that a client created: its owner, the main window, and
// ControlList both may destroy it, whichever comes first (a destroy, the
// window closing); the other hears of it (Notification) and lets go. Its
// parent control only shows it: a parent that goes makes its children
// parentless and destroys none. Its Qt widget belongs to the control, which
// deletes it; the Qt parent is for display only, and a control takes its
// children's widgets out of its own before that goes, so Qt deletes none.
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "toolkit/runtime/Object.h"
#include "toolkit/runtime/TypInfo.h"

enum class TOperation { opInsert, opRemove };

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  // The class entry whose property table describes this instance.
  virtual const TClassInfo& ClassType() const = 0;

  const std::string& Name() const { return name_; }
  // Applies the name rules: identical name does nothing; the new name must be
  // empty or an identifier ("\"%s\" is not a valid component name"); unless only
  // its letter case changes, no other component of the owner may bear it
  // ("Duplicate name: A component named \"%s\" already exists"). A class whose
  // text takes the name gets the new name as text when the text still equals
  // the old name. Raises EComponentError; a refusal changes nothing.
  void SetName(const std::string& newName);

  int64_t Tag() const { return tag_; }
  void SetTag(int64_t tag) { tag_ = tag; }

  TComponent* Owner() const { return owner_; }
  // The owned component whose name equals `name` ignoring ASCII letter case, or nullptr.
  TComponent* FindComponent(std::string_view name) const;
  // Destroys every owned component, last inserted first.
  void DestroyComponents();

  void FreeNotification(TComponent* observer);
  void RemoveFreeNotification(TComponent* observer);

  static bool IsValidIdent(std::string_view name);

  // Code changes the component's state while one lives: the change signals
  // its widget raises meanwhile are not the user's doing. Every write of a
  // published property holds one (TypInfo), so no setter has to.
  class TCodeChange {
   public:
    explicit TCodeChange(TComponent& component) : component_(component) { ++component_.codeChanges_; }
    ~TCodeChange() { --component_.codeChanges_; }
    TCodeChange(const TCodeChange&) = delete;
    TCodeChange& operator=(const TCodeChange&) = delete;

   private:
    TComponent& component_;
  };
  bool ChangingByCode() const { return codeChanges_ > 0; }

 protected:
  // Called on observers (and on the owner) when `component` is being destroyed.
  virtual void Notification(TComponent* component, TOperation operation) {}
  // Classes whose text follows the name (Caption, Text, a memo's single line) override these.
  virtual bool TextTakesName() const { return false; }
  virtual std::string NamedText() const { return {}; }
  virtual void SetNamedText(const std::string& text) {}

 private:
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  void IndexName(TComponent* component, const std::string& oldName);

  TComponent* owner_ = nullptr;
  std::string name_;
  int64_t tag_ = 0;
  std::list<TComponent*> components_;
  std::list<TComponent*>::iterator ownerPos_{};  // this component's place in its owner's list
  std::unordered_map<std::string, TComponent*> nameIndex_;  // folded name -> owned component
  std::unordered_set<TComponent*> observers_;
  bool destroying_ = false;
  int codeChanges_ = 0;
};
