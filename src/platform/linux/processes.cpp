#include "platform/processes.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <unordered_map>
#include <utility>

#include "base/numbers.h"
#include "base/parallel.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/files.h"
#include "platform/linux/posix.h"
#include "platform/linux/process_stat.h"

namespace orvex::platform {
namespace {

std::optional<std::uint64_t> read_ns(clockid_t clock) {
  timespec time{};
  if (::clock_gettime(clock, &time) != 0) return std::nullopt;
  return time.tv_sec * 1'000'000'000ULL + time.tv_nsec;
}

/// Read once: the wall clock is set now and then, and a start time must come out the same in every
/// read.
std::uint64_t boot_time_ms() {
  static const std::uint64_t boot_ms = [] {
    const std::uint64_t now_ns = read_ns(CLOCK_REALTIME).value_or(0);
    return saturating_sub(now_ns, read_ns(CLOCK_BOOTTIME).value_or(0)) / 1'000'000;
  }();
  return boot_ms;
}

/// Separated by NULs.
std::string read_arguments(Pid pid) {
  std::string line = read_proc_file(proc_path(pid, "cmdline")).value_or("");
  // A program that sets its own title pads what is left of its arguments with NULs.
  line.erase(line.find_last_not_of('\0') + 1);
  return line;
}

/// The clock of the CPU time of all the process's threads. Reading it costs a fraction of what
/// reading the stat file does.
std::optional<clockid_t> cpu_clock_of(Pid pid) {
  clockid_t clock = 0;
  if (::clock_getcpuclockid(static_cast<pid_t>(pid), &clock) != 0) return std::nullopt;
  return clock;
}

struct KnownProcess {
  ProcessRecord record;
  bool running = false;
  std::optional<std::uint64_t> start_ticks;
  std::optional<clockid_t> cpu_clock;
  /// Taken just before the record was read.
  std::optional<std::uint64_t> cpu_ns;
  /// Asked for only when wanted. Changing users takes CPU time, after which the record is read
  /// again, and this asked anew.
  std::optional<bool> another_users;

  void read() {
    another_users.reset();
    const std::string line = read_proc_file(proc_path(record.pid, "stat")).value_or("");
    const StatLine stat(line);
    running = stat.is_running();
    if (!running) return;
    if (const std::uint64_t ticks = stat.number(StatLine::START); start_ticks != ticks) {
      start_ticks = ticks;
      record.started_at_ms = stat.started_at_ms();
    }
    record.ppid = static_cast<Pid>(stat.number(StatLine::PPID));
    record.command = read_command(record.pid, stat.name());
    record.mem_kb = stat.number(StatLine::RSS) * ::sysconf(_SC_PAGESIZE) >> 10;
    record.cpu_time_ms = ticks_to_ms(stat.number(StatLine::UTIME) + stat.number(StatLine::STIME));
  }

  /// Most processes sleep, and one that has not run has neither ended nor changed its command.
  void read_if_it_ran() {
    if (!cpu_clock) cpu_clock = cpu_clock_of(record.pid);
    const auto before = std::exchange(cpu_ns, cpu_clock ? read_ns(*cpu_clock) : std::nullopt);
    if (!cpu_ns || cpu_ns != before) read();
  }
};

}  // namespace

// The owner of the process's folder would not do: for one that forbids inspection it is root. Each
// of its ids, real, effective, saved and of the file system, must be ours.
bool runs_as_another_user(Pid pid) {
  const std::string status = read_proc_file(proc_path(pid, "status")).value_or("");
  const std::string id = std::to_string(::getuid());
  return !status.empty() &&
         !contains(status, "\nUid:\t" + id + '\t' + id + '\t' + id + '\t' + id + '\n');
}

StatLine::StatLine(std::string_view line) {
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

std::uint64_t StatLine::number(int field) const {
  return parse_integer<std::uint64_t>(fields_[field]).value_or(0);
}

bool StatLine::is_running() const {
  // A process whose first thread has ended reads as a zombie while its other threads go on.
  const bool ended = (fields_[STATE] == "Z" && number(THREADS) <= 1) || fields_[STATE] == "X";
  return !fields_[RSS].empty() && !ended;
}

std::uint64_t StatLine::started_at_ms() const {
  return boot_time_ms() + ticks_to_ms(number(START));
}

std::uint64_t ticks_to_ms(std::uint64_t ticks) { return ticks * 1000 / ::sysconf(_SC_CLK_TCK); }

std::string read_command(Pid pid, std::string_view name) {
  std::string line = read_arguments(pid);
  std::ranges::replace(line, '\0', ' ');
  return to_valid_utf8(line.empty() ? name : line);
}

struct ProcessReader::State {
  std::unordered_map<Pid, KnownProcess> known;
  std::uint64_t reads = 0;

  /// Makes `known` hold the processes that exist now, and lists them.
  std::vector<KnownProcess*> list() {
    auto before = std::exchange(known, {});
    known.reserve(before.size());
    std::vector<KnownProcess*> listed;
    for (const FolderEntry& entry : list_folder("/proc")) {
      const auto pid = parse_integer<Pid>(entry.name);
      if (!pid) continue;
      const auto process = before.try_emplace(*pid, KnownProcess{{.pid = *pid}}).first;
      listed.push_back(&known.insert(before.extract(process)).position->second);
    }
    return listed;
  }

  /// Even asleep a process gets a new parent when its own ends, whose pid a younger process may
  /// have taken since. It also loses memory to swap, which is caught by reading each in turn.
  bool changed_in_its_sleep(const KnownProcess& process) const {
    constexpr std::uint64_t reads_per_turn = 30;
    const ProcessRecord& record = process.record;
    const auto parent = known.find(record.ppid);
    const bool has_parent = parent != known.end() && parent->second.running &&
                            parent->second.start_ticks <= process.start_ticks;
    return (record.ppid != 0 && !has_parent) || (record.pid + reads) % reads_per_turn == 0;
  }
};

ProcessReader::ProcessReader() : state_(std::make_unique<State>()) {}
ProcessReader::~ProcessReader() = default;

std::vector<ProcessRecord> ProcessReader::read() {
  const std::vector<KnownProcess*> listed = state_->list();
  // Only the first read opens every file, and the user is waiting for that one.
  const std::size_t threads =
      state_->reads++ == 0 ? std::min<std::size_t>(listed.size() / 128, 4) : 1;
  for_each_in_parallel(listed.size(), threads, [&](std::size_t i) { listed[i]->read_if_it_ran(); });

  std::vector<ProcessRecord> records;
  records.reserve(listed.size());
  for (KnownProcess* process : listed) {
    if (state_->changed_in_its_sleep(*process)) process->read();
    if (process->running) records.push_back(process->record);
  }
  return records;
}

Pid own_pid() { return ::getpid(); }

bool ProcessReader::is_another_users(Pid pid) {
  const auto known = state_->known.find(pid);
  if (known == state_->known.end()) return runs_as_another_user(pid);
  std::optional<bool>& answer = known->second.another_users;
  if (!answer) answer = runs_as_another_user(pid);
  return *answer;
}

std::optional<Path> process_working_folder(Pid pid) { return read_link(proc_path(pid, "cwd")); }

std::vector<std::string> process_arguments(Pid pid) {
  const std::string line = read_arguments(pid);
  const std::vector<std::string_view> words = split(line, '\0');
  return {words.begin(), words.end()};
}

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
