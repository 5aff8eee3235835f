#include "app/ClickNotification.h"

#include "toolkit/TypInfo.h"

std::string ClickNotification(TControl& sender) {
  std::string text = "click " + sender.Name();
  const TClassInfo& cls = sender.ClassType();
  if (cls.InheritsFrom("TComboBox")) {
    text += " " + GetStrProp(sender, FindPropInfo(sender, "Text"));
  } else if (cls.InheritsFrom("TListBox")) {
    text += " " + std::to_string(GetOrdProp(sender, FindPropInfo(sender, "ItemIndex")));
  } else if (cls.InheritsFrom("TMemo")) {
    text += " ";  // the selected text is added once the memo exposes it
  }
  return text;
}
