/*
 * Pins down how field text becomes a number and how numbers become text again. num reads a text or
 * answers NaN, scale multiplies the reading by 1000 and rounds, mm goes back from units to
 * millimetres, and decimal writes a double as text. Fixed tables walked by a loop cover the chosen
 * forms, and random decimals are compared with strtod. The tests share only constants and types,
 * so they run in any order.
 */
#include "decimal.hpp"
#include "engine.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace qz {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

struct Reads {
  const char* text;
  double value; // NaN where the text is refused
};

TEST(Num, ReadsEveryAcceptedForm) {
  // Rows here need a value that equals itself, because the loop compares with EXPECT_EQ and NaN
  // equals nothing. Refused texts therefore have a table and a test of their own.
  const Reads cases[] = {
      {"12", 12},
      {" 12 ", 12},
      {"\t\n12\r\v\f", 12},
      {"\xC2\xA0"
       "12\xEF\xBB\xBF",
       12}, // no-break space, byte-order mark
      {"\xE2\x80\x83"
       "12\xE3\x80\x80",
       12}, // em space, ideographic space
      {"\xE2\x80\xA8"
       "12\xE2\x80\xAF",
       12}, // line separator, narrow no-break space
      {"1,5", 1.5},
      {"1.5", 1.5},
      {",5", 0.5},
      {".5", 0.5},
      {"0,5", 0.5},
      {"5.", 5},
      {"5,", 5},
      {"1.000", 1},
      {"+7", 7},
      {"-2,5", -2.5},
      {"1e3", 1000},
      {"1E+3", 1000},
      {"2.5e-1", 0.25},
      {"1.e2", 100},
      {"007", 7},
      {"0x10", 16},
      {"0XfF", 255},
      {"0o17", 15},
      {"0O7", 7},
      {"0b101", 5},
      {"0B1", 1},
      {"0x20000000000001", 9007199254740992}, // 2^53 + 1 rounds to even
      {"Infinity", inf},
      {"+Infinity", inf},
      {"-Infinity", -inf},
      {"1e400", inf},
      {"", 0},
      {"   ", 0},
      {"\xC2\xA0", 0},
  };
  for (const Reads& c : cases)
    EXPECT_EQ(num(c.text), c.value) << '"' << c.text << '"';
}

TEST(Num, RefusesEveryOtherForm) {
  // Many of these sit one step from an accepted text: 0x10 is read but not with a sign, 1.e2 but
  // not .e3, and outer spaces are dropped but not the one inside 1 000. The zero-width space is
  // not trimmed as the em space is.
  const char* refused[] = {"1.000,5",
                           "1,000,5",
                           "1 000",
                           "12mm",
                           "abc",
                           ".",
                           ",",
                           "-0x10",
                           "+0x10",
                           "0x",
                           "0b2",
                           "0o8",
                           "0xg",
                           "1e",
                           "1e+",
                           "e3",
                           ".e3",
                           "--1",
                           "1..2",
                           "infinity",
                           "Inf",
                           "NaN",
                           "1,5,",
                           "1\xC2\xA0"
                           "000",
                           "\xE2\x80\x8B"
                           "1"};
  for (const char* text : refused)
    EXPECT_TRUE(std::isnan(num(text))) << '"' << text << '"';
}

// Short decimals are read by a division of their own: it must round exactly
// as strtod does, down to the sign of zero. Sixteen digits take strtod.
TEST(Num, DecimalsRoundAsStrtod) {
  // The fixed seed repeats the same texts on every run, so a failure can be reproduced.
  std::mt19937 rng(20261218);
  for (int round = 0; round < 200000; ++round) {
    std::string text = rng() % 3 == 0 ? "-" : "";
    int digits = 1 + static_cast<int>(rng() % 16);
    // The point may stand before, between or after the digits: with three digits, 0 gives .ddd and
    // 3 gives ddd. with a trailing point.
    int point = static_cast<int>(rng() % static_cast<unsigned>(digits + 1));
    // Runs one step past the last digit, since a point at position digits is written only there.
    for (int k = 0; k <= digits; ++k) {
      if (k == point)
        text += '.';
      if (k < digits)
        text += static_cast<char>('0' + rng() % 10);
    }
    // Compares bits, not values: -0.0 == 0.0 holds for doubles, so a lost sign on a text such as
    // -0.0 would otherwise pass.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(num(text)),
              std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr)))
        << text;
  }
}

