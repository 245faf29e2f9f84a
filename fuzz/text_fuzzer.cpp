#include "app/summary_job.h"
#include "base/hygiene.h"
#include "base/text.h"
#include "base/time.h"
#include "base/utf8.h"
#include "base/width.h"
#include "collector/claude/message_text.h"
#include "collector/command_line.h"
#include "fuzzing.h"
#include "io/json_writer.h"
#include "platform/path.h"
#include "tui/buffer.h"

namespace orvex::fuzz {
namespace {

void survives_json(std::string_view input) {
  json::Writer writer(json::Writer::Style::Compact);
  writer.value(input);
  json::Parser parser;
  require_sanitised(writer.text());
  const auto value = parser.parse_exact(writer.text());
  require(value && value->text() == to_valid_utf8(input), "JSON text reads back");
}

void is_safe_in_cells(std::string_view input, int width) {
  tui::Buffer buffer(width, 1);
  buffer.write(0, 0, width, input, {});
  buffer.write(width / 2, 0, width, input.substr(input.size() / 2), {});
  int columns = 0;
  for (const tui::Cell& cell : buffer.row(0)) {
    require_sanitised(cell.text());
    columns += cell.width;
  }
  require(columns == width, "no wide character is left half");
}

}  // namespace

void test_one(std::string_view input) {
  const std::size_t limit = input.size() % 17 + 1;
  const std::string clean = clean_text(input);
  require_clean(clean);
  require_clean(claude_message_preview(input));
  require_clean(accept_title(input).value_or(""));
  require_sanitised(take_clean_chars(input, limit));
  require_sanitised(take_bytes(clean, limit));
  require_sanitised(platform::display_path(input, "/home"));
  const std::string cut = truncate_chars(clean, limit);
  require_sanitised(cut);
  require(char_count(cut) <= limit, "a cut text is short enough");

  const auto width = static_cast<int>(limit);
  const std::string narrow = truncate_to_width(clean, width);
  require_sanitised(narrow);
  require(display_width(narrow) <= width, "a cut text is narrow enough");
  is_safe_in_cells(input, width);
  survives_json(input);
  parse_rfc3339_ms(input);
  command_runs_agent(input, AgentCli::Claude);
}

}  // namespace orvex::fuzz
