#include "widgets/Registry.h"

#include <string>

namespace {
const TClassInfo& ComponentListClass() {
  static const TClassInfo info{"TComponentList", nullptr, false, {}, {}};
  return info;
}
}  // namespace

TComponentList::TComponentList(TComponent* namesOwner) : TComponent(nullptr), namesOwner_(namesOwner) {}

TComponentList::~TComponentList() { Clear(); }

const TClassInfo& TComponentList::ClassType() const { return ComponentListClass(); }

void TComponentList::Add(TControl* widget) {
  if (!widget || Contains(widget)) return;
  items_.push_back(widget);
  positions_[widget] = std::prev(items_.end());
  widget->FreeNotification(this);
}

bool TComponentList::Remove(TControl* widget) {
  auto it = positions_.find(widget);
  if (it == positions_.end()) return false;
  items_.erase(it->second);
  positions_.erase(it);
  widget->RemoveFreeNotification(this);
  delete widget;  // the entry has left the list first
  return true;
}

void TComponentList::Clear() {
  while (!items_.empty()) Remove(items_.back());
}

void TComponentList::Notification(TComponent* component, TOperation operation) {
  if (operation != TOperation::opRemove) return;
  auto it = positions_.find(component);
  if (it == positions_.end()) return;
  items_.erase(it->second);
  positions_.erase(it);
}

std::string TComponentList::AddAndName(TControl* widget, std::string_view classToken) {
  Add(widget);
  const std::string base(classToken.empty() ? classToken : classToken.substr(1));
  TComponent* names = widget->Owner();
  // The count names the widget; a number already borne (after a destroy)
  // would be refused as a duplicate, so the next free one is taken instead.
  unsigned long number = static_cast<unsigned long>(Count());
  std::string name = base + std::to_string(number);
  while (names && names->FindComponent(name) != nullptr) name = base + std::to_string(++number);
  widget->SetName(name);
  return Last()->Name();
}

TControl* TComponentList::FindWinControl(std::string_view name) const {
  if (name.empty()) {  // the first widget still unnamed
    for (TControl* widget : items_)
      if (widget->Name().empty()) return widget;
    return nullptr;
  }
  if (!namesOwner_) {
    for (TControl* widget : items_)
      if (widget->Name() == name) return widget;
    return nullptr;
  }
  // Non-empty names are unique ignoring case among the owner's components, so
  // the owner's index gives the only candidate; the match itself is exact.
  TComponent* found = namesOwner_->FindComponent(name);
  if (!found || found->Name() != name) return nullptr;
  auto* widget = dynamic_cast<TControl*>(found);
  return (widget && Contains(widget)) ? widget : nullptr;
}
