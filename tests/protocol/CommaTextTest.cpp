// Comma-text of the toolkit's string lists: a plain list and a widget's list
// (read through TStrings) encode alike, and neither is changed.
#include "protocol/CommaText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Items = std::vector<std::string>;

// A list that is no TStringList, read entry by entry as a widget's is.
class EntryList : public TStrings {
 public:
  explicit EntryList(Items items) : items_(std::move(items)) {}
  int Count() const override { return static_cast<int>(items_.size()); }
  std::string Get(int index) const override { return items_.at(static_cast<size_t>(index)); }
  void Assign(const TStrings& source) override { items_ = source.ToVector(); }

 private:
  Items items_;
};

TEST(GetCommaText, PlainAndWidgetListsEncodeAlikeAndStayUnchanged) {
  const std::vector<std::pair<Items, std::string>> cases = {
      {{}, ""}, {{""}, "\"\""}, {{"a b", "", "c"}, "\"a b\",,c"}, {{"x\"y", "z"}, "\"x\"\"y\",z"}};
  for (const auto& [items, text] : cases) {
    TStringList plain(items);
    EntryList entries(items);
    EXPECT_EQ(GetCommaText(plain), text);
    EXPECT_EQ(GetCommaText(static_cast<const TStrings&>(plain)), text);
    EXPECT_EQ(GetCommaText(entries), text);
    EXPECT_EQ(plain.Items(), items);
    EXPECT_EQ(entries.ToVector(), items);
  }
}

TEST(SetCommaText, ReplacesTheContentOfAStringList) {
  TStringList list(Items{"old1", "old2", "old3"});
  SetCommaText(list, "new,\"a b\"");
  EXPECT_EQ(list.Items(), (Items{"new", "a b"}));
  SetCommaText(list, "");
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
