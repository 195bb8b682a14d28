/*
 * Builds the `doc` command: listing, showing and editing documents, linking them to other items,
 * and working with their revisions. Handlers check operands and flags, open a session, make one
 * call and print the answer. Commands that return a whole document share one print helper, which
 * has a separate path for a console. `doc get` stands apart: it hands out the raw content, to
 * standard output or to a file, and describes the outcome in a small view type of its own.
 */
#include <charconv>
#include <memory>
#include <optional>

#include "base/fs.h"
#include "base/text.h"
#include "cli/app.h"
#include "cli/args.h"
#include "cli/classify.h"
#include "cli/errors.h"
#include "cli/files.h"
#include "cli/groups.h"
#include "cli/ops/session.h"
#include "cli/render/documents.h"

namespace cli {
namespace {

struct docListOptions {
  std::string state, format, search;
};

// A 0 means the flag was not given; revision numbers start above 0, so it cannot be mistaken for a
// real one. With both at 0 the latest revision is compared with the one before.
struct docDiffOptions {
  int64_t from = 0, to = 0;
};

struct docCreateOptions {
  std::string title, format, state, component, capability, milestone;
  textFlags body;
};

// Several fields can be cleared with an empty value, so the strings alone cannot tell "clear it"
// from "not mentioned"; `given` holds that difference.
struct docUpdateOptions {
  std::string title, format, state, supersededBy, component, capability, milestone;
  textFlags body;
  flagsSet given;
};

struct docGetOptions {
  // 0 asks for the current content.
  int64_t revision = 0;
  std::string file;
};

// What doc get printed or wrote; the content only when it went nowhere else.
struct documentFileView {
  std::string Name;
  std::string File;
  // The size of the content, filled in even when Body is left empty because the content went to a
  // file.
  int64_t Bytes = 0;
  std::string Body;

