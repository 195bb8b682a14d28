// The seed file shipped with the mock service, compiled into it.
#pragma once

#include <string_view>

namespace mock {

std::string_view EmbeddedSeed();

}  // namespace mock
