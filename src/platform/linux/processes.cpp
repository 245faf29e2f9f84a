#include "platform/processes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <unordered_map>

#include "base/numbers.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/files.h"
#include "platform/linux/posix.h"

namespace orvex::platform {
namespace {

/// The fields of /proc/PID/stat that follow the name, by their numbers in proc(5).
class StatLine {
 public:
  static constexpr int STATE = 3, PPID = 4, UTIME = 14, STIME = 15, THREADS = 20, START = 22,
                       RSS = 24;

  explicit StatLine(std::string_view line) {
    // The name may itself hold blanks and parentheses.
    const auto open = line.find('(');
    const auto close = line.rfind(") ");
    if (close == std::string_view::npos || open > close) return;
    name_ = line.substr(open + 1, close - open - 1);
    line.remove_prefix(close + 2);
    for (int field = STATE; field <= RSS; ++field) {
      fields_[field] = line.substr(0, line.find(' '));
      line.remove_prefix(std::min(line.size(), fields_[field].size() + 1));
    }
  }

  std::string_view name() const { return name_; }
  std::uint64_t number(int field) const {
    return parse_integer<std::uint64_t>(fields_[field]).value_or(0);
  }
  bool is_running() const {
    // A process whose first thread has ended reads as a zombie while its other threads go on.
    const bool ended = (fields_[STATE] == "Z" && number(THREADS) <= 1) || fields_[STATE] == "X";
    return !fields_[RSS].empty() && !ended;
  }

 private:
  std::string_view name_;
  std::array<std::string_view, RSS + 1> fields_;
};

std::uint64_t ticks_to_ms(std::uint64_t ticks) { return ticks * 1000 / ::sysconf(_SC_CLK_TCK); }

std::uint64_t boot_time_ms() {
  const auto read_ms = [](clockid_t clock) -> std::uint64_t {
    timespec time{};
    ::clock_gettime(clock, &time);
    return time.tv_sec * 1000 + time.tv_nsec / 1'000'000;
  };
  return saturating_sub(read_ms(CLOCK_REALTIME), read_ms(CLOCK_BOOTTIME));
}

std::string read_command(Pid pid, std::string_view name) {
  std::string line = read_proc_file(proc_path(pid, "cmdline")).value_or("");
  // A program that sets its own title pads what is left of its arguments with NULs.
  line.erase(line.find_last_not_of('\0') + 1);
  std::ranges::replace(line, '\0', ' ');
  return to_valid_utf8(line.empty() ? name : line);
}

struct KnownProcess {
  std::string stat_line;
  std::uint64_t start_ticks = 0;
  ProcessRecord record;
};

/// Brings `known` up to date. False when the process is not running.
bool update(KnownProcess& known, Pid pid) {
  const Handle file(::open(proc_path(pid, "stat").c_str(), O_RDONLY | O_CLOEXEC));
  std::array<char, 1024> buffer;
  const auto size = file ? ::read(fd_of(file), buffer.data(), buffer.size()) : -1;
  if (size <= 0) return false;
  const std::string_view line(buffer.data(), size);
  // Most processes sleep. One that has not run cannot have changed its command line either.
  if (line == known.stat_line) return true;

  const StatLine stat(line);
  if (!stat.is_running()) return false;
  ProcessRecord& record = known.record;
  if (known.stat_line.empty() || known.start_ticks != stat.number(StatLine::START)) {
    known.start_ticks = stat.number(StatLine::START);
    record.started_at_ms = boot_time_ms() + ticks_to_ms(known.start_ticks);
  }
  known.stat_line = line;
  record.pid = pid;
  record.ppid = static_cast<Pid>(stat.number(StatLine::PPID));
  record.command = read_command(pid, stat.name());
  record.mem_kb = stat.number(StatLine::RSS) * ::sysconf(_SC_PAGESIZE) >> 10;
  record.cpu_time_ms = ticks_to_ms(stat.number(StatLine::UTIME) + stat.number(StatLine::STIME));
  return true;
}

}  // namespace

struct ProcessReader::State {
  std::unordered_map<Pid, KnownProcess> known;
};

ProcessReader::ProcessReader() : state_(std::make_unique<State>()) {}
ProcessReader::~ProcessReader() = default;

std::vector<ProcessRecord> ProcessReader::read() {
  auto before = std::exchange(state_->known, {});
  state_->known.reserve(before.size());
  std::vector<ProcessRecord> records;
  for (const FolderEntry& entry : list_folder("/proc")) {
    const auto pid = parse_integer<Pid>(entry.name);
    if (!pid) continue;
    const auto known = before.try_emplace(*pid).first;
    if (!update(known->second, *pid)) continue;
    records.push_back(known->second.record);
    state_->known.insert(before.extract(known));
  }
  return records;
}

Pid own_pid() { return ::getpid(); }

std::optional<Path> process_working_folder(Pid pid) { return read_link(proc_path(pid, "cwd")); }

std::optional<std::string> process_env_var(Pid pid, std::string_view name) {
  const std::string variables = read_proc_file(proc_path(pid, "environ")).value_or("");
  const std::string prefix = std::string(name) + '=';
  for (const std::string_view entry : split(variables, '\0')) {
    if (entry.starts_with(prefix)) return std::string(entry.substr(prefix.size()));
  }
  return std::nullopt;
}

std::vector<Path> process_open_files(Pid pid) {
  std::vector<Path> files = descriptor_targets(pid);
  std::erase_if(files, [](const Path& target) { return !target.starts_with('/'); });
  return files;
}

}  // namespace orvex::platform
