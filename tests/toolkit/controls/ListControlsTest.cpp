// TListBox and TComboBox: items, selection and sorting are the Qt widgets',
// and the click event follows the user's selection.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <string>
#include <vector>

#include "ControlsTestFixture.h"
#include "toolkit/runtime/Exceptions.h"

namespace {

TEST_F(ControlsTest, ListBoxItemsAreTheListWidgetsItems) {
  TControl* box = Place("TListBox", "ListBox1");
  auto* qt = QtOf<QListWidget>(box);
  // Kept for the whole test: the checks after the assignment and after the direct addItem() go
  // through this same pointer.
  TStrings* items = List(*box, "Items");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->Count(), 0);

  TStringList source({"red", "green", "blue"});
  // The source is a local object that the test goes on using. Assigning copies its strings into
  // the box's own list, which is why the later change of "red" to "changed" does not show in the
  // widget.
  SetObjectProp(*box, FindPropInfo(*box, "Items"), &source);
  source.Put(0, "changed");  // the list box took a copy
  ASSERT_EQ(qt->count(), 3);
  EXPECT_EQ(qt->item(0)->text(), "red");
  EXPECT_EQ(qt->item(2)->text(), "blue");
  EXPECT_EQ(List(*box, "Items"), items) << "the same object for the widget's life";
  EXPECT_EQ(items->ToVector(), (std::vector<std::string>{"red", "green", "blue"}));
  // With three items the valid indexes are 0 to 2, so 3 is the first one refused.
  EXPECT_THROW(items->Get(3), Exception);

  // Bypasses Items and goes straight to the Qt widget. The count of 4 afterwards shows that Items
  // reads the widget's entries and doesn't rely on what was last assigned to it.
  qt->addItem("added by the user");
  EXPECT_EQ(items->Count(), 4);
  EXPECT_EQ(items->Get(3), "added by the user");
}

TEST_F(ControlsTest, ListBoxItemIndexIsTheSelectedRow) {
  TControl* box = Place("TListBox", "ListBox1");
  auto* qt = QtOf<QListWidget>(box);
  EXPECT_EQ(Ord(*box, "ItemIndex"), -1);
  SetList(*box, "Items", {"a", "b", "c"});
  EXPECT_EQ(Ord(*box, "ItemIndex"), -1) << "new items select nothing";
  SetOrd(*box, "ItemIndex", 1);
  // Qt keeps the current row and the selection apart, so both are checked: setting ItemIndex has
  // to move the one and make the other.
  EXPECT_EQ(qt->currentRow(), 1);
  EXPECT_TRUE(qt->item(1)->isSelected());
  EXPECT_EQ(Ord(*box, "ItemIndex"), 1);
  qt->setCurrentRow(2);
  EXPECT_EQ(Ord(*box, "ItemIndex"), 2);
  // -1 is a valid value meaning no selection, unlike other negative numbers, as the loop below
  // shows.
  SetOrd(*box, "ItemIndex", -1);
  EXPECT_TRUE(qt->selectedItems().isEmpty());
  EXPECT_EQ(Ord(*box, "ItemIndex"), -1);
  // The values just outside the accepted range of -1 to 2 for three items.
  for (int64_t bad : {3, -2}) {
    try {
      SetOrd(*box, "ItemIndex", bad);
      // Reached only when nothing was thrown. It records a failure without ending the test, so the
      // other value is still tried.
      ADD_FAILURE() << bad << " accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "List index (" + std::to_string(bad) + ") out of bounds");
    }
  }
  SetList(*box, "Items", {"x"});
  EXPECT_EQ(Ord(*box, "ItemIndex"), -1) << "new items clear the selection";
}

// Two properties choose between three Qt modes. MultiSelect off gives single selection whatever
// ExtendedSelect says; with it on, ExtendedSelect picks extended or plain multiple selection.
// ExtendedSelect must start out on, since switching on MultiSelect alone gives the extended mode.
TEST_F(ControlsTest, ListBoxSelectionModes) {
  TControl* box = Place("TListBox", "ListBox1");
  auto* qt = QtOf<QListWidget>(box);
  EXPECT_EQ(qt->selectionMode(), QAbstractItemView::SingleSelection);
  SetOrd(*box, "MultiSelect", 1);
  EXPECT_EQ(qt->selectionMode(), QAbstractItemView::ExtendedSelection);
  SetOrd(*box, "ExtendedSelect", 0);
  EXPECT_EQ(qt->selectionMode(), QAbstractItemView::MultiSelection);
  EXPECT_EQ(Ord(*box, "MultiSelect"), 1);
  SetOrd(*box, "MultiSelect", 0);
  EXPECT_EQ(qt->selectionMode(), QAbstractItemView::SingleSelection);
  // ExtendedSelect keeps its value while single selection makes it irrelevant, so switching
  // MultiSelect on again would not lose it.
  EXPECT_EQ(Ord(*box, "ExtendedSelect"), 0);
}

TEST_F(ControlsTest, SortedListsOrderTheirItemsIgnoringCase) {
  for (const std::string cls : {"TListBox", "TComboBox"}) {
    TControl* control = Place(cls, "Sorted" + cls);
    SetList(*control, "Items", {"b", "a", "C", "A"});
    EXPECT_EQ(List(*control, "Items")->ToVector(), (std::vector<std::string>{"b", "a", "C", "A"})) << cls;
    SetOrd(*control, "Sorted", 1);
    // "C" after "b" shows that case is ignored, as byte order would put it before "a". The tie
    // between "a" and "A" comes out with "A" first although "a" was entered earlier, so a stable
    // sort on folded text alone would not pass.
    EXPECT_EQ(List(*control, "Items")->ToVector(), (std::vector<std::string>{"A", "a", "b", "C"})) << cls;
    // Sorted stays in force: a later assignment is put in order without setting the property
    // again.
    SetList(*control, "Items", {"z", "y"});
    EXPECT_EQ(List(*control, "Items")->ToVector(), (std::vector<std::string>{"y", "z"})) << cls;
  }
}

