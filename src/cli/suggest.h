// The name a user most likely meant when they typed one that does not
// exist: "whoam" for "whoami", "shwo" for "show", "stauts" for "status".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The one name that starts with typed, else the nearest name within two
// edits (an insertion, a deletion, a change or two neighbours swapped),
// the earliest in names on a tie. None when nothing is that close, or when
// typed is so short that two edits would make it any word.
std::optional<std::string> Suggest(std::string_view typed, const std::vector<std::string>& names);

// The hint line that follows the usage at a console:
// `ruvelo: did you mean "whoami"?` and a line feed.
std::string DidYouMean(std::string_view name);

}  // namespace cli
