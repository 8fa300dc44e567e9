#include "casing.hpp"
#include "text.hpp"
#include "text_icu.hpp"

#include <gtest/gtest.h>

namespace qz {
namespace {

TEST(Text, UpperFollowsTheDefaultCaseMapping) {
  const std::pair<const char*, const char*> cases[] = {{"t64 f 01", "T64 F 01"},
                                                       {"ß", "SS"},
                                                       {"ı", "I"},
                                                       {"i", "I"},
                                                       {"ǆ", "Ǆ"},
                                                       {"ŉ", "ʼN"},
                                                       {"ﬃ", "FFI"},
                                                       {"çğöşü", "ÇĞÖŞÜ"},
                                                       {"ΐ", "\xCE\x99\xCC\x88\xCC\x81"},
                                                       {"", ""},
                                                       {"İ", "İ"},
                                                       {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"}};
  for (auto [text, upper] : cases)
    EXPECT_EQ(text::upper(text), upper) << text;
}

TEST(Text, UpperTrimmedHasTheSameResultOnBothPaths) {
  EXPECT_EQ(upperTrimmed("\xC2\xA0 abc-xyz 09 \t"), "ABC-XYZ 09");
  EXPECT_EQ(upperTrimmed(" straße "), "STRASSE");
  EXPECT_EQ(upperTrimmed("\xEF\xBB\xBF"), "");
}

TEST(Text, CollatesLikeTheBrowser) {
  for (const char* locale : {"tr", "en-US", "de"}) {
    ASSERT_TRUE(text::useLocale(locale));
    SCOPED_TRACE(locale);
    EXPECT_LT(text::collate("D10", "D9"), 0);
    EXPECT_LT(text::collate("x", "X"), 0);
    EXPECT_LT(text::collate("kasa", "Kasa"), 0);
    EXPECT_LT(text::collate("Kasa", "kasb"), 0);
    EXPECT_EQ(text::collate("D01", "D01"), 0);
    EXPECT_GT(text::collate("b", "A"), 0);
    EXPECT_EQ(text::collate("\xC3\xA9", "e\xCC\x81"), 0); // composed and decomposed é
  }
  ASSERT_TRUE(text::useLocale("tr"));
  EXPECT_LT(text::collate("ı", "i"), 0); // dotless i has its own place in Turkish
  ASSERT_TRUE(text::useLocale("en-US"));
}

TEST(Text, AnEmptyLocaleNameIsRefused) {
  EXPECT_FALSE(text::useLocale(""));
  EXPECT_TRUE(text::useLocale("en"));
}

} // namespace
} // namespace qz
