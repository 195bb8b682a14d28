// Fuzzes the event stream parser, and checks the event decoder against a
// general JSON parser: a line that is a JSON object whose known members have
// the right types must decode to the same texts.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "ingest/gotest/event.h"
#include "ingest/gotest/gotest.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The decoded member as the general parser sees it: absent or null gives
// the empty text; false when it has another type.
bool member(const nlohmann::json& object, const char* name, std::string* text) {
  text->clear();
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  *text = it->get<std::string>();
  return true;
}

void compareWithGeneralParser(std::string_view line) {
  gotest::eventDecoder decoder;
  gotest::event ev;
  const bool decoded = decoder.Decode(line, &ev);
  // The general parser rejects invalid UTF-8 and unpaired surrogates, which
  // the decoder replaces, takes a NUL byte for the end of the input, and
  // skips a byte order mark, which the decoder does not see.
  if (!base::ValidUTF8(line) || line.find("\\u") != std::string_view::npos ||
      line.find('\0') != std::string_view::npos || line.starts_with("\xEF\xBB\xBF")) {
    return;
  }
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return;
  std::string action, output, test;
  if (!member(j, "Action", &action) || !member(j, "Output", &output) || !member(j, "Test", &test)) return;
  for (const char* name : {"Package", "ImportPath", "OutputType", "FailedBuild"}) {
    std::string ignored;
    if (!member(j, name, &ignored)) return;
  }
  if (auto it = j.find("Elapsed"); it != j.end() && !it->is_null() && !it->is_number()) return;
  // The general parser keeps one of duplicate members, not always the last.
  if (line.find("\"Action\"") != line.rfind("\"Action\"") || line.find("\"Output\"") != line.rfind("\"Output\"") ||
      line.find("\"Test\"") != line.rfind("\"Test\"")) {
    return;
  }
  check(decoded);
  check(ev.Action == action && ev.Output == output && ev.Test == test);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  base::StringReader in{input};
  base::Result<report::Report> r = gotest::ParseJSON(in, true);
  if (r.ok()) {
    for (const report::Result& result : r->Results) {
      check(result.Status == report::kPassed || result.Status == report::kFailed || result.Status == report::kSkipped);
      check(result.Status == report::kFailed || result.Output.empty());
    }
  }
  compareWithGeneralParser(input);
  return 0;
}
