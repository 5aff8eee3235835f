#pragma once
// ControlList: the owning list of the widgets that clients created, in order
// of creation. A listed widget destroyed by any other path leaves the list at
// that moment. Lookups go through the owner's name index, so finding,
// naming and renaming cost the same however many widgets exist.
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "toolkit/controls/Controls.h"
#include "toolkit/runtime/Component.h"

class TComponentList : public TComponent {
 public:
  // `namesOwner` is the component that owns the listed widgets (the main
  // window); its name index answers FindWinControl. Without one, lookups walk the list.
  explicit TComponentList(TComponent* namesOwner = nullptr);
  ~TComponentList() override;  // destroys every widget still listed, last first
  const TClassInfo& ClassType() const override;

  int Count() const { return static_cast<int>(items_.size()); }
  // Appends; the list owns the widget from now on.
  void Add(TControl* widget);
  bool Contains(const TControl* widget) const { return positions_.count(widget) != 0; }
  // Takes the widget out of the list and destroys it; false when it was not listed.
  bool Remove(TControl* widget);
  // Removes and destroys every widget, last-created first.
  void Clear();
  TControl* Last() const { return items_.empty() ? nullptr : items_.back(); }
  const std::list<TControl*>& Items() const { return items_; }

  // The naming step of create: appends the widget and names it from the class
  // token as the client spelled it (without its first character) and the
  // count after the append; when that name is already borne by a component of
  // the widget's owner, the next free number is taken. Returns the name.
  std::string AddAndName(TControl* widget, std::string_view classToken);

  // The listed widget whose name equals `name` byte for byte; nullptr when none.
  TControl* FindWinControl(std::string_view name) const;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TComponent* namesOwner_;
  std::list<TControl*> items_;
  std::unordered_map<const TComponent*, std::list<TControl*>::iterator> positions_;
};
