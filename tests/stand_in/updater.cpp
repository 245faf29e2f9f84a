// `orvex --update` as built with update addresses.
#include "cli/update.h"

int main() {
  return orvex::run_update({"https://updates.invalid/installer", "https://updates.invalid/digest"});
}
