/*
 * Checks `project_name_of` against a table of folders and the names expected for them.
 */
#include "model/session.h"

#include <gtest/gtest.h>

namespace orvex::test {
namespace {

TEST(ProjectName, IsTheFoldersWholeLastNameCleaned) {
#ifdef _WIN32
  // A backslash separates folders on Windows and is part of the name elsewhere.
  const std::string beside_backslash = "back";
#else
  const std::string beside_backslash = "front\\back";
#endif
  // The escape byte goes but `[31m` stays as harmless text; invalid UTF-8 becomes U+FFFD.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/w/shop", "shop"},
      {"/w/shop/", "shop"},
      {"/w/shop//", "shop"},
      {"/w/front\\back", beside_backslash},
      {"/w/esc\x1b[31mred", "esc[31mred"},
      {"/w/csi\xc2\x9bx", "csix"},
      {"/w/bidi\xe2\x80\xaert", "bidirt"},
      {"/w/new\nline", "newline"},
      {"/w/bad\xff", "bad\xef\xbf\xbd"},
      {"/w/\x1b", ""},
      {"/", "/"},
      {"shop", "shop"},
      {"", ""},
  };
  for (const auto& [cwd, name] : cases) EXPECT_EQ(project_name_of(cwd), name) << cwd;
}

}  // namespace
}  // namespace orvex::test
