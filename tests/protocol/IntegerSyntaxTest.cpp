// The integer syntax as a client reads it (ParseInteger) against the
// server's conversion (StrToInt): every short text over the characters that
// matter is accepted by both or by neither, and gives the same low 32 bits.

#include "protocol/wire/Integer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/StrToInt.h"
#include "toolkit/runtime/Exceptions.h"

namespace {

std::optional<std::int32_t> ServerReads(const std::string& text) {
  try {
    return StrToInt(text);
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

void ExpectSameAsTheServer(const std::string& text) {
  const std::optional<TInteger> client = ParseInteger(text);
  const std::optional<std::int32_t> server = ServerReads(text);
  ASSERT_EQ(client.has_value(), server.has_value()) << "'" << text << "'";
  if (client) {
    EXPECT_EQ(client->Low32(), *server) << "'" << text << "'";
    EXPECT_EQ(static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned __int128>(client->AsWritten()))),
              *server)
        << "'" << text << "'";
  }
}

TEST(IntegerSyntax, EveryShortTextAsTheServerReadsIt) {
  const std::string alphabet(" \t+-$xX0%&19aFgZ\0", 17);
  std::string text;
  // All texts of up to four of these characters.
  for (std::size_t length = 0; length <= 4; ++length) {
    std::size_t combinations = 1;
    for (std::size_t i = 0; i < length; ++i) combinations *= alphabet.size();
    for (std::size_t n = 0; n < combinations; ++n) {
      text.clear();
      for (std::size_t k = 0, rest = n; k < length; ++k, rest /= alphabet.size()) text += alphabet[rest % alphabet.size()];
      ExpectSameAsTheServer(text);
      if (HasFailure()) return;
    }
  }
}

TEST(IntegerSyntax, LimitsAndLengthsAsTheServerReadsThem) {
  for (const std::string& text : std::vector<std::string>{"9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
        "$FFFFFFFFFFFFFFFF", "$10000000000000000", "-0xFFFFFFFFFFFFFFFF", "4294967295", "%" + std::string(64, '1'),
        "%" + std::string(65, '1'), "&1777777777777777777777", "&2000000000000000000000", std::string(255, '1'),
        std::string(254, ' ') + "1", std::string(255, ' ') + "1", std::string("12\0x", 4), std::string("\0" "1", 2)}) {
    ExpectSameAsTheServer(text);
  }
}

}  // namespace
