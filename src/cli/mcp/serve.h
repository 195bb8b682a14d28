// `ruvelo mcp`: the chosen tools of the catalogue served over standard
// input and output.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/context.h"
#include "base/io.h"
#include "cli/mcp/choice.h"
#include "cli/mcp/server.h"

namespace mcp {

// A server with the offer's tools and instructions. send writes one
// message line.
std::unique_ptr<Server> New(Offer offer, std::function<void(std::string)> send);

// Serves one session of the offer over in and out. The end of the input, a
// pipe closed by the peer and a done context end it normally (calls still
// running are answered at the end of the input, cancelled otherwise);
// failing to read or write ends it with that error. The streams are never
// closed.
base::Error Serve(const base::Context& ctx, Offer offer, base::Reader& in, base::Writer& out);

}  // namespace mcp
