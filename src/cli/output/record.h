// Key/value results (version, login, whoami, init, update): a title and
// labelled values for people, or a JSON value for scripts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/io.h"
#include "cli/output/format.h"
#include "json/json.h"

namespace output {

struct Field {
  std::string Label;
  std::string Value;
};

// md: a level-2 title heading and one bullet per field; json: the JSON
// value only; table: "label:" and the value, aligned. Empty values show as
// "-".
base::Error Record(base::Writer& w, Format f, std::string_view title, const std::vector<Field>& fields,
                   const json::Value& value);

}  // namespace output