TEST_F(ControlsTest, ComboBoxTextItemsAndItemIndex) {
  TControl* combo = Place("TComboBox", "ComboBox1");
  auto* qt = QtOf<QComboBox>(combo);
  EXPECT_TRUE(qt->isEditable());
  EXPECT_EQ(qt->completer(), nullptr);
  EXPECT_EQ(Str(*combo, "Text"), "ComboBox1");
  SetList(*combo, "Items", {"one", "two"});
  EXPECT_EQ(Str(*combo, "Text"), "ComboBox1") << "new items leave the text";
  EXPECT_EQ(Ord(*combo, "ItemIndex"), -1);
  SetOrd(*combo, "ItemIndex", 1);
  EXPECT_EQ(Str(*combo, "Text"), "two");
  EXPECT_EQ(qt->currentText(), "two");
  // "tw" is only the beginning of "two". The index drops to -1, so a partial match doesn't count
  // as the item.
  qt->lineEdit()->setText("tw");  // the user edits the text
  EXPECT_EQ(Ord(*combo, "ItemIndex"), -1);
  SetStr(*combo, "Text", "one");
  EXPECT_EQ(Ord(*combo, "ItemIndex"), 0) << "a text that is an item selects it";
  // Deselecting also empties the edit text, whereas assigning new items above left it alone.
  SetOrd(*combo, "ItemIndex", -1);
  EXPECT_EQ(Str(*combo, "Text"), "");
  EXPECT_THROW(SetOrd(*combo, "ItemIndex", 2), Exception);
  SetOrd(*combo, "DropDownCount", 3);
  EXPECT_EQ(qt->maxVisibleItems(), 3);
  SetOrd(*combo, "MaxLength", 4);
  EXPECT_EQ(qt->lineEdit()->maxLength(), 4);
  EXPECT_EQ(Str(*combo, "AutoCompleteText"), "cbactEndOfLineComplete,cbactSearchAscending");
  // AutoComplete and AutoCompleteText share one state: switching on the first adds cbactEnabled to
  // the second and gives the combo box a completer, which it lacked until now.
  SetOrd(*combo, "AutoComplete", 1);
  EXPECT_NE(qt->completer(), nullptr);
  EXPECT_EQ(Str(*combo, "AutoCompleteText"), "cbactEnabled,cbactEndOfLineComplete,cbactSearchAscending");
}

TEST_F(ControlsTest, ListBoxClicksForTheUsersSelection) {
  TControl* box = Place("TListBox", "ListBox1");
  auto* qt = QtOf<QListWidget>(box);
  SetList(*box, "Items", {"a", "b", "c"});
  SetOrd(*box, "ItemIndex", 0);
  SetOrd(*box, "Sorted", 1);
  EXPECT_TRUE(clicks_.empty()) << "changes by code raise none";

  // Item views receive mouse events on their viewport, and visualItemRect() uses the viewport's
  // coordinates, so the click must go there and not to the list widget itself.
  MouseClick(qt->viewport(), qt->visualItemRect(qt->item(1)).center());
  EXPECT_EQ(Ord(*box, "ItemIndex"), 1);
  // This click both changes the selection and is a click on an item; the two together must raise a
  // single event.
  EXPECT_EQ(clicks_, Clicks{"ListBox1"}) << "one event for a click that selects";
  MouseClick(qt->viewport(), qt->visualItemRect(qt->item(1)).center());
  EXPECT_EQ(clicks_.size(), 2u) << "a click that leaves the selection as it was";
  qt->setFocus();
  KeyPress(qt, Qt::Key_Down);
  EXPECT_EQ(Ord(*box, "ItemIndex"), 2);
  EXPECT_EQ(clicks_.size(), 3u) << "a selection made with the keyboard";

  // From here a changed selection is no reason for an event. The Up key still moves the selection
  // from row 2 to row 1, but the count stays at 3.
  SetOrd(*box, "ClickOnSelChange", 0);
  KeyPress(qt, Qt::Key_Up);
  EXPECT_EQ(Ord(*box, "ItemIndex"), 1);
  EXPECT_EQ(clicks_.size(), 3u) << "selection changes raise none without ClickOnSelChange";
  MouseClick(qt->viewport(), qt->visualItemRect(qt->item(0)).center());
  EXPECT_EQ(clicks_.size(), 4u) << "but a mouse click still does";
}

TEST_F(ControlsTest, ComboBoxClicksForAnItemChosenFromItsList) {
  TControl* combo = Place("TComboBox", "ComboBox1");
  auto* qt = QtOf<QComboBox>(combo);
  SetList(*combo, "Items", {"one", "two"});
  // Opening and closing the list comes first because activated() alone doesn't tell a choice from
  // the list from Return in the edit field. Only the activated() that follows the closing counts
  // as a click.
  qt->showPopup();
  qt->hidePopup();
  emit qt->activated(1);  // what Qt reports right after closing the list on a choice
  EXPECT_EQ(clicks_, Clicks{"ComboBox1"});
  // The same signal with the same index, but no list was closed since the last one, so the count
  // stays at 1.
  emit qt->activated(1);  // Return in the edit field
  EXPECT_EQ(clicks_.size(), 1u);
  qt->lineEdit()->setText("one");
  // The same rule with a real key press in place of a signal emitted by the test.
  KeyPress(qt->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(clicks_.size(), 1u);
  EXPECT_EQ(qt->count(), 2) << "Return adds no item";
}

}  // namespace
