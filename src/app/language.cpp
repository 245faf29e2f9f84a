/*
 * Chooses a language by the first two letters of a tag: "ZH-tw" gives Chinese, an empty tag
 * English.
 */
#include "app/language.h"

#include "base/text.h"

namespace orvex {

Language choose_language(std::string_view configured, std::string_view locale) {
  const std::string_view tag = configured.empty() ? locale : configured;
  return equals_ignore_ascii_case(tag.substr(0, 2), "zh") ? Language::Chinese : Language::English;
}

}  // namespace orvex
