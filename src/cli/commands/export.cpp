/*
 * Fetches the product specification and, when a documents directory is given, the contents of the
 * documents, then prints or writes them. The two fetches run side by side; after both succeed, the
 * document files are written first and the specification follows, to stdout or to the --file path.
 * One exportView gathers what was done and goes to app.emit in both cases. The flag setup and the
 * run lambda share one options object through a shared_ptr, so the flags must be parsed before the
 * run reads it.
 */
#include <memory>

#include "base/concurrently.h"
#include "base/fs.h"
#include "base/text.h"
#include "cli/app.h"
#include "cli/args.h"
#include "cli/files.h"
#include "cli/groups.h"
#include "cli/ops/session.h"

namespace cli {
namespace {

struct exportOptions {
  bool tasks = false, drafts = false;
  std::string file, documents;
};

// What export printed or wrote; the Markdown only when it went nowhere else.
struct exportView {
  std::string ProductID;
  // Has no omitempty, so an export without tasks still says so with false.
  bool Tasks = false;
  std::string SHA256;
  // Absolute path of the specification. It stays empty when the text went to stdout, and omitempty
  // then drops the field.
  std::string File;
  std::string Markdown;
  std::vector<std::string> Documents;

  static constexpr auto Fields() {
    using json::field;
    using json::omitempty;
    return json::fields(field("product_id", &exportView::ProductID), field("tasks", &exportView::Tasks),
                        field("sha256", &exportView::SHA256), field("file", &exportView::File, omitempty),
                        field("markdown", &exportView::Markdown, omitempty),
                        field("documents", &exportView::Documents, omitempty));
  }
};

// Writes the exported documents' contents to dir, one file each, and
// returns the paths written. Every name is checked before the folder is
// created; files of other names are left alone. An interrupt stops the
// writing between files, each file left old or new.
base::Result<std::vector<std::string>> writeDocumentFiles(const base::Context& ctx, App& app,
                                                          const std::vector<ops::DocumentFile>& files,
                                                          const std::string& dir) {
  const std::string target = base::AbsPath(app.io.Cwd, dir);
  if (base::Error e = base::MkdirAll(target, 0755)) return base::Wrap(e, "create " + target + ": " + e.Message());
  std::vector<std::string> written;
  for (const ops::DocumentFile& f : files) {
    if (base::BaseName(f.Name) != f.Name) return base::New("refusing to write a document as " + base::Quote(f.Name));
    if (base::Error e = ctx.Err()) return e;
    const std::string path = base::JoinPath(target, f.Name);
    if (base::Error e = writeFileAtomic(ctx, path, f.Body)) return e;
    written.push_back(path);
  }
  // The count goes to stderr because stdout may be carrying the specification itself. With JSON
  // the paths are reported in the documents field instead.
  if (!written.empty() && app.format != output::Format::json) {
    (void)app.io.Stderr->Write(std::to_string(written.size()) + " document file(s) written to " + target + "\n");
  }
  return written;
}

}  // namespace

Command exportCommand() {
  auto o = std::make_shared<exportOptions>();
  return Command{
      .name = "export",
      .summary =
          "export the product structure, documents, constraints and requirements as a Markdown specification",
      .flags =
          [o](FlagSet& fs) {
            fs.Bool("tasks", &o->tasks, "include tasks");
            fs.Bool("drafts", &o->drafts, "include draft documents");
            fs.String("file", &o->file, "write the specification to this file instead of stdout",
                      FlagSet::Completion::File());
            fs.String("documents", &o->documents,
                      "write each listed document's content to its own file in this directory (FR-907)",
                      FlagSet::Completion::Directory());
          },
      .run = [o](const base::Context& ctx, App& app, const Args& args) -> base::Error {
        if (base::Error e = noArgs("export", args)) return e;
        auto s = app.session();
        if (!s.ok()) return s.error();
        // The specification and the documents' contents (the current ones,
        // and with drafts, the drafts) are fetched at once.
        std::optional<std::pair<std::string, ops::SpecificationView>> spec;
        // Stays empty when no documents directory was given.
        std::vector<ops::DocumentFile> files;
        // Each task stores into a variable of its own, so the two need no lock. The captures by
        // reference rely on the tasks ending before this call returns.
        if (base::Error e = base::Concurrently({
                [&] { return base::Store((*s)->Specification(ctx, o->tasks, o->drafts), spec); },
                [&] {
                  // Without --documents this task succeeds at once and fetches nothing.
                  if (o->documents.empty()) return base::Error();
                  return base::Store((*s)->ExportedDocumentFiles(ctx, o->drafts), files);
                },
            })) {
          return e;
        }
        // Dereferencing spec depends on the error check above, since the first task is what fills
        // it.
        const std::string& markdown = spec->first;
        const ops::SpecificationView& summary = spec->second;
        // Filled by position, so the first three fields of exportView must stay in this order.
        // File, Markdown and Documents start empty and are set below as the options ask.
        exportView view{summary.ProductID, summary.Tasks, summary.SHA256};
        if (!o->documents.empty()) {
          // Runs before the specification is put out, so a failure here ends the command with no
          // specification printed or written.
          auto written = writeDocumentFiles(ctx, app, files, o->documents);
          if (!written.ok()) return written.error();
          view.Documents = std::move(*written);
        }
        if (o->file.empty()) {
          // The text goes into the view only on this path; with --file the view names the file
          // instead.
          view.Markdown = markdown;
          return app.emit(view, [&](base::Writer& w, output::Format) { return w.Write(markdown); });
        }
        view.File = base::AbsPath(app.io.Cwd, o->file);
        if (base::Error e = writeFileAtomic(ctx, view.File, markdown)) return e;
        return app.emit(view, [&](base::Writer& w, output::Format) {
          return w.Write("Specification written to " + view.File + "\n");
        });
      },
  };
}

}  // namespace cli
