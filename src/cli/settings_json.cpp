/*
 * Writes a parsed settings document back as text with a new "statusLine" member. Each object is
 * first copied into a sorted map, which orders the keys and exposes repeated ones, and the write
 * functions call each other down the tree. The first error is handed up unchanged, so a
 * half-written text is not returned.
 */
#include "cli/settings_json.h"

#include <fmt/core.h>

#include <map>

#include "base/hygiene.h"
#include "io/json_writer.h"

namespace orvex {
namespace {

using json::Kind;
using json::Value;
using json::Writer;
using Members = std::map<std::string_view, Value>;

Result<Members> sorted_members(Value object) {
  Members members;
  for (const auto [key, value] : object.members()) {
    // emplace keeps the first entry and reports a repeat with false; without this check
    // {"a":1,"a":2} would be written back as {"a":1}.
    if (!members.emplace(key, value).second) {
      return Error{fmt::format("the key \"{}\" occurs twice", clean_name(key))};
    }
  }
  return members;
}

Result<> write_value(Writer& out, Value value);

Result<> write_object(Writer& out, const Result<Members>& members) {
  if (!members) return members.error();
  out.begin_object();
  for (const auto& [key, value] : *members) {
    out.key(key);
    if (auto written = write_value(out, value); !written) return written;
  }
  out.end_object();
  return {};
}

Result<> write_array(Writer& out, Value array) {
  out.begin_array();
  for (const Value item : array.items()) {
    if (auto written = write_value(out, item); !written) return written;
  }
  out.end_array();
  return {};
}

Result<> write_value(Writer& out, Value value) {
  switch (value.kind()) {
    case Kind::Object: return write_object(out, sorted_members(value));
    case Kind::Array: return write_array(out, value);
    case Kind::String: out.value(value.text()); break;
    case Kind::Real: out.value(value.number()); break;
    // The unsigned reading goes first, so that an integer above the signed 64-bit range, such as
    // 18446744073709551615, is not forced into a signed one.
    case Kind::Integer: value.u64() ? out.value(value.u64()) : out.value(value.i64()); break;
    case Kind::Bool: out.literal(value.boolean() == true ? "true" : "false"); break;
    case Kind::Null:
    case Kind::Absent: out.literal("null"); break;
  }
  return {};
}

}  // namespace

Result<std::string> with_status_line(Value settings, std::string_view command) {
  if (!settings.is_object()) return Error{"the top level is not an object"};
  auto members = sorted_members(settings);
  if (!members) return members.error();

  Writer status_line(Writer::Style::Compact);
  status_line.begin_object();
  status_line.field("command", command);
  status_line.field("type", "command");
  status_line.end_object();
  // The map holds parsed values, so the new member is made as text and then parsed. The assignment
  // replaces an old "statusLine" whole, with its own members.
  json::Parser parser;
  (*members)["statusLine"] = parser.parse(status_line.text());

  Writer out(Writer::Style::Pretty);
  if (const auto written = write_object(out, members); !written) return written.error();
  return out.text();
}

}  // namespace orvex
