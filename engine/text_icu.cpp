// ICU behind the two text operations, as the browser does them.
#include "text_icu.hpp"
#include "text.hpp"

#include <memory>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ustring.h>

namespace qz::text {

namespace {

// Null when creation or the attribute fails. U_FAILURE is false for ICU's warnings, so a locale
// served by fallback collation data still gets a collator.
std::unique_ptr<icu::Collator> makeCollator(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(locale, status));
  if (U_FAILURE(status))
    return nullptr;
  // Canonically equivalent texts compare equal in the browser.
  c->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
  return U_FAILURE(status) ? nullptr : std::move(c);
}

// The process locale, where a browser would never see the POSIX one.
icu::Locale processLocale() {
  icu::Locale locale = icu::Locale::getDefault();
  std::string name = locale.getName();
  if (name == "en_US_POSIX" || name == "c" || name.empty())
    return icu::Locale("en", "US");
  return locale;
}

// Built on the first call and kept. It hands out a reference to the owning pointer itself, which
// is how useLocale can replace the collator for later comparisons.
std::unique_ptr<icu::Collator>& collator() {
  static std::unique_ptr<icu::Collator> c = makeCollator(processLocale());
  return c;
}

// Converts in two passes: the first has no buffer and only measures, the second fills a string of
// exactly that length. Ill-formed bytes become U+FFFD instead of failing the call.
std::u16string utf16(std::string_view utf8) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8WithSub(nullptr, 0, &length, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD,
                       nullptr, &status);
  std::u16string out(static_cast<std::size_t>(length), u'\0');
  // The measuring pass leaves a buffer overflow error behind, and ICU functions do nothing when
  // entered with a failed status, so it is cleared before the real pass.
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), length, nullptr, utf8.data(), static_cast<int32_t>(utf8.size()),
                       0xFFFD, nullptr, &status);
  return out;
}

// The way back, with the same two passes. An unpaired surrogate has no UTF-8 form and is written
// as U+FFFD, three bytes.
std::string utf8(const std::u16string& text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strToUTF8WithSub(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD,
                     nullptr, &status);
  std::string out(static_cast<std::size_t>(length), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()),
                     0xFFFD, nullptr, &status);
  return out;
}

} // namespace

std::string upper(std::string_view text) {
  std::u16string source = utf16(text);
  UErrorCode status = U_ZERO_ERROR;
  // Measured first because upper-casing can change the length: "straße" has 6 units, "STRASSE" 7.
  // The empty locale name means ICU's root rules, so "i" gives "I" even in a Turkish process, and
  // useLocale has no effect here.
  int32_t length =
      u_strToUpper(nullptr, 0, source.data(), static_cast<int32_t>(source.size()), "", &status);
  std::u16string out(static_cast<std::size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  u_strToUpper(out.data(), length, source.data(), static_cast<int32_t>(source.size()), "", &status);
  return utf8(out);
}

// Zero does not mean equal bytes: a precomposed "é" and "e" with a combining accent compare equal,
// since makeCollator turns normalization on.
int collate(std::string_view a, std::string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult r =
      collator()->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                              icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

bool useLocale(const std::string& name) {
  icu::Locale locale(name.c_str());
  if (name.empty() || locale.isBogus())
    return false;
  auto c = makeCollator(locale);
  if (!c)
    return false;
  // Reached only with a working collator, so a false return leaves the previous one in use. The
  // assignment destroys the old collator, and no lock guards it: no collate may be running on
  // another thread.
  collator() = std::move(c);
  return true;
}

} // namespace qz::text
