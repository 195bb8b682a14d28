/*
 * Builds the `comment` command, whose `add` subcommand sends a Markdown text to the item named by
 * the operands. Flag parsing fills a shared options object, which the handler then reads; operands
 * and text are checked before a session is opened.
 */
#include <memory>

#include "base/text.h"
#include "cli/app.h"
#include "cli/args.h"
#include "cli/classify.h"
#include "cli/errors.h"
#include "cli/groups.h"
#include "cli/ops/session.h"
#include "cli/render/doc.h"

namespace cli {
namespace {

struct commentOptions {
  std::string type;
  textFlags body;
};

}  // namespace

Command commentGroup() {
  // Both closures hold this pointer by value, so the options outlive this function and the
  // addresses given to the flag set stay valid.
  auto o = std::make_shared<commentOptions>();
  return Command{
      .name = "comment",
      .summary = "comments on any item",
      .subs = {Command{
          .name = "comment add",
          .args = "<FR-12|ref>",
          .summary = "add a Markdown comment to a requirement, task, constraint, defect, test case, capability or component",
          .flags =
              [o](FlagSet& fs) {
                fs.String("type", &o->type,
                          "requirement, task, constraint, defect, test_case, capability or component (needed unless "
                          "the ref is an identifier like FR-12)");
                o->body.bind(fs, "body", "comment text (Markdown)");
              },
          .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
            // Checked before the body is read, since `--body-file -` could otherwise wait for
            // input that has nowhere to go.
            if (args.empty()) return usageError("usage: ruvelo comment add <FR-12|ref> --body-file -");
            auto body = o->body.value(app, "body");
            if (!body.ok()) return body.error();
            // Trimming serves only this test; the text is sent as it was written.
            if (base::TrimSpace(*body).empty()) return usageError("the comment is empty: pass --body or --body-file");
            auto s = app.session();
            if (!s.ok()) return s.error();
            auto result = (*s)->AddComment(ctx, {base::Join(args, " "), o->type, *body});
            if (!result.ok()) return usageIfInput(result.error());
            return app.emit(*result, [&](base::Writer& w, output::Format) { return render::Comment(w, *result); });
          },
      }},
  };
}

}  // namespace cli
