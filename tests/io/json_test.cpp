/*
 * Checks reading JSON with Parser and Value, and writing it with Writer and `format_real`. Lookups
 * chain without checks in between, because a missing key or a wrong kind reads as absent. Parsing
 * has a lenient form and an exact one, and the last test uses the exact one to read the writer's
 * output back.
 */
#include "io/json.h"

#include <gmock/gmock.h>

#include <cmath>

#include "io/json_writer.h"

namespace orvex::json {
namespace {

TEST(Json, WrongKindsReadAsAbsent) {
  Parser parser;
  const Value record = parser.parse(R"({"n":7,"neg":-1,"real":7.0,"s":"x","list":[{"k":true}]})");
  EXPECT_EQ(record["n"].u64(), 7U);
  EXPECT_EQ(record["n"].number(), 7.0);
  // Conversion goes one way: 7 also reads as the real 7.0, but 7.0 does not read as an integer.
  for (const char* key : {"neg", "real", "s", "missing"}) EXPECT_FALSE(record[key].u64()) << key;
  EXPECT_FALSE(record["s"]["deeper"]["still"].exists());
  EXPECT_TRUE(record["s"].items().empty());
  EXPECT_EQ((*record["list"].items())["k"].boolean(), true);
}

TEST(Json, BrokenTextsAreRefused) {
  Parser parser;
  for (const char* text : {"", "{", "{} {}", R"({"a":1,})", R"({"a":tru})", "{\"a\":\"\xff\"}"}) {
    EXPECT_FALSE(parser.parse(text).exists()) << text;
  }
}

TEST(Json, WhatJavaScriptWritesIsLetThroughUnlessExactnessIsAsked) {
  const char* text =
      R"({"cut":"\ud83d\ude42 \\ud83d \ud83d","low":"\ude42!","big":100000000000000000000})";
  Parser parser;
  const Value record = parser.parse(text);
  EXPECT_EQ(record["cut"].text(), "🙂 \\ud83d �");
  EXPECT_EQ(record["low"].text(), "�!");
  EXPECT_EQ(record["big"].number(), 1e20);
  EXPECT_FALSE(parser.parse_exact(text));
}

// A whole number gets `.0`, as in 45.0, while 1e16 needs none because its exponent already marks
// it as real.
TEST(JsonWriter, RealsAreShortestAndNeverLookLikeIntegers) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0.0, "0.0"},   {45, "45.0"},      {0.1 + 0.2, "0.30000000000000004"},
      {1e16, "1e16"}, {1e-5, "0.00001"}, {-2.5e-7, "-2.5e-7"}};
  for (const auto& [number, text] : cases) EXPECT_EQ(format_real(number), text);
}

TEST(JsonWriter, NestsAndEscapes) {
  Writer out(Writer::Style::Pretty);
  out.begin_object();
  out.field("text", "\"\\\n\x1b é\xff");
  out.key("empty");
  out.begin_array();
  out.end_array();
  out.key("list");
  out.begin_array();
  // JSON has no NaN, so it is written as null.
  out.value(NAN);
  out.value(std::optional<int>(3));
  out.end_array();
  out.end_object();
  EXPECT_EQ(out.text(), R"({
  "text": "\"\\\n\u001b é�",
  "empty": [],
  "list": [
    null,
    3
  ]
})");
}

TEST(JsonWriter, WritesWhatWouldDisturbATerminalAsEscapesThatReadBack) {
  const std::string text = "a\x01\x7f\u0085\u009b\u200f\u202e\u2069 é🙂\u2028\u200b";
  Writer out(Writer::Style::Compact);
  out.value(text);
  EXPECT_EQ(out.text(), R"("a\u0001\u007f\u0085\u009b\u200f\u202e\u2069 é🙂)"
                        "\u2028\u200b\"");
  Parser parser;
  EXPECT_EQ(parser.parse_exact(out.text())->text(), text);
}

}  // namespace
}  // namespace orvex::json
