// The caching item delegate gives every item the size the standard delegate
// gives it, so a list lays its items out in the same places, also after its
// entries, font or size change.
#include <gtest/gtest.h>

#include <QFont>
#include <QListWidget>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/controls/ItemSizeCache.h"

namespace {

// Where a list puts its items, and how far it scrolls.
struct Layout {
  // Rectangles stand in row order, so two lists compare row by row. visualItemRect() gives them in
  // viewport coordinates, which means a difference in scroll position counts as well.
  std::vector<QRect> items;
  int horizontalMax = 0;
  int verticalMax = 0;
  bool operator==(const Layout&) const = default;
};

// Googletest prints both layouts with this operator when EXPECT_EQ fails. An item at the origin,
// 90 wide and 17 high, reads "0,0 90x17; ", followed at the end by the two scroll maxima.
std::ostream& operator<<(std::ostream& os, const Layout& layout) {
  for (const QRect& r : layout.items) os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << "; ";
  return os << "scroll " << layout.horizontalMax << "/" << layout.verticalMax;
}

Layout LayoutOf(QListWidget& list) {
  // Qt puts off laying out a view until it needs to. Doing it here makes the rectangles and scroll
  // ranges read below belong to the entries and size the list has now.
  list.doItemsLayout();
  Layout layout;
  for (int i = 0; i < list.count(); ++i) layout.items.push_back(list.visualItemRect(list.item(i)));
  layout.horizontalMax = list.horizontalScrollBar()->maximum();
  layout.verticalMax = list.verticalScrollBar()->maximum();
  return layout;
}

struct Step {
  const char* title;
  // Runs once for the plain list and once for the caching one, so a change may touch nothing but
  // the list it is given, or the two would drift apart.
  std::function<void(QListWidget&)> change;
};

// The steps build on each other: entries, fonts, size and wrapping set by one step are still there
// in the next. Their order therefore matters, and a size remembered in one step has the chance to
// be wrong in a later one.
TEST(SizeCachingDelegate, ListsLayOutTheirItemsAsWithTheStandardDelegate) {
  QListWidget plain, cached;
  // A view doesn't take ownership of its delegate; the list is passed as parent so that it deletes
  // the delegate.
  cached.setItemDelegate(new TSizeCachingDelegate(&cached));
  const std::vector<Step> steps = {
      {"short entries", [](QListWidget& l) { l.addItems({"red", "green", "blue", "item0"}); }},
      {"entries set again with one new",
       [](QListWidget& l) {
         // Three texts come back unchanged, while the last row goes from "item0" to "item1".
         l.clear();
         l.addItems({"red", "green", "blue", "item1"});
       }},
      {"long, empty, tabbed, multi-line and right-to-left entries",
       [](QListWidget& l) {
         // These are added to the four entries already there, so eleven rows are compared from
         // here on.
         l.addItems({"a much longer entry than the list is wide", "", "tab\there", "two\nlines",
                     "\u05e9\u05dc\u05d5\u05dd", "\u00fcber \u20ac", QString(200, 'w')});
       }},
      {"bold larger font",
       [](QListWidget& l) {
         QFont font = l.font();
         font.setBold(true);
         font.setPointSize(15);
         l.setFont(font);
       }},
      {"smaller list", [](QListWidget& l) { l.resize(60, 40); }},
      {"wrapping", [](QListWidget& l) { l.setWordWrap(true); }},
      {"a selected entry", [](QListWidget& l) { l.setCurrentRow(1); }},
      {"right to left", [](QListWidget& l) { l.setLayoutDirection(Qt::RightToLeft); }},
      {"one entry with its own font",
       [](QListWidget& l) {
         // Starts from the list's font, by now bold, so row 0 becomes bold italic at 22 points
         // while the other rows keep the list's font.
         QFont font = l.font();
         font.setItalic(true);
         font.setPointSize(22);
         l.item(0)->setFont(font);
       }},
  };
  for (QListWidget* list : {&plain, &cached}) list->resize(90, 80);
  for (const Step& step : steps) {
    step.change(plain);
    step.change(cached);
    EXPECT_EQ(LayoutOf(cached), LayoutOf(plain)) << step.title;
    // The layouts could agree by chance, for instance where a size is hidden by scrolling, so each
    // row's hint is also compared directly. Both delegates get the same option, taken from the
    // plain list, which leaves the delegate and the model as the only possible sources of a
    // difference.
    QStyleOptionViewItem option;
    option.initFrom(&plain);
    QStyledItemDelegate standard;
    for (int i = 0; i < plain.count(); ++i)
      EXPECT_EQ(cached.itemDelegate()->sizeHint(option, cached.model()->index(i, 0)),
                standard.sizeHint(option, plain.model()->index(i, 0)))
          << step.title << ": " << plain.item(i)->text().toStdString();
  }
}

}  // namespace
