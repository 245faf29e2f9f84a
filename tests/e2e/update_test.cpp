/*
 * Runs the updater script with a scripted `curl` and checks that an installer is run when its
 * digest matches and refused otherwise. The fixture publishes a good pair of installer and digest;
 * a test then spoils one of them and updates again. Its helpers also check the exit status, the
 * messages and the emptied temporary folder.
 */
#include <gmock/gmock.h>

#include "platform/files.h"
#include "support/linux/machine.h"

namespace orvex::test {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;

class Update : public testing::Test {
 protected:
  /// The stand-in `curl` serves the files of the home folder, and only over HTTPS.
  Update() {
    machine.allow("sh");
    machine.allow("sha256sum");
    machine.script("curl", R"([ "$1 $2 $3 $4" = "--proto =https --tlsv1.2 -LsSf" ] || exit 9
                              if [ "$6" = -o ]; then cp "${5##*/}" "$7"; else cat "${5##*/}"; fi)");
    publish("echo installed");
  }

  // Writes both files together so that they agree; a test that wants a mismatch changes one of
  // them afterwards.
  void publish(const std::string& installer) {
    machine.home.write("installer", installer);
    machine.home.write("digest", machine.run({"sha256sum", "installer"}).out);
  }

  platform::ChildResult update() {
    auto result = machine.run({ORVEX_UPDATER});
    // Checked after successful and failed runs alike, so the updater has to clean up on its error
    // paths too.
    EXPECT_THAT(platform::list_folder(machine.env["TMPDIR"]), IsEmpty());
    return result;
  }

  void expect_nothing_run(const std::string& reason) {
    const auto result = update();
    EXPECT_EQ(result.status_text, "exit status: 1");
    // The default installer prints this word, so its absence shows that the installer did not run.
    EXPECT_THAT(result.out, testing::Not(HasSubstr("installed")));
    EXPECT_THAT(result.err, testing::AllOf(HasSubstr(reason), HasSubstr("reinstall from source")));
  }

  Machine machine;
};

TEST_F(Update, AMatchingDigestRunsTheInstallerAndReportsItsOutcome) {
  const auto result = update();
  EXPECT_TRUE(result.success) << result.err;
  // A SHA-256 digest is 64 hex digits; the file name that `sha256sum` adds after them is cut off.
  EXPECT_THAT(result.out, HasSubstr(machine.home.read("digest").substr(0, 64)));
  EXPECT_THAT(result.out, testing::EndsWith("installed\n"));
  // This installer has a matching digest and does run. Its status 4 is reported as status 1 with a
  // message.
  publish("exit 4");
  expect_nothing_run("Update failed");
}

TEST_F(Update, AnUnverifiedInstallerIsNeverRun) {
  // The addition is a shell comment, so the altered installer would still print `installed` if it
  // were run.
  machine.home.append("installer", " # altered");
  expect_nothing_run("does not match");
  machine.home.remove("digest");
  expect_nothing_run("does not match");
  // Now the published and the computed digest are both empty. A plain comparison would find them
  // equal, yet the update must be refused.
  machine.home.write("digest", "");
  machine.script("sha256sum", "true");
  expect_nothing_run("does not match");
  machine.home.remove("installer");
  expect_nothing_run("Download failed");
}

TEST_F(Update, ABuildWithoutAddressesSaysSo) {
  const auto result = machine.orvex({"--update"});
  EXPECT_EQ(result.status_text, "exit status: 1");
  EXPECT_THAT(result.err, HasSubstr("no update address"));
}

}  // namespace
}  // namespace orvex::test
