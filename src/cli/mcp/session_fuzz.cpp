// Fuzzes a whole MCP session: the input is the lines a peer sends to a
// server with every tool registered, whose calls cannot get a session (as
// when no server is configured), so each tool call ends in an error result
// without reaching the network. Every line the server writes must be one
// JSON object.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/io.h"
#include "cli/mcp/catalogue.h"
#include "cli/mcp/serve.h"
#include "json/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  base::StringReader in(std::string(reinterpret_cast<const char*>(data), size));
  base::StringWriter out;
  auto noSession = []() -> base::Result<std::shared_ptr<ops::Session>> {
    return base::New("no server configured");
  };
  base::Result<mcp::Offer> everything = mcp::Choose(mcp::Tools({noSession}), {});
  if (!everything.ok() || mcp::Serve(base::Context(), std::move(*everything), in, out)) std::abort();
  const std::string& sent = out.str();
  for (size_t start = 0; start < sent.size();) {
    const size_t end = sent.find('\n', start);
    if (end == std::string::npos) std::abort();  // a message without its line end
    base::Result<json::Document> message = json::Parse(std::string_view(sent).substr(start, end - start));
    if (!message.ok() || !message->is_object()) std::abort();
    start = end + 1;
  }
  return 0;
}
