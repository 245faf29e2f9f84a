/*
 * Decides which columns the session table has and how wide each is, from a table of forms with the
 * least panel width for each. At an inner width of 75 it yields the marker, agent, project (8),
 * summary, status (7) and context (4) columns.
 */
#include "ui/sessions/columns.h"

#include <array>

namespace orvex::ui {
namespace {

using enum SessionColumn;

/// A column's forms stand together, the widest first.
constexpr auto FORMS = std::to_array<ColumnForm>({
    {Marker, 0, 1, ""},
    {Ai, 0, 3, "col.ai"},
    {Pid, 120, 6, "col.pid"},
    {Project, 120, 14, "col.project"},
    {Project, 80, 10, "col.project"},
    {Project, 0, 8, "col.project"},
    {Session, 110, 9, "col.session"},
    {Session, 76, 5, "col.sess"},
    {Config, 110, 14, "col.config"},
    {Config, 100, 10, "col.cfg"},
    {Summary, 0, 0, "col.summary"},
    {Status, 100, 8, "col.status"},
    {Status, 72, 7, "col.status"},
    {Status, 0, 3, "col.status"},
    {Model, 110, 13, "col.model"},
    {Model, 90, 10, "col.model"},
    {Context, 100, 7, "col.context"},
    {Context, 0, 4, "col.ctx"},
    {Tokens, 100, 7, "col.tokens"},
    {Tokens, 86, 6, "col.tokens"},
    {Memory, 110, 8, "col.memory"},
    {Turn, 110, 4, "col.turn"},
});

}  // namespace

std::vector<ColumnForm> session_columns(int inner_width) {
  std::vector<ColumnForm> columns;
  for (const ColumnForm& form : FORMS) {
    // Only the last column placed is compared, which is why a column's forms must be adjacent. At
    // 100, the 10-cell project form is taken, and the 8-cell one after it is skipped.
    const bool placed = !columns.empty() && columns.back().column == form.column;
    if (!placed && inner_width >= form.from_width) columns.push_back(form);
  }
  return columns;
}

}  // namespace orvex::ui
