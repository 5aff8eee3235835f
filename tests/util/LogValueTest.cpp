// The cut of a long value in a log line: at most 4,096 bytes of it, never
// inside a UTF-8 character, then its whole size.
#include <gtest/gtest.h>

#include <string>

#include "support/CaseName.h"
#include "util/LogValue.h"

namespace {

// The expected text covers the value only; the test itself puts the prefix in front.
struct CutCase {
  const char* title;
  std::string value;
  std::string expected;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.title; }

// Fillers that set where the next character starts. After k4095 a 2-byte character takes bytes
// 4096 and 4097 and so straddles the bound.
const std::string k4093(4093, 'a');
const std::string k4094(4094, 'a');
const std::string k4095(4095, 'a');
const std::string k4096(4096, 'a');

class LoggedValueTest : public ::testing::TestWithParam<CutCase> {};

// The text before the value does not count towards the 4,096 bytes, and both functions must cut
// alike.
TEST_P(LoggedValueTest, KeepsAtMost4096BytesOnACharacterBoundary) {
  const CutCase& c = GetParam();
  EXPECT_EQ(LoggedValue("sl[i] Caption=", c.value), "sl[i] Caption=" + c.expected);
  std::string line = "x";
  AppendLoggedValue(line, c.value);
  EXPECT_EQ(line, "x" + c.expected);
}

// The size in brackets is that of the uncut value. A 4-byte character after 4,093 bytes would end
// at 4,097, so it is dropped whole and 4,093 bytes remain. A run of \x80 has no first byte to go
// back to, so the cut stays at 4,096.
INSTANTIATE_TEST_SUITE_P(
    Values, LoggedValueTest,
    ::testing::Values(
        CutCase{"empty", "", ""},
        CutCase{"exactly the bound", k4096, k4096},
        CutCase{"one byte more", k4096 + "b", k4096 + "... (4097 bytes)"},
        CutCase{"far more", k4096 + std::string(195'904, 'b'), k4096 + "... (200000 bytes)"},
        CutCase{"multibyte characters up to the bound", k4094 + "\xc3\xa9", k4094 + "\xc3\xa9"},
        CutCase{"a character ending at the bound", k4094 + "\xc3\xa9" + "b", k4094 + "\xc3\xa9... (4097 bytes)"},
        CutCase{"a 2-byte character across the bound", k4095 + "\xc3\xa9", k4095 + "... (4097 bytes)"},
        CutCase{"a 3-byte character across the bound", k4094 + "\xe2\x82\xac", k4094 + "... (4097 bytes)"},
        CutCase{"a 3-byte character with one byte past", k4093 + "\xe2\x82\xac" + "b",
                k4093 + "\xe2\x82\xac... (4097 bytes)"},
        CutCase{"a 4-byte character across the bound", k4093 + "\xf0\x9f\x98\x80", k4093 + "... (4097 bytes)"},
        CutCase{"a 4-byte character with one byte before the bound", k4095 + "\xf0\x9f\x98\x80",
                k4095 + "... (4099 bytes)"},
        CutCase{"continuation bytes that begin no character", std::string(4100, '\x80'),
                std::string(4096, '\x80') + "... (4100 bytes)"}),
    NameFromTitle<>{});

}  // namespace
