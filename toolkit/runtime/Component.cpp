#include "toolkit/runtime/Component.h"

#include <vector>

#include "toolkit/runtime/Exceptions.h"

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  destroying_ = true;
  // Observers first, so that a list holding this component forgets it before
  // anything else can reach it.
  std::vector<TComponent*> observers(observers_.begin(), observers_.end());
  observers_.clear();
  for (TComponent* observer : observers) {
    observer->observers_.erase(this);
    observer->Notification(this, TOperation::opRemove);
  }
  DestroyComponents();
  if (owner_) {
    owner_->Notification(this, TOperation::opRemove);
    owner_->RemoveComponent(this);
  }
}

void TComponent::InsertComponent(TComponent* component) {
  component->owner_ = this;
  components_.push_back(component);
  component->ownerPos_ = std::prev(components_.end());
  if (!component->name_.empty()) nameIndex_[UpperAscii(component->name_)] = component;
}

void TComponent::RemoveComponent(TComponent* component) {
  if (component->owner_ != this) return;
  if (!component->name_.empty()) {
    auto it = nameIndex_.find(UpperAscii(component->name_));
    if (it != nameIndex_.end() && it->second == component) nameIndex_.erase(it);
  }
  components_.erase(component->ownerPos_);
  component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* last = components_.back();
    RemoveComponent(last);
    delete last;
  }
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  auto it = nameIndex_.find(UpperAscii(name));
  return it == nameIndex_.end() ? nullptr : it->second;
}

void TComponent::FreeNotification(TComponent* observer) {
  if (!observer || observer == this) return;
  observers_.insert(observer);
  observer->observers_.insert(this);  // so that the observer's own end is heard too
}

void TComponent::RemoveFreeNotification(TComponent* observer) {
  observers_.erase(observer);
  if (observer) observer->observers_.erase(this);
}

bool TComponent::IsValidIdent(std::string_view name) {
  if (name.empty()) return false;
  auto letter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name[0])) return false;
  for (unsigned char c : name.substr(1))
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

void TComponent::SetName(const std::string& newName) {
  if (newName == name_) return;
  const bool textFollows = TextTakesName() && NamedText() == name_;
  if (!newName.empty() && !IsValidIdent(newName))
    throw EInvalidComponentName("\"" + newName + "\" is not a valid component name");
  if (owner_ && !newName.empty() && !SameTextAscii(newName, name_) && owner_->FindComponent(newName))
    throw EDuplicateComponentName("Duplicate name: A component named \"" + newName + "\" already exists");
  const std::string oldName = name_;
  name_ = newName;
  if (owner_) owner_->IndexName(this, oldName);
  if (textFollows) SetNamedText(newName);
}

void TComponent::IndexName(TComponent* component, const std::string& oldName) {
  if (!oldName.empty()) {
    auto it = nameIndex_.find(UpperAscii(oldName));
    if (it != nameIndex_.end() && it->second == component) nameIndex_.erase(it);
  }
  if (!component->name_.empty()) nameIndex_[UpperAscii(component->name_)] = component;
}
