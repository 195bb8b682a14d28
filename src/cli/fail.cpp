/*
 * Turns a command's error into output on standard error and the exit code. The kind of error
 * decides both: a silent exit prints nothing, and the others are written as a JSON object or as
 * text, depending on the chosen format.
 */
#include "base/text.h"
#include "cli/app.h"
#include "cli/errors.h"
#include "cli/ops/errors.h"
#include "cli/output/json.h"
#include "client/errors.h"
#include "json/json.h"

namespace cli {
namespace {

int exitCode(const base::Error& err) {
  // Tested first so that a code chosen by the command wins: exitErr(1, ...) around a 404 gives 1,
  // not 3.
  if (const auto* e = err.As<exitError>()) return e->code;
  const auto* api = err.As<client::APIError>();
  if ((api != nullptr && api->StatusCode == 404) || err.As<ops::NotFoundError>() != nullptr) return 3;
  if (err.As<ops::AmbiguousError>() != nullptr) return 1;
  return 2;
}

}  // namespace

int App::fail(const base::Error& err) {
  if (const auto* s = err.As<silentExit>()) return s->code;
  const int code = exitCode(err);
  const auto* api = err.As<client::APIError>();
  if (format == output::Format::json) {
    json::Value inner = json::Value::object();
    if (api != nullptr) {
      inner["code"] = api->Code;
      inner["message"] = api->Message;
    } else {
      inner["message"] = err.Message();
    }
    (void)output::WriteJSONValue(*io.Stderr, json::Value{{"error", std::move(inner)}});
    return code;
  }
  // Messages carry the service's own texts: their control characters are
  // shown, not obeyed. The JSON form above is escaped already.
  std::string text = base::EscapeControls(err.Message());
  // Added after escaping, since EscapeControls could alter the hint's own line feed.
  if (api != nullptr && api->StatusCode == 401) {
    text += "\n(the token is missing, invalid, expired or revoked: run `ruvelo login`)";
  } else if (api != nullptr && api->StatusCode == 403) {
    text += "\n(not permitted for your role in this product; ask a product owner)";
  }
  (void)io.Stderr->Write("ruvelo: " + text + "\n");
  return code;
}

}  // namespace cli
