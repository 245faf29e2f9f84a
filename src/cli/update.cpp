/*
 * Fetches an installer script with curl into a temporary file, compares its digest with one
 * fetched from a second address, and runs it with sh only when the two are equal. run_update owns
 * the temporary file, and download_and_run turns each outcome into an exit code. A program that
 * cannot be started is reported apart from one that ran and failed.
 */
#include "cli/update.h"

#include <fmt/core.h>

#include "base/text.h"
#include "base/version.h"
#include "cli/report.h"
#include "platform/child.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace orvex {
namespace {

using platform::Command;
using platform::run_child;
using platform::Streams;

int fail_with_hint(std::string_view reason) {
  platform::write_stderr(fmt::format(
      "{}\n  reinstall from source: git pull && scripts/run --version && cmake --install "
      "build/release\n",
      reason));
  return 1;
}

int cannot_run(std::string_view program, const Error& error) {
  return exit_code(Error{fmt::format("cannot run {}: {}", program, error.text)});
}

// "=https" allows no other protocol, also when -L follows a redirect. With -f an HTTP error makes
// curl fail, so an error page is not taken for the file, and -S keeps error messages in spite of
// -s.
Command curl(std::string_view address) {
  return {.program = "curl",
          .arguments = {"--proto", "=https", "--tlsv1.2", "-LsSf", std::string(address)},
          .timeout = std::chrono::minutes(1)};
}

/// The first field of a program's output, when it is a digest; else the empty text.
std::string digest_in(const Result<platform::ChildResult>& child) {
  if (!child || !child->success) return "";
  std::string_view field = up_to_white_space(trim_start(child->out));
  // The tools mark a line in which they escaped the file's name.
  if (field.starts_with('\\')) field.remove_prefix(1);
  // Lower case lets digests from different tools be compared as text.
  const std::string digest = ascii_lower(field);
  const bool is_hex = digest.find_first_not_of("0123456789abcdef") == std::string::npos;
  // The empty text passes the hex test, so the length has to be checked too: 256 bits make 64 hex
  // digits.
  return is_hex && digest.size() == 64 ? digest : "";
}

// sha256sum is tried when shasum is missing or fails. If neither works the result is empty, which
// the caller treats as a mismatch.
std::string show_digest(const Path& file) {
  auto tool = run_child({"shasum", {"-a", "256", file}});
  if (!tool || !tool->success) tool = run_child({"sha256sum", {file}});
  if (tool) (void)platform::write_stdout(tool->out);
  return digest_in(tool);
}

int download_and_run(const UpdateAddresses& addresses, const Path& installer) {
  Command download = curl(addresses.installer);
  download.arguments.insert(download.arguments.end(), {"-o", installer});
  // curl's messages go straight to the terminal here, whereas the digest's download is captured
  // for digest_in to read.
  download.streams = Streams::Inherited;
  const auto downloaded = run_child(download);
  if (!downloaded) return cannot_run("curl", downloaded.error());
  if (!downloaded->success)
    return fail_with_hint("\nDownload failed. You can also update manually:");

  const std::string digest = show_digest(installer);
  // The empty digest must be ruled out first: with no digest tool and a failed digest download,
  // both sides would be empty and so equal.
  if (digest.empty() || digest != digest_in(run_child(curl(addresses.digest)))) {
    return fail_with_hint(
        "\nThe installer's SHA-256 digest does not match the digest published with the release.");
  }

  const auto ran =
      run_child({.program = "sh", .arguments = {installer}, .streams = Streams::Inherited});
  if (!ran) return cannot_run("sh", ran.error());
  return ran->success ? 0 : fail_with_hint("\nUpdate failed. You can also update manually:");
}

}  // namespace

int run_update(const UpdateAddresses& addresses) {
  (void)platform::write_stdout(fmt::format("orvex v{} — checking for updates...\n\n", VERSION));
  if (addresses.installer.empty() || addresses.digest.empty()) {
    return fail_with_hint("This build has no update address. You can update manually:");
  }
  const auto installer = platform::create_temp_file("orvex-installer-", ".sh");
  if (!installer) return exit_code(installer.error());
  // The code is kept so that the installer is removed after success and failure alike.
  const int code = download_and_run(addresses, *installer);
  platform::remove_file(*installer);
  return code;
}

}  // namespace orvex
