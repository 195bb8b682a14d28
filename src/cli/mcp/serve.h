// `ruvelo mcp`: the catalogue served over standard input and output.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/context.h"
#include "base/io.h"
#include "cli/mcp/server.h"
#include "cli/mcp/tool.h"

namespace mcp {

// A server with the catalogue: the read tools and, unless readOnly, the
// write tools. send writes one message line.
std::unique_ptr<Server> New(std::function<base::Result<std::shared_ptr<ops::Session>>()> newSession, bool readOnly,
                            std::function<void(std::string)> send);

// Serves one session over in and out. The end of the input, a pipe closed
// by the peer and a done context end it normally (calls still running are
// answered at the end of the input, cancelled otherwise); failing to read
// or write ends it with that error. The streams are never closed.
base::Error Serve(const base::Context& ctx, std::function<base::Result<std::shared_ptr<ops::Session>>()> newSession,
                  bool readOnly, base::Reader& in, base::Writer& out);

}  // namespace mcp
