#include <exception>

#include "cli/report.h"
#include "cli/run.h"
#include "platform/child.h"
#include "platform/environment.h"

int main(int argc, char** argv) {
  int code = 1;
  try {
    code = orvex::run(orvex::platform::start_program(argc, argv));
  } catch (const std::exception& error) {
    code = orvex::exit_code(orvex::Error{error.what()});
  }
  // Title jobs, git and scans may still be running, so static objects must not be destroyed under
  // them. Nothing is buffered that an ordinary exit would flush.
  orvex::platform::end_program(code);
}
