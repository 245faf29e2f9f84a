/*
 * Holds the interface texts in English and Chinese and looks them up by key. The table is written
 * in groups that suit a reader; a copy sorted by key is made at compile time, and lookups run a
 * binary search on that copy. The current language is read from the application state at each
 * call, so a change of language shows in the next text fetched. A key that is not in the table
 * comes back as its own text, which lets callers pass words that need no translation.
 */
#include "ui/messages.h"

#include <algorithm>
#include <array>

namespace orvex::ui {
namespace {

// One row of the table. The views point at string literals, which live as long as the program, so
// rows can be copied and sorted freely without copying any text.
struct Message {
  // Has to be unique. The search stops at the first of several equal keys, and the sort does not
  // keep equal rows in their written order, so which of two duplicates wins would be unclear.
  std::string_view key;
  // Used for every language setting other than Chinese. Spaces at either end are part of the text,
  // because callers join it as it is: `m ago` has no leading space, so 5 becomes `5m ago`, while `
  // View ` brings its own padding.
  std::string_view english;
  // Needed even where it equals the English, as in the `agent.` rows: there is no fallback from
  // one language to the other, and an empty text would be shown as empty. Chinese characters
  // usually take two terminal columns and three bytes in UTF-8, so neither the byte count nor the
  // number of characters gives the width on screen.
  std::string_view chinese;
};

// Rows may be added anywhere, since the sorted copy takes care of the order and the array's size
// follows from the list. Keys are spelled out again as plain strings where they are used, so
// renaming one here without its callers makes them show the key itself, with no error from the
// compiler. Keyboard keys named in the texts, such as the 1 in `Context panel (1)`, are plain
// characters too and do not follow a change of binding.
constexpr auto MESSAGES = std::to_array<Message>({
    {"sess.think", "◉ Think", "◉ 思考"},
    {"sess.exec", "● Exec", "● 执行"},
    {"sess.wait", "◌ Wait", "◌ 等待"},
    {"sess.unknown", "? Unknown", "? Unknown"},
    {"sess.rate", "⏳ Rate", "⏳ 限速"},
    {"sess.done", "✓ Done", "✓ 完成"},

    {"col.ai", "AI", "AI"},
    {"col.pid", "Pid", "PID"},
    {"col.project", "Project", "项目"},
    {"col.session", "Session", "会话"},
    {"col.sess", "Sess", "会"},
    {"col.summary", "Summary", "摘要"},
    {"col.status", "Status", "状态"},
    {"col.model", "Model", "模型"},
    {"col.context", "Context", "上下文"},
    {"col.ctx", "Ctx", "上"},
    {"col.tokens", "Tokens", "Token"},
    {"col.memory", "Memory", "内存"},
    {"col.turn", "Turn", "轮"},
    {"col.config", "Config", "配置"},
    {"col.cfg", "Cfg", "配"},

    {"agent.claude", "*CC", "*CC"},
    {"agent.codex", ">CD", ">CD"},

    {"tool.bash", "Bash", "终端"},
    {"tool.read", "Read", "读取"},
    {"tool.write", "Write", "写入"},
    {"tool.edit", "Edit", "编辑"},
    {"tool.glob", "Glob", "匹配"},
    {"tool.grep", "Grep", "搜索"},
    {"tool.brexec", "Brexec", "批执行"},
    {"tool.web_search", "WebSearch", "搜索"},
    {"tool.web_fetch", "WebFetch", "抓取"},
    {"tool.tdd", "TDD", "TDD"},
    {"tool.investigate", "Investigate", "调查"},
    {"tool.lsp", "LSP", "LSP"},
    {"tool.notebook_edit", "Notebook", "笔记本"},
    {"tool.task_create", "TaskCreate", "建任务"},
    {"tool.task_update", "TaskUpdate", "更任务"},
    {"tool.task_list", "TaskList", "列任务"},
    {"tool.task_get", "TaskGet", "查任务"},
    {"tool.cron_create", "Cron", "定时"},
    {"tool.cron_delete", "CronDel", "删定时"},
    {"tool.cron_list", "CronList", "列定时"},
    {"tool.browse", "Browse", "浏览"},
    {"tool.mcp__gitnexus__query", "GitNexus", "GN查询"},
    {"tool.mcp__gitnexus__context", "GNContext", "GN上下文"},
    {"tool.mcp__gitnexus__impact", "GNImpact", "GN影响"},
    {"tool.mcp__gitnexus__cypher", "GNCypher", "GN查询"},
    {"tool.mcp__openrouter__chat", "OpenRouter", "路由"},
    {"tool.mcp__filesystem__read", "FSRead", "FS读"},
    {"tool.mcp__filesystem__write", "FSWrite", "FS写"},
    {"tool.mcp__filesystem__glob", "FSGlob", "FS匹配"},
    {"tool.mcp__codex__ask", "CodexAsk", "Codex问"},
    {"tool.mcp__slack__post_message", "Slack", "Slack"},
    {"tool.mcp__linear__create_issue", "LinearIssue", "Linear"},
    {"tool.mcp__github__create_issue", "GHIssue", "GH问题"},

    {"detail.session", "SESSION", "会话"},
    {"detail.task", "task", "任务"},
    {"detail.children", "CHILDREN", "子进程"},
    {"detail.subagents", "SUBAGENTS", "子代理"},
    {"detail.mem", "MEM", "内存"},
    {"detail.ctx", "CTX", "上下文"},
    {"detail.files", "files", "文件"},
    {"detail.lines", "lines", "行"},
    {"detail.turns", "turns", "轮"},
    {"detail.effort", "effort", "投入"},
    {"detail.timeline", "TIMELINE", "时间线"},
    {"detail.chat", "CHAT", "聊天"},
    {"detail.calls", "calls", "调用"},
    {"detail.running", "running", "运行中"},
    {"detail.thinking", "thinking", "思考中"},
    {"detail.generating", "generating reply", "生成回复"},
    {"detail.file_audit", "FILE AUDIT", "文件审计"},
    {"detail.accesses", "accesses", "访问"},
    {"detail.unique_files", "unique files", "唯一文件"},
    {"detail.no_active_sessions", "no active sessions", "无活跃会话"},

    {"help.title", " Keybindings ", " 快捷键 "},
    {"help.navigation", "Navigation", "导航"},
    {"help.actions", "Actions", "操作"},
    {"help.views", "Views", "视图"},
    {"help.help", "Help", "帮助"},
    {"help.press_key", " Press any key to close ", " 按任意键关闭 "},
    {"help.select_session", "select session", "选择会话"},
    {"help.jump_tmux", "jump to session terminal", "jump to session terminal"},
    {"help.filter", "filter sessions", "过滤会话"},
    {"help.clear_filter", "clear filter / close overlay", "清除过滤 / 关闭覆盖"},
    {"help.kill_session", "kill selected session", "终止选中的会话"},
    {"help.kill_orphans", "kill orphan ports", "终止孤立端口"},
    {"help.refresh", "force refresh", "强制刷新"},
    {"help.quit", "quit", "退出"},
    {"help.view_menu", "open view menu", "打开视图菜单"},
    {"help.open_config", "open config", "打开配置"},
    {"help.cycle_theme", "cycle theme / toggle tree", "切换主题 / 切换树视图"},
    {"help.toggle_timeline", "toggle timeline", "切换时间线"},
    {"help.toggle_file_audit", "toggle file audit", "切换文件审计"},
    {"help.toggle_panels", "toggle panels (context/quota/tokens/projects/ports/sessions/mcp)",
     "切换面板 (上下文/配额/词元/项目/端口/会话/MCP)"},
    {"help.mcp_suppress", "toggle mcp-server suppression in sessions panel",
     "切换会话面板中的 MCP 服务器隐藏"},
    {"help.this_help", "this help", "显示帮助"},

    {"footer.select", "select", "选择"},
    {"footer.kill", "kill", "终止"},
    {"footer.filter", "filter", "过滤"},
    {"footer.view", "view", "视图"},
    {"footer.config", "config", "配置"},
    {"footer.help", "help", "帮助"},
    {"footer.quit", "quit", "退出"},
    {"footer.sessions", "sessions", "会话"},
    {"footer.auto", "auto", "自动"},
    {"footer.peak_hours", "Claude Peak Hours", "Claude 高峰时段"},
    {"footer.resets_in", "resets in", "重置于"},
    {"footer.esc_clear", "Esc clear, Enter keep", "Esc 清除，Enter 保留"},
    {"footer.jump", "jump", "跳转"},

    {"view.title", " View ", " 视图 "},
    {"view.on", "on", "开"},
    {"view.off", "off", "关"},
    {"view.action", "→", "→"},
    {"view.tree_view", "tree view", "树视图"},
    {"view.timeline", "timeline", "时间线"},
    {"view.file_audit", "file audit", "文件审计"},
    {"view.context_panel", "context panel", "上下文面板"},
    {"view.quota_panel", "quota panel", "配额面板"},
    {"view.tokens_panel", "tokens panel", "词元面板"},
    {"view.projects_panel", "projects panel", "项目面板"},
    {"view.ports_panel", "ports panel", "端口面板"},
    {"view.sessions_panel", "sessions panel", "会话面板"},
    {"view.mcp_servers_panel", "mcp servers panel", "MCP 服务器面板"},
    {"view.mcp_session_hide", "mcp session hide", "隐藏 MCP 会话"},
    {"view.cycle_theme", "cycle theme", "切换主题"},
    {"view.key_toggle", "key = toggle  ·  Esc = close ", "按键切换  ·  Esc 关闭 "},

    {"header.cpu", "CPU", "CPU"},
    {"header.mem", "MEM", "内存"},
    {"header.load", "L", "负载"},
    {"header.agents", "agents", "代理"},
    {"header.ctx", "ctx", "上下文"},

    {"tokens.total", "Total", "总计"},
    {"tokens.input", "Input", "输入"},
    {"tokens.output", "Output", "输出"},
    {"tokens.cache_r", "CacheR", "缓存读"},
    {"tokens.cache_w", "CacheW", "缓存写"},
    {"tokens.turns", "Turns", "轮数"},
    {"tokens.avg", "Avg", "平均"},
    {"tokens.tokens_turn", "tokens/turn", "词元/轮"},

    {"context.rate", "Rate", "速率"},
    {"context.total", "Total", "总计"},
    {"context.active", "active", "活跃"},
    {"context.project", "Project", "项目"},
    {"context.context", "Context", "上下文"},
    {"context.window", "Window", "窗口"},
    {"context.token_rate", "Token Rate", "Token 速率"},
    {"context.no_active_sessions", "no active sessions", "无活跃会话"},

    {"quota.5h", "5h", "5小时"},
    {"quota.7d", "7d", "7天"},
    {"quota.no_data", "no data", "无数据"},
    {"quota.orvex_setup", "orvex --setup", "orvex --setup"},
    {"quota.run_codex", "run codex once", "运行一次 codex"},
    {"quota.total", "total", "总计"},
    {"quota.in", "in", "还有"},

    {"projects.no_git", "no git", "非 Git"},
    {"projects.clean", "✓clean", "✓干净"},
    {"projects.no_projects", "no projects", "无项目"},

    {"ports.port", "PORT", "端口"},
    {"ports.session", "SESSION", "会话"},
    {"ports.orphan", "orphan", "孤立"},
    {"ports.no_open_ports", "no open ports", "无开放端口"},
    {"ports.kill_orphans", "X to kill orphans", "X 终止孤立"},

    {"mcp.parent", "PARENT", "父进程"},
    {"mcp.profile", "PROFILE", "配置"},
    {"mcp.act_tot", "ACT/TOT", "活跃/总计"},
    {"mcp.last", "LAST", "最近"},
    {"mcp.no_servers", "no mcp servers", "无 MCP 服务器"},
    {"mcp.default", "default", "默认"},
    {"mcp.suppress_off", "suppress: off (M)", "隐藏: 关闭 (M)"},

    {"config.title", " Config ", " 配置 "},
    {"config.theme", "Theme", "主题"},
    {"config.on", "on", "开"},
    {"config.off", "off", "关"},
    {"config.change", "Enter/Space to change", "Enter/空格 更改"},
    {"config.close", "Esc to close", "Esc 关闭"},
    {"config.context_panel", "Context panel (1)", "上下文面板 (1)"},
    {"config.quota_panel", "Quota panel (2)", "配额面板 (2)"},
    {"config.tokens_panel", "Tokens panel (3)", "词元面板 (3)"},
    {"config.projects_panel", "Projects panel (4)", "项目面板 (4)"},
    {"config.ports_panel", "Ports panel (5)", "端口面板 (5)"},
    {"config.sessions_panel", "Sessions panel (6)", "会话面板 (6)"},
    {"config.mcp_panel", "MCP servers (7)", "MCP 服务器 (7)"},

    {"term.too_small", "Terminal size too small:", "终端尺寸过小:"},
    {"term.width", "Width", "宽度"},
    {"term.height", "Height", "高度"},
    {"term.needed", "Needed for current config:", "当前配置需要:"},

    {"time.s_ago", "s ago", "秒前"},
    {"time.m_ago", "m ago", "分前"},
    {"time.h_ago", "h ago", "时前"},
    {"time.d_ago", "d ago", "天前"},
    {"time.s", "s", "秒"},
    {"time.m", "m", "分"},
    {"time.h", "h", "时"},
    {"time.d", "d", "天"},

    {"misc.dash", "—", "—"},
    {"misc.active", "active", "活跃"},
});

// The lambda is called on the spot, and `constexpr` makes the compiler run it. The program
// therefore starts with a sorted table, and other static objects can look texts up during their
// own initialisation without depending on the order in which files are initialised.
constexpr auto MESSAGES_BY_KEY = [] {
  // A copy, because the constant table cannot be sorted in place.
  auto sorted = MESSAGES;
  // The empty braces stand for the default ordering, which compares keys byte by byte: `time.m`
  // comes before `time.m_ago`, as a prefix precedes the longer key. The search in `tr` has to use
  // the same ordering and the same projection; if only one of them changed, it would miss keys
  // that are there.
  std::ranges::sort(sorted, {}, &Message::key);
  return sorted;
}();

}  // namespace

// Returns a string of its own, so callers can append to it or keep it after the language changes.
std::string tr(const App& app, std::string_view key) {
  // Finds the first key that is not less than the one wanted, which is not yet a match. `tabs`
  // sorts after the `sess.` keys and before the `term.` ones, so the search lands on
  // `term.height`; the comparison below sees the difference, and `tabs` is returned as it came.
  const auto found = std::ranges::lower_bound(MESSAGES_BY_KEY, key, {}, &Message::key);
  // The test for the end has to stand first: a key greater than all in the table yields the end
  // iterator, which must not be dereferenced.
  if (found == MESSAGES_BY_KEY.end() || found->key != key) return std::string(key);
  return std::string(app.language == Language::Chinese ? found->chinese : found->english);
}

}  // namespace orvex::ui