  static constexpr auto Fields() {
    using json::field;
    using json::omitempty;
    // `file` and `body` vanish when empty, while `bytes` is kept even at 0, so an empty document
    // still yields a size. Content printed to standard output gives name, bytes and body; content
    // written to a file gives name, file and bytes.
    return json::fields(field("name", &documentFileView::Name), field("file", &documentFileView::File, omitempty),
                        field("bytes", &documentFileView::Bytes), field("body", &documentFileView::Body, omitempty));
  }
};

// A document as written commands and `doc show` print it.
base::Error emitDocument(App& app, const ops::DocumentDetail& d) {
  // At a console the document is drawn directly in the console's style and app.emit is not
  // involved; otherwise emit gets the value along with the plain renderer.
  if (app.atConsole()) return render::DocumentAtConsole(*app.io.Stdout, d, app.consoleStyle());
  return app.emit(d, [&](base::Writer& w, output::Format) { return render::Document(w, d); });
}

// A whole number greater than 0, or nothing.
std::optional<int64_t> revisionNumber(std::string_view text) {
  int64_t n = 0;
  // from_chars skips no blanks and accepts no plus sign, so " 3" and "+3" fail. It stops quietly
  // at the first character that is not a digit, which is why the end pointer is compared below.
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Three separate refusals: empty or overflowing text sets err, "3a" leaves end before the last
  // character, and "0" or "-2" parse well but are not greater than 0. "12" passes and gives 12.
  if (err != std::errc() || end != text.data() + text.size() || n <= 0) return std::nullopt;
  return n;
}

Command docList() {
  // Kept alive by the closures that capture it, since flag parsing and the handler both use it
  // after this function is done.
  auto o = std::make_shared<docListOptions>();
  return Command{
      .name = "doc list",
      .summary = "list documents",
      .flags =
          [o](FlagSet& fs) {
            fs.String("state", &o->state, "draft, current or superseded");
            fs.String("format", &o->format, "markdown, text, json, yaml, xml, proto, sql or graphql");
            fs.String("search", &o->search, "text in title or identifier");
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        if (base::Error e = noArgs("doc list", args)) return e;
        auto s = app.session();
        if (!s.ok()) return s.error();
        // Three strings in a row: state, format, search. Swapped arguments would compile and
        // simply filter by the wrong thing.
        auto list = (*s)->ListDocuments(ctx, o->state, o->format, o->search);
        if (!list.ok()) return usageIfInput(list.error());
        return app.emit(*list, [&](base::Writer& w, output::Format f) { return render::Documents(w, f, *list); });
      },
  };
}

Command docShow() {
  return Command{
      .name = "doc show",
      .args = "<DOC-3|ID>",
      .operands = {ValueCompletion::Product("documents")},
      .summary = "show a document with its content, links and comments",
      .run = [](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        auto ref = oneArg("doc show", "<identifier|ID>", args);
        if (!ref.ok()) return ref.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        auto detail = (*s)->ShowDocument(ctx, *ref);
        if (!detail.ok()) return detail.error();
        return emitDocument(app, *detail);
      },
  };
}

Command docCreate() {
  auto o = std::make_shared<docCreateOptions>();
  return Command{
      .name = "doc create",
      .summary = "create a document (owner role)",
      .flags =
          [o](FlagSet& fs) {
            fs.String("title", &o->title, "title (required)");
            fs.String("format", &o->format, "markdown (default), text, json, yaml, xml, proto, sql or graphql");
            fs.String("state", &o->state, "draft (default), current or superseded");
            fs.String("component", &o->component, "component the document belongs to");
            fs.String("capability", &o->capability, "capability the document belongs to");
            fs.String("milestone", &o->milestone, "milestone");
            o->body.bind(fs, "body", "the content, stored byte for byte");
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        if (base::Error e = noArgs("doc create", args)) return e;
        // Comes before the body is read, so a missing title does not first use up standard input.
        if (o->title.empty()) return usageError("--title is required");
        auto body = o->body.value(app, "body");
        if (!body.ok()) return body.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        // Empty strings stand for flags left out; the help texts above name the defaults for
        // format and state. Designated fields must keep the order of their declaration.
        auto detail = (*s)->CreateDocument(ctx, {.Title = o->title,
                                                 .Body = *body,
                                                 .Format = o->format,
                                                 .State = o->state,
                                                 .Component = o->component,
                                                 .Capability = o->capability,
                                                 .Milestone = o->milestone});
        if (!detail.ok()) return usageIfInput(detail.error());
        return emitDocument(app, *detail);
      },
  };
}

Command docUpdate() {
  auto o = std::make_shared<docUpdateOptions>();
  return Command{
      .name = "doc update",
      .args = "<DOC-3|ID>",
      .operands = {ValueCompletion::Product("documents")},
      .summary = "change a document; new content becomes a new revision (owner role)",
      .flags =
          [o](FlagSet& fs) {
            fs.String("title", &o->title, "new title");
            fs.String("format", &o->format, "new format");
            fs.String("state", &o->state, "draft, current or superseded");
            fs.String("superseded-by", &o->supersededBy, "the replacing document, e.g. DOC-4 (with --state superseded)");
            fs.String("component", &o->component, "component (empty clears it)");
            fs.String("capability", &o->capability, "capability (empty clears it)");
            fs.String("milestone", &o->milestone, "milestone (empty clears it)");
            o->body.bind(fs, "body", "new content, replacing the whole body");
            // Lets the handler ask by flag name what was really on the command line.
            o->given.bind(fs);
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        auto ref = oneArg("doc update", "<DOC-3|ID> [--body-file FILE] [--state …] [--title …] …", args);
        if (!ref.ok()) return ref.error();
        // Yields a body only if one was asked for. Changing just the title must not send an empty
        // text, because a sent body replaces the whole content.
        auto body = o->given.optionalText(app, o->body, "body");
        if (!body.ok()) return body.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        const flagsSet& given = o->given;
        // Sends only what was given: `--milestone ""` travels as an empty value and clears the
        // milestone, while leaving the flag out keeps it. The lookup uses the flag's spelling,
        // hence "superseded-by" with a hyphen beside the field SupersededBy.
        auto detail = (*s)->UpdateDocument(ctx, {.Ref = *ref,
                                                 .Title = given.optional("title", o->title),
                                                 .Body = *body,
                                                 .Format = given.optional("format", o->format),
                                                 .State = given.optional("state", o->state),
                                                 .Component = given.optional("component", o->component),
                                                 .Capability = given.optional("capability", o->capability),
                                                 .Milestone = given.optional("milestone", o->milestone),
                                                 .SupersededBy = given.optional("superseded-by", o->supersededBy)});
        if (!detail.ok()) return usageIfInput(detail.error());
        return emitDocument(app, *detail);
      },
  };
}

Command docDelete() {
  auto o = std::make_shared<confirmOptions>();
  return Command{
      .name = "doc delete",
      .args = "<DOC-3|ID>",
      .operands = {ValueCompletion::Product("documents")},
      .summary = "delete a document with all its revisions (owner role)",
      .flags = [o](FlagSet& fs) { fs.Bool("yes", &o->yes, "confirm the deletion"); },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        auto ref = oneArg("doc delete", "<identifier|ID> --yes", args);
        if (!ref.ok()) return ref.error();
        // Stands before the session is opened, so without --yes no request to delete can go out.
        // The wording names the revisions because they go with the document.
        if (base::Error e = confirmDelete("a document and all its revisions", o->yes)) return e;
        auto s = app.session();
        if (!s.ok()) return s.error();
        auto deleted = (*s)->DeleteDocument(ctx, *ref);
        if (!deleted.ok()) return deleted.error();
        // Printed from what the delete call returned, as the document can no longer be fetched by
        // then.
        return emitDeleted(app, "document", {deleted->ID, deleted->Identifier, deleted->Title});
      },
  };
}

// Serves both `doc link` and `doc unlink`; the word sets the command's name, its usage text and
// the direction of the change. The handler captures a copy of the word, because the parameter is a
// reference that may not outlive this call.
Command docLink(const std::string& word, const std::string& summary) {
  return Command{
      .name = "doc " + word,
      .args = "<DOC-3> <FR-12|SC-3|test>…",
      .operands = {ValueCompletion::Product("documents"), ValueCompletion::Product("requirements")},
      .summary = summary,
      .run = [word](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        // At least one target is needed after the document.
        if (args.size() < 2) return usageError("usage: ruvelo doc " + word + " <DOC-3> <FR-12|SC-3|test identifier>…");
        auto s = app.session();
        if (!s.ok()) return s.error();
        // `doc link DOC-3 FR-12 SC-3` gives "DOC-3", the list {"FR-12", "SC-3"} and false; the
        // same words after `unlink` give true. Each word is a reference of its own here and the
        // words are not joined.
        auto detail = (*s)->LinkDocument(ctx, {args[0], Args(args.begin() + 1, args.end()), word == "unlink"});
        if (!detail.ok()) return usageIfInput(detail.error());
        return emitDocument(app, *detail);
      },
  };
}

Command docRevisions() {
  return Command{
      .name = "doc revisions",
      .args = "<DOC-3|ID>",
      .operands = {ValueCompletion::Product("documents")},
      .summary = "list a document's revisions",
      .run = [](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        auto ref = oneArg("doc revisions", "<identifier|ID>", args);
        if (!ref.ok()) return ref.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        auto list = (*s)->DocumentRevisions(ctx, *ref);
        if (!list.ok()) return list.error();
        // The renderer receives the format here, as for `doc list`, since both print lists.
        return app.emit(*list, [&](base::Writer& w, output::Format f) { return render::Revisions(w, f, *list); });
      },
  };
}

Command docDiff() {
  auto o = std::make_shared<docDiffOptions>();
  return Command{
      .name = "doc diff",
      .args = "<DOC-3|ID>",
      .operands = {ValueCompletion::Product("documents")},
      .summary = "compare two revisions of a document (default: the latest with the one before)",
      .flags =
          [o](FlagSet& fs) {
            fs.Int("from", &o->from, "older revision");
            fs.Int("to", &o->to, "newer revision");
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        auto ref = oneArg("doc diff", "<identifier|ID> [--from N] [--to N]", args);
        if (!ref.ok()) return ref.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        // From and to go through unchecked, including the 0 of a flag not given; choosing the
        // default pair is left to this call.
        auto diff = (*s)->DocumentDiff(ctx, *ref, o->from, o->to);
        if (!diff.ok()) return diff.error();
        return app.emit(*diff, [&](base::Writer& w, output::Format) { return render::Diff(w, *diff); });
      },
  };
}

Command docRestore() {
  return Command{
      .name = "doc restore",
      .args = "<DOC-3|ID> <revision>",
      .operands = {ValueCompletion::Product("documents"), {}},
      .summary = "make an earlier revision current again, as a new revision (owner role)",
      .run = [](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        // Exactly two words, since the second one must be the revision.
        if (args.size() != 2) return usageError("usage: ruvelo doc restore <DOC-3|ID> <revision>");
        const std::optional<int64_t> revision = revisionNumber(args[1]);
        // Reported before a session is opened; the word is quoted so that blanks or an empty
        // operand show up in the message.
        if (!revision) return usageError(base::Quote(args[1]) + " is not a revision number");
        auto s = app.session();
        if (!s.ok()) return s.error();
        // History is kept: the old content is added as a new revision and those in between remain.
        auto detail = (*s)->RestoreDocument(ctx, {args[0], *revision});
        if (!detail.ok()) return usageIfInput(detail.error());
        return emitDocument(app, *detail);
      },
  };
}

Command docGet() {
  auto o = std::make_shared<docGetOptions>();
  return Command{
      .name = "doc get",
      .args = "<DOC-3|ID>",
      .operands = {ValueCompletion::Product("documents")},
      .summary = "print a document's content byte for byte, or write it to a file",
      .noPager = true,
      .flags =
          [o](FlagSet& fs) {
            fs.Int("revision", &o->revision, "an earlier revision instead of the current content");
            fs.String("file", &o->file, "write to this file instead of stdout", FlagSet::Completion::File());
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        auto ref = oneArg("doc get", "<identifier|ID> [--revision N] [--file PATH]", args);
        if (!ref.ok()) return ref.error();
        auto s = app.session();
        if (!s.ok()) return s.error();
        // Fetches the content before the target path is touched, so an unknown document or
        // revision leaves no new directory behind.
        auto file = (*s)->DocumentFileOf(ctx, *ref, o->revision);
        if (!file.ok()) return file.error();
        // Body is left empty for now. Only the branch for standard output fills it, so content
        // written to a file is not repeated in structured output.
        documentFileView view{file->Name, "", static_cast<int64_t>(file->Body.size())};
        if (o->file.empty()) {
          view.Body = file->Body;
          // Byte for byte: nothing added, not even a final line feed.
          return app.emit(view, [&](base::Writer& w, output::Format) { return w.Write(file->Body); });
        }
        // Resolved against the app's working directory before the parent is taken: in /work,
        // "out/spec.md" becomes /work/out/spec.md with the parent /work/out. The message below
        // therefore shows the full path.
        view.File = base::AbsPath(app.io.Cwd, o->file);
        const std::string dir = base::DirName(view.File);
        // Missing parent directories are created, as the write below needs the target directory to
        // exist. The error is wrapped so that it names the directory.
        if (base::Error e = base::MkdirAll(dir, 0755)) return base::Wrap(e, "create " + dir + ": " + e.Message());
        if (base::Error e = writeFileAtomic(ctx, view.File, file->Body)) return e;
        // Only reached once the file is written. Control characters in the name are escaped
        // because it comes from the service and could otherwise upset the terminal.
        return app.emit(view, [&](base::Writer& w, output::Format) {
          return w.Write(base::EscapeControls(view.Name) + " written to " + view.File + "\n");
        });
      },
  };
}

}  // namespace

// Gathers the subcommands in display order. docLink is called twice with a different word, and the
// word must be exactly "unlink" for links to be removed; any other word adds them.
Command docGroup() {
  return Command{
      .name = "doc",
      .summary = "documents: protocols, schemas and other texts that define the product",
      .subs = {docList(), docShow(), docCreate(), docUpdate(), docDelete(),
               docLink("link", "link a document to requirements, constraints or test cases (owner role)"),
               docLink("unlink", "remove a document's links to requirements, constraints or test cases (owner role)"),
               docRevisions(), docDiff(), docRestore(), docGet()},
  };
}

}  // namespace cli
