/*
 * Starts from the sender's name, then tests its dynamic type in turn, so descendants of the three
 * special types get their suffix too.
 */
#include "app/ClickNotification.h"

#include "protocol/wire/Replies.h"
#include "toolkit/controls/StdCtrls.h"

std::string ClickNotification(TControl& sender) {
  std::string text = wire::kClick + sender.Name();
  if (auto* combo = dynamic_cast<TComboBox*>(&sender))
    text += " " + combo->Text();
  else if (auto* list = dynamic_cast<TListBox*>(&sender))
    text += " " + std::to_string(list->ItemIndex());
  else if (auto* memo = dynamic_cast<TMemo*>(&sender))
    text += " " + memo->SelText();
  return text;
}
