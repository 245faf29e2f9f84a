/*
 * Pins the short texts for amounts, times and model names, the choice of language, and the bars
 * and graphs. Most tests are tables of a value and its text, run through one helper. The meters
 * are turned into strings of glyphs and colour steps, so that shape and colour are compared
 * together.
 */
#include "ui/format.h"

#include <cmath>

#include "support/screen_fixture.h"
#include "ui/messages.h"
#include "ui/meters.h"

namespace orvex::ui {
namespace {

using Format = test::ScreenFixture;

// The formatter gets the value alone, so callers wrap functions that also need the app or have
// further parameters in a lambda.
template <class Function>
void expect_texts(Function format,
                  const std::vector<std::pair<std::uint64_t, std::string>>& cases) {
  for (const auto& [value, text] : cases) EXPECT_EQ(format(value), text) << value;
}

TEST_F(Format, Amounts) {
  // 1.25 is an exact tie and rounds to the even digit, while 1.35 is stored slightly above its tie
  // and rounds up. The unit is chosen before rounding, so 999'999 stays in thousands.
  expect_texts([](auto n) { return format_token_count(n); }, {{999, "999"},
                                                              {1000, "1k"},
                                                              {1250, "1.2k"},
                                                              {1350, "1.4k"},
                                                              {999'999, "1000.0k"},
                                                              {1'000'000, "1M"}});
  // The second argument limits the length. 99.5k has five characters and stays, but 101.4k would
  // have six and loses its decimal.
  expect_texts([](auto n) { return format_token_count(n, 5); },
               {{99'500, "99.5k"}, {101'400, "101k"}, {999'999, "1000k"}, {123'456'789, "123M"}});
  expect_texts(format_memory_kb,
               {{1023, "1023K"}, {2048, "2M"}, {1'048'575, "1023M"}, {1'572'864, "1.5G"}});
}

TEST_F(Format, Times) {
  // 59'999 ms is below a minute, so it keeps its unit and reads 60.0s. From a minute on, the
  // seconds are rounded first: 119.6 becomes 120, which is 2m0s.
  expect_texts(
      format_call_duration,
      {{999, "999ms"}, {1000, "1.0s"}, {59'999, "60.0s"}, {60'000, "1m0s"}, {119'600, "2m0s"}});
  expect_texts([&](auto secs) { return format_time_ago(app, secs); },
               {{59, "59s ago"}, {3599, "59m ago"}, {3600, "1h ago"}, {86'400, "1d ago"}});
  expect_texts([&](auto secs) { return format_time_left(app, secs); },
               {{59, "59s"}, {60, "1m"}, {86'399, "23h 59m"}, {86'400, "1d 0h"}});
  // A unit is used only when it divides the window evenly: 1500 minutes are 25 hours but no whole
  // number of days. Zero gives the fallback text.
  expect_texts([&](auto minutes) { return format_window_label(app, minutes, "?"); },
               {{0, "?"}, {90, "90m"}, {1500, "25h"}, {10'080, "7d"}});
}

TEST_F(Format, ModelNames) {
  // A window of a million tokens adds the [1m] mark, and a mark repeated in the name is kept once.
  const std::vector<std::tuple<std::string, std::uint64_t, std::string>> cases = {
      {"claude-opus-4-6", 200'000, "opus4.6"},  {"claude-opus-4-6", 1'000'000, "opus4.6[1m]"},
      {"claude-haiku[1m][1m]", 0, "haiku[1m]"}, {"claude-3-5-haiku", 0, "3.5.haiku"},
      {"gpt-5-codex", 0, "gpt5.codex"},         {"-", 0, "-"},
  };
  for (const auto& [model, window, name] : cases) EXPECT_EQ(short_model_name(model, window), name);
}

TEST_F(Format, TheConfiguredLanguageWinsOverTheLocale) {
  // The locale counts only if nothing is configured. An unknown language such as fr gives English
  // even under a Chinese locale.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"", "", "quit"}, {"", "zh_TW.UTF-8", "退出"}, {"ZH", "C", "退出"}, {"fr", "zh_CN", "quit"}};
  for (const auto& [configured, locale, text] : cases) {
    app.language = choose_language(configured, locale);
    EXPECT_EQ(tr(app, "footer.quit"), text) << configured << locale;
    // A key without a text comes back as it is.
    EXPECT_EQ(tr(app, "footer.quiz"), "footer.quiz");
  }
}

/// Its red is the step's number.
const ColorRamp STEPS({0x000000, 0x320000, 0x640000});
// The ramp's reds go from 0 through 50 to 100, so a red of 255 cannot be one of its steps.
constexpr Rgb EMPTY = 0xff0000;

/// Each cell's glyph and step.
std::string describe(const tui::Line& line) {
  std::string text;
  for (const tui::Span& span : line) {
    text += span.text + (span.style.fg == EMPTY ? "-" : std::to_string(span.style.fg.rgb.red));
  }
  return text;
}

TEST(Meters, TheRampRoundsItsStepAndTruncatesItsChannels) {
  // At 51 the colour is a fiftieth of the way from the middle to the end. Blue should fall by 1.46
  // from 73, the change is cut to 1, and 72 is 0x48. Before that the percentage is rounded, so 0.5
  // counts as 1, and it is clamped; not-a-number gives the start.
  const ColorRamp ramp({0xc80000, 0x640049, 0x00ff00});
  const std::vector<std::pair<double, Rgb>> cases = {{-5, 0xc80000},  {NAN, 0xc80000},
                                                     {0.5, 0xc60001}, {50, 0x640049},
                                                     {51, 0x620548},  {1e300, 0x00ff00}};
  for (const auto& [percent, color] : cases) EXPECT_EQ(ramp.at(percent), color) << percent;
}

TEST(Meters, BarsAndGraphs) {
  // Half of five cells rounds up to three, and each has the colour of its own place in the bar.
  EXPECT_EQ(describe(gradient_bar(50, 5, STEPS, EMPTY)), "■0■20■40■-■-");
  // All filled cells share one colour, taken from what is left: 100 less 70 is 30. Above 100
  // nothing is left, so the step is 0.
  EXPECT_EQ(describe(level_bar(70, 3, STEPS, EMPTY)), "■30■30■-");
  EXPECT_EQ(describe(level_bar(150, 2, STEPS, EMPTY)), "■0■0");

  const std::vector<double> samples = {2.0, 0.25, 1.0, 0.75, 0.0};
  // Each cell holds two samples and the newest is at the right. Five samples in eight places leave
  // the first cell blank. The cell's right sample sets the colour, so 0.75 beside 0.0 has step 0.
  EXPECT_EQ(describe(braille_sparkline(samples, 4, STEPS, EMPTY)), " 0⢸100⣸100⡆0");
  EXPECT_EQ(describe(braille_sparkline({}, 2, STEPS, EMPTY)), " - -");
  // Only the last four samples fit. Two rows give eight dots of height, so 0.75 is six dots: four
  // below and two above. Here the higher sample of the pair sets the colour.
  const std::vector<tui::Line> chart = braille_area_chart(samples, 2, 2, STEPS, EMPTY);
  EXPECT_EQ(describe(chart.at(0)) + describe(chart.at(1)), "⢸100⡄75⣼100⡇75");
}

}  // namespace
}  // namespace orvex::ui
