#pragma once
// Names for the cases of a parameterised suite, made from each case's
// `title`: a test's name may hold only ASCII letters, digits and '_', so
// every other character is left out ("stray CR, LF" -> "strayCRLF") or, with
// the underscored form, replaced by '_' ("stray CR, LF" -> "stray_CR__LF").
#include <cctype>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

enum class OtherCharacters { kLeftOut, kUnderscored };

template <OtherCharacters others = OtherCharacters::kLeftOut>
struct NameFromTitle {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name;
    for (const char c : std::string_view(info.param.title)) {
      if (std::isalnum(static_cast<unsigned char>(c)))
        name += c;
      else if (others == OtherCharacters::kUnderscored)
        name += '_';
    }
    return name;
  }
};