TEST(Round, HalvesGoTowardPositiveInfinity) {
  // The last two rows defeat floor(v + 0.5): 0.49999999999999994 + 0.5 rounds up to 1, and above
  // 2^52 the added half is itself rounded, turning 4503599627370497 into 4503599627370498.
  const std::pair<double, double> cases[] = {{2.5, 3},
                                             {0.5, 1},
                                             {-2.5, -2},
                                             {-2.6, -3},
                                             {-0.5, 0},
                                             {1.49, 1},
                                             {7, 7},
                                             {0.49999999999999994, 0},
                                             {4503599627370497, 4503599627370497}};
  for (auto [v, r] : cases)
    EXPECT_EQ(round(v), r) << v;
  EXPECT_TRUE(std::isnan(round(std::nan(""))));
}

TEST(Scale, MultipliesInDoubleThenRounds) {
  // The product is rounded as a double, not as the decimal that was typed. Both 1,0005 and 4,0005
  // look like halves after the multiplication, yet the second product falls just below 4000.5 and
  // gives 4000.
  const std::pair<const char*, double> cases[] = {
      {"2580", 2580000}, {"1234,5678", 1234568}, {"1,0005", 1001}, {"4,0005", 4000},
      {"0,0004", 0},     {"1.000", 1000},        {"1e3", 1000000}, {"0x10", 16000},
      {"", 0},           {"-1,5", -1500}};
  for (auto [text, units] : cases)
    EXPECT_EQ(scale(text), units) << text;
  EXPECT_TRUE(std::isnan(scale("1.000,5")));
}

TEST(Safe, WholeNumbersUpTo2Pow53Minus1) {
  EXPECT_TRUE(safe(0));
  EXPECT_TRUE(safe(-5));
  EXPECT_TRUE(safe(9007199254740991.0));
  EXPECT_TRUE(safe(-9007199254740991.0));
  // From 2^53 on, neighbouring integers share a double (2^53 + 1 reads as 2^53), so a whole number
  // there no longer identifies one value.
  EXPECT_FALSE(safe(9007199254740992.0));
  EXPECT_FALSE(safe(2.5));
  EXPECT_FALSE(safe(inf));
  EXPECT_FALSE(safe(std::nan("")));
}

TEST(Mm, RoundsUnitsThenDivides) {
  EXPECT_EQ(mm(6506000), 6506);
  EXPECT_EQ(mm(1000500), 1000.5);
  // Shows the order of the steps: 1499.5 rounds to 1500 and then gives 1.5, while dividing first
  // would give 1.4995.
  EXPECT_EQ(mm(1499.5), 1.5);
}

TEST(Decimal, WritesAsTheBrowserDoes) {
  // The rows pair up around the switches to exponent form: 1e20 is written out and 1e21 is not,
  // 1e-6 is written out and 1e-7 is not. Negative zero loses its sign, and 0.1 + 0.2 keeps the 17
  // digits needed to read back the same double.
  const std::pair<double, const char*> cases[] = {{6506, "6506"},
                                                  {1000.5, "1000.5"},
                                                  {0, "0"},
                                                  {-0.0, "0"},
                                                  {-2.5, "-2.5"},
                                                  {0.1, "0.1"},
                                                  {0.001, "0.001"},
                                                  {1e-6, "0.000001"},
                                                  {1e-7, "1e-7"},
                                                  {1.5e-7, "1.5e-7"},
                                                  {1e21, "1e+21"},
                                                  {1.2e21, "1.2e+21"},
                                                  {1e20, "100000000000000000000"},
                                                  {123456789.125, "123456789.125"},
                                                  {0.1 + 0.2, "0.30000000000000004"},
                                                  {9007199254740991, "9007199254740991"},
                                                  {5e-324, "5e-324"},
                                                  {inf, "Infinity"},
                                                  {-inf, "-Infinity"}};
  for (auto [v, text] : cases)
    EXPECT_EQ(decimal(v), text);
  EXPECT_EQ(decimal(std::nan("")), "NaN");
}

} // namespace
} // namespace qz
