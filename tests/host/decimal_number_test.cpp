// The command line's decimal numbers: the double nearest to the text, where rounding is hardest.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "host/command_line/decimal_number.h"

namespace {

using host::command_line::ParseDecimal;

// The native libc's strtod rounds correctly: the reference for every text of the right form.
void ExpectAsStrtod(const std::string& text) {
  const std::optional<double> parsed = ParseDecimal(text);
  ASSERT_TRUE(parsed) << text;
  const double expected = std::strtod(text.c_str(), nullptr);
  EXPECT_EQ(std::memcmp(&*parsed, &expected, sizeof expected), 0)
      << text << ": " << std::hexfloat << *parsed << ", nearest " << expected;
}

TEST(DecimalNumber, IsTheNearestDouble) {
  for (const char* text : {
           "0", "-0", "0.0", "000", "1", "-1", "70.086", "0.1", "0.3", "1e2", "1E2", "1e+2", "1e-2", "86400",
           "86400.000000000001", "123456789012345678901234567890", "0.000000000000000000000000000001",
           "9007199254740993",        // 2^53 + 1: a tie, to the even 2^53
           "9007199254740995",        // 2^53 + 3: a tie, up to the even
           "9007199254740993.000000000000000000001",  // just past the tie: up
           "9007199254740992.999999999999999999999",  // just short of it: down
           "1.7976931348623157e308",  // the largest double
           "1.7976931348623158e308",  // still it
           "1.7976931348623159e308",  // past half its last place: infinity
           "1e309", "1e400", "-1e400",
           "2.2250738585072014e-308",  // the smallest normal
           "2.2250738585072011e-308",  // below it
           "4.9406564584124654e-324",  // the smallest above zero
           "2.4703282292062328e-324",  // just above half of it: up to it
           "2.4703282292062327e-324",  // just below half: zero
           "1e-324", "1e-400", "-1e-400",
           "0.1000000000000000055511151231257827021181583404541015625",  // 0.1's double exactly
           "0.10000000000000000555111512312578270211815834045410156250001",
           "1.00000000000000011102230246251565404236316680908203125",  // halfway 1 and the next: even
           "1.00000000000000011102230246251565404236316680908203125001",
           "1e99999999999", "1e-99999999999", "5e-324", "2e-324", "3e-324",
       }) {
    ExpectAsStrtod(text);
  }
  // Past the 800 digits read in full, only whether the rest is zero counts.
  const std::string zeros(1000, '0');
  for (const std::string& text : {
           "9007199254740993." + zeros + "1",      // a hair above the tie: up
           "9007199254740993." + zeros,            // the tie itself: to even
           "9007199254740993" + zeros + "e-1000",  // the tie, its digits in the integer part
           "9007199254740993" + zeros + "1e-1001",
           "0." + zeros + "9007199254740993" + zeros + "1e1000",
       }) {
    ExpectAsStrtod(text);
  }
}

TEST(DecimalNumber, RandomDigitsAreTheNearestDouble) {
  // Seeded: the same texts every run, of every length and exponent the options meet and beyond.
  std::mt19937_64 random(1996);
  for (int i = 0; i < 3000; ++i) {
    const std::string digits = std::to_string(random() % 1'000'000'000'000'000'000ULL);
    const std::size_t point = random() % (digits.size() + 1);
    std::string text = digits.substr(0, point) + "." + digits.substr(point);
    if (random() % 2) text.append(1, 'e').append(std::to_string(static_cast<int>(random() % 700) - 350));
    ExpectAsStrtod(text);
  }
}

TEST(DecimalNumber, OnlyTheGeneralFormIsANumber) {
  for (const char* text : {"", "-", ".", "-.", "e5", ".e5", "1e", "1e+", "1e-", "+1", " 1", "1 ", "1x", "0x10", "inf",
                           "nan", "1..2", "1.2.3", "1e5.0", "--1", "1e--5"}) {
    EXPECT_EQ(ParseDecimal(text), std::nullopt) << '"' << text << '"';
  }
  for (const char* text : {"1.", ".5", "-.5", "1.e3"}) EXPECT_TRUE(ParseDecimal(text)) << text;
}

}  // namespace
