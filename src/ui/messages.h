#pragma once

#include <string>
#include <string_view>

#include "app/app.h"

namespace orvex::ui {

/// The text of a message key in the app's language, or the key itself when there is none.
std::string tr(const App& app, std::string_view key);

}  // namespace orvex::ui
