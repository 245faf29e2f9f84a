#pragma once

#include "app/app.h"

namespace orvex {

/// Fills the app with made-up data in place of a refresh. Its times count back from `app.now`.
void load_demo_data(App& app);

}  // namespace orvex
