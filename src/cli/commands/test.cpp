/*
 * Builds the `test` command group for listing, showing, syncing and linking test cases. The
 * builders that take flags keep their options in a shared_ptr held by both the flags and the run
 * callback, so the struct outlives the builder, and flags must be parsed before run reads them.
 * Each run callback opens the app's session, makes one call on it and passes the result to emit or
 * emitMarkdown with a render callback. Failures come back as errors before anything is emitted.
 */
#include <memory>

#include "cli/app.h"
#include "cli/args.h"
#include "cli/classify.h"
#include "cli/errors.h"
#include "cli/groups.h"
#include "cli/ops/session.h"
#include "cli/render/quality.h"
#include "cli/render/test_runs.h"
#include "cli/reports.h"

namespace cli {
namespace {

// Flags that are not given reach ListTestCases as these defaults: empty strings and a limit of 0.
struct testListOptions {
  bool automatic = false, manual = false;
  std::string component, capability, search;
  int64_t limit = 0;
};

struct testSyncOptions {
  reportFlags report;
  std::string capability, component, pyramidLevel, req;
  bool dryRun = false;
};

// At least one of the three must be non-empty before LinkTestCase is called; several may be given
// together.
struct testLinkOptions {
  std::string req, capability, component;
};

Command testList() {
  auto o = std::make_shared<testListOptions>();
  return Command{
      .name = "test list",
      .summary = "list test cases",
      .flags =
          [o](FlagSet& fs) {
            fs.Bool("automatic", &o->automatic, "only automatic test cases");
            fs.Bool("manual", &o->manual, "only manual test cases");
            fs.String("component", &o->component, "component name or ID");
            fs.String("capability", &o->capability, "capability name or ID");
            fs.String("search", &o->search, "text in title or test identifier");
            fs.Int("limit", &o->limit, "show at most N items");
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        // Stray arguments and conflicting flags are settled before the session is opened, so a
        // wrong command line fails without needing one.
        if (base::Error e = noArgs("test list", args)) return e;
        if (o->automatic && o->manual) return usageError("--automatic and --manual are mutually exclusive");
        auto s = app.session();
        if (!s.ok()) return s.error();
        // With neither flag the mode is empty. Both flags together were turned away above, so the
        // order of the two tests here does not matter.
        const std::string mode = o->automatic ? "automatic" : o->manual ? "manual" : "";
        auto list = (*s)->ListTestCases(ctx, {mode, o->component, o->capability, o->search, o->limit});
        if (!list.ok()) return usageIfInput(list.error());
        // The callback refers to the local list, so it is valid only while this run call lasts;
        // emit must not keep it.
        return app.emit(*list, [&](base::Writer& w, output::Format f) { return render::TestCases(w, f, *list); });
      },
  };
}

// Needs no shared options because it has no flags: oneArg yields either the single operand or the
// error to return.
Command testShow() {
  return Command{
      .name = "test show",
      .args = "<test identifier|short ID|ID>",
      .summary = "show one test case with covered requirements, results and defects",
      .run = [](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        auto ref = oneArg("test show", "<test identifier|short ID|ID>", args);
        if (!ref.ok()) return ref.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        auto detail = (*s)->ShowTestCase(ctx, *ref);
        if (!detail.ok()) return detail.error();
        return app.emitMarkdown(*detail, [&](base::Writer& w, output::Format) { return render::TestCase(w, *detail); });
      },
  };
}

Command testSync() {
  auto o = std::make_shared<testSyncOptions>();
  return Command{
      .name = "test sync",
      .args = "[report files…]",
      .operands = {ValueCompletion::File()},
      .summary = "create automatic test cases for tests in a report that have none (developer role)",
      .flags =
          [o](FlagSet& fs) {
            o->report.bind(fs, "do not copy stdin to stdout");
            fs.String("capability", &o->capability, "capability (name or ID) to file new test cases under");
            fs.String("component", &o->component, "component (name or ID) to file new test cases under");
            fs.String("pyramid-level", &o->pyramidLevel, "pyramid level (name or ID) of new test cases, e.g. unit");
            fs.String("req", &o->req, "requirement the new test cases verify, e.g. FR-12");
            fs.Bool("dry-run", &o->dryRun, "list the test cases that would be created");
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        // The session comes before the reports, so a failure to open it returns before any report,
        // stdin included, has been read.
        auto s = app.session();
        if (!s.ok()) return s.error();
        auto run = readReports(ctx, app, args, o->report, false);
        if (!run.ok()) return run.error();
        // A report without tests is an error rather than an empty sync, so SyncTestCases is not
        // called without identifiers.
        if (run->results.empty()) return usageError("the report contains no tests");
        // A dry run takes the same path as a real one; DryRun travels in the request instead of
        // branching here.
        ops::TestSync in{.Capability = o->capability,
                         .Component = o->component,
                         .PyramidLevel = o->pyramidLevel,
                         .Requirement = o->req,
                         .DryRun = o->dryRun};
        // Only the identifiers are used, in report order and with duplicates kept. They are moved
        // out, so the results must not be read for them afterwards.
        for (report::Result& r : run->results) in.Identifiers.push_back(std::move(r.Identifier));
        auto synced = (*s)->SyncTestCases(ctx, in);
        if (!synced.ok()) return usageIfInput(synced.error());
        return app.emit(*synced, [&](base::Writer& w, output::Format) { return render::Sync(w, *synced); });
      },
      .details = reportFormatsHelp,
  };
}

// Serves both `link` and `unlink`: word completes the command's name and also picks the direction.
// It is captured by value because run is called after this function has returned.
Command testLink(const std::string& word, const std::string& summary) {
  auto o = std::make_shared<testLinkOptions>();
  return Command{
      .name = "test " + word,
      .args = "<test identifier|short ID>",
      .summary = summary,
      .flags =
          [o](FlagSet& fs) {
            fs.String("req", &o->req, "requirement, e.g. FR-12");
            fs.String("capability", &o->capability, "capability name or ID");
            fs.String("component", &o->component, "component name or ID");
          },
      .run = [o, word](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        const std::string name = "test " + word;
        // The count is checked here rather than with oneArg so that the usage line can show the
        // flags, e.g. "usage: ruvelo test unlink <test> [--req FR-12] …".
        if (args.size() != 1) {
          return usageError("usage: ruvelo " + name + " <test> [--req FR-12] [--capability \u2026] [--component \u2026]");
        }
        if (o->req.empty() && o->capability.empty() && o->component.empty()) {
          return usageError("give --req, --capability or --component");
        }
        auto s = app.session();
        if (!s.ok()) return s.error();
        // The last field is true only for the word "unlink"; another word would link. The fields
        // are positional, so their order has to match the request type.
        auto detail = (*s)->LinkTestCase(ctx, {args[0], o->req, o->capability, o->component, word == "unlink"});
        if (!detail.ok()) return usageIfInput(detail.error());
        return app.emitMarkdown(*detail, [&](base::Writer& w, output::Format) { return render::TestCase(w, *detail); });
      },
  };
}

}  // namespace

// Each testLink call makes its own options object, so flags parsed for `link` do not show up in
// `unlink`.
Command testGroup() {
  return Command{
      .name = "test",
      .summary = "test cases",
      .subs = {testList(), testShow(), testSync(),
               testLink("link", "link a test case to a requirement, capability or component (developer role)"),
               testLink("unlink", "remove a test case's link to a requirement, capability or component (developer role)")},
  };
}

}  // namespace cli
