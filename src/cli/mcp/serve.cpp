/*
 * Builds a tool server from an offer and runs a blocking loop that turns each transport event into
 * a call on the server's protocol, until an event ends the session.
 */
#include "cli/mcp/serve.h"

#include "buildinfo/buildinfo.h"
#include "cli/mcp/stdio.h"

namespace mcp {

std::unique_ptr<Server> New(Offer offer, std::function<void(std::string)> send) {
  auto s = std::make_unique<Server>(buildinfo::String(), std::move(offer.instructions), std::move(send));
  for (Tool& t : offer.tools) s->registerTool(std::move(t));
  return s;
}

base::Error Serve(const base::Context& ctx, Offer offer, base::Reader& in, base::Writer& out) {
  // Declared before the server because the send callback keeps a reference to it: locals are
  // destroyed in reverse order, so the server is gone before the transport it writes to.
  StdioTransport transport(in, out);
  const std::unique_ptr<Server> server =
      New(std::move(offer), [&transport](std::string message) { transport.send(message); });
  Protocol& protocol = server->protocol();
  while (true) {
    StdioTransport::Event e = transport.next(ctx);
    switch (e.kind) {
      case StdioTransport::Event::line:
        protocol.receive(ctx, e.text);
        break;
      case StdioTransport::Event::tooLong:
        protocol.refuse("message longer than " + std::to_string(kMaxLine) + " bytes");
        break;
      case StdioTransport::Event::end:
        protocol.drain();
        return {};
      case StdioTransport::Event::done:
        protocol.cancelAll();
        return {};
      case StdioTransport::Event::failed:
        protocol.cancelAll();
        return e.err;
    }
  }
}

}  // namespace mcp
