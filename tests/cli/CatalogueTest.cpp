// The catalogue read from its JSON: a small catalogue of every shape read
// whole, and texts that are no JSON or not of the catalogue's shape refused
// with what is wrong.
#include "cli/Catalogue.h"

#include <string>

#include <gtest/gtest.h>

namespace tobrel::cli {
namespace {

// A catalogue of one class with a property of each access; `format`,
// `min` and `extra` (put in the class) are the parts the cases change.
std::string Text(const std::string& format = "1", const std::string& min = "-2147483648",
                 const std::string& extra = "") {
  return R"({"format": )" + format + R"(, "classes": [
    {"name": "TForm1", "creatable": false, "addressedAs": "Form1", "widget": null, "properties": []},
    {"name": "TEdit", "creatable": true, "addressedAs": null, "widget": "edit field", )" + extra + R"("properties": [
      {"name": "Left", "access": "integer", "min": )" + min + R"(, "max": 2147483647},
      {"name": "Text", "access": "text"}, {"name": "Visible", "access": "boolean"},
      {"name": "Items", "access": "list"}, {"name": "Font", "access": "none"}, {"name": "OnClick", "access": "event"}]}]})";
}

TEST(Catalogue, ReadsEveryPartOfAClass) {
  const Catalogue catalogue(Text());
  ASSERT_EQ(catalogue.Classes().size(), 2u);
  EXPECT_EQ(catalogue.AddressedAs("Form1"), &catalogue.Classes()[0]);
  const ClassInfo* edit = catalogue.Find("tedit");
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->creatable);
  EXPECT_FALSE(edit->addressedAs);
  EXPECT_EQ(edit->widget, "edit field");
  const PropertyInfo* left = edit->Find("LEFT");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->access, Access::kInteger);
  EXPECT_EQ(left->min, -2147483648LL);
  EXPECT_EQ(left->max, 2147483647);
  const Access accesses[] = {Access::kInteger, Access::kText,    Access::kBoolean,
                             Access::kList,    Access::kNone,    Access::kEvent};
  ASSERT_EQ(edit->properties.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(edit->properties[i].access, accesses[i]) << edit->properties[i].name;
}

TEST(Catalogue, RefusesWhatIsNoCatalogue) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "catalogue: invalid JSON at byte 0: expected a value"},
      {Text() + " x", "catalogue: invalid JSON at byte "},
      {"[]", "catalogue: not an object"},
      {Text("2"), "catalogue: a format other than 1"},
      {Text("1.0"), "catalogue: 'format' is a number with a fraction, not an integer"},
      {Text("1", "-1.5"), "catalogue: 'min' is "},
      {Text("1", "\"0\""), "catalogue: 'min' is a string, not an integer"},
      {Text("1", "0", R"("creatable": true, )"), "catalogue: invalid JSON at byte "},  // a key twice
      {R"({"format": 1})", "catalogue: no member 'classes'"},
      {R"({"format": 1, "classes": [{"name": "TEdit", "creatable": 1}]})",
       "catalogue: 'creatable' is an integer, not a boolean"},
      {R"({"format": 1, "classes": [{"name": "T", "creatable": true, "addressedAs": null, "widget": null,
          "properties": [{"name": "P", "access": "colour"}]}]})",
       "catalogue: unknown access 'colour'"},
  };
  for (const auto& c : cases) {
    try {
      Catalogue catalogue(c.text);
      ADD_FAILURE() << "read: " << c.text;
    } catch (const CatalogueError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
    }
  }
}

}  // namespace
}  // namespace tobrel::cli
