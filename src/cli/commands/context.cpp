/*
 * Builds the `context` command, which fetches a briefing on the whole product in one session call
 * and prints it as Markdown. It takes no operands, and that is checked before a session is opened.
 */
#include "cli/app.h"
#include "cli/args.h"
#include "cli/groups.h"
#include "cli/ops/session.h"
#include "cli/render/context.h"

namespace cli {

Command contextCommand() {
  return Command{
      .name = "context",
      .summary = "product briefing for agents: structure, constraints, current work, open defects, testing",
      .run = [](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        if (base::Error e = noArgs("context", args)) return e;
        auto s = app.session();
        if (!s.ok()) return s.error();
        auto view = (*s)->Context(ctx);
        if (!view.ok()) return view.error();
        return app.emitMarkdown(*view, [&](base::Writer& w, output::Format) { return render::Context(w, *view); });
      },
  };
}

}  // namespace cli
