#include "cli/args.h"

#include "base/fs.h"
#include "base/text.h"
#include "cli/app.h"
#include "cli/errors.h"
#include "ingest/formats.h"
#include "json/indent.h"
#include "json/json.h"

namespace cli {

void textFlags::bind(FlagSet& fs, std::string_view name, std::string_view usage) {
  fs.String(name, &text, usage);
  fs.String(std::string(name) + "-file", &file, "read " + std::string(name) + " from a file, or - for stdin",
            FlagSet::Completion::File());
}

base::Result<std::string> textFlags::value(App& app, std::string_view name) const {
  const std::string n(name);
  // Judged by content, not by presence: an empty text flag next to a file flag is no conflict, and
  // the file is used.
  if (!text.empty() && !file.empty()) return usageError("--" + n + " and --" + n + "-file are mutually exclusive");
  if (file.empty()) return text;
  // The prefix maps the flag onto the reader's syntax: "-" becomes "@-" for standard input,
  // "dod.md" becomes "@dod.md".
  base::Result<std::string> data = readData(app, "@" + file);
  if (!data.ok()) return usageErr(base::Wrap(data.error(), "--" + n + "-file: " + data.error().Message()));
  return data;
}

bool flagsSet::has(std::initializer_list<std::string_view> names) const {
  for (std::string_view name : names) {
    // Without a bound flag set every name counts as not given.
    if (fs != nullptr && fs->IsSet(name)) return true;
  }
  return false;
}

std::optional<std::string> flagsSet::optional(std::string_view name, const std::string& value) const {
  if (!has({name})) return std::nullopt;
  return value;
}

base::Result<std::optional<std::string>> flagsSet::optionalText(App& app, const textFlags& t,
                                                                std::string_view name) const {
  // Either flag of the pair counts as given. If neither was, nothing is read, so standard input
  // stays untouched.
  if (!has({name, std::string(name) + "-file"})) return std::optional<std::string>();
  base::Result<std::string> v = t.value(app, name);
  if (!v.ok()) return v.error();
  // An empty text is still a present value, which lets an update clear a field.
  return std::optional<std::string>(std::move(*v));
}

void reportFlags::bind(FlagSet& fs, std::string_view quietUsage) {
  fs.String("format", &format, "report format: " + ingest::FormatNames(", ", " or "));
  fs.String("identifier-style", &style,
            "how test identifiers are built: \"package\" (pkg/path.TestName, classname.name) or \"name\" (TestName)");
  fs.Bool("quiet", &quiet, quietUsage);
}

std::string reportFormatsHelp() {
  constexpr size_t kIndent = 12;
  const std::string indent(kIndent, ' ');
  std::string text = "Report formats (--format; auto tells them apart by the report's beginning):\n";
  for (const ingest::ReportFormat& f : ingest::Formats()) {
    if (f.parse == nullptr) continue;
    std::string first = "  " + std::string(f.name) + " ";
    if (first.size() < kIndent) first.append(kIndent - first.size(), ' ');
    text += base::Wrap(std::string(f.writtenBy), 80, first, indent);
    text += base::Wrap("test identifiers: " + std::string(f.qualified) + "; with --identifier-style name: " +
                           std::string(f.bare),
                       80, indent, indent);
  }
  return text;
}

base::Result<std::string> readData(App& app, std::string_view arg) {
  // Must precede the general "@" case, which would otherwise look for a file named "-".
  if (arg == "@-") return base::ReadAll(*app.io.Stdin);
  if (arg.starts_with("@")) return base::ReadFile(base::AbsPath(app.io.Cwd, arg.substr(1)));
  return std::string(arg);
}

base::Error writeBody(base::Writer& w, std::string_view body) {
  const std::string_view trimmed = base::TrimSpace(body);
  if (trimmed.empty()) return base::Error();
  if (base::Error e = json::Check(trimmed)) {
    // JSON too deep for any reader here is refused; other text is shown.
    if (e.Is(json::ErrTooDeep())) return e;
    return w.Write(std::string(trimmed) + "\n");
  }
  if (base::Error e = json::WriteIndented(w, trimmed)) return e;
  return w.Write("\n");
}

base::Error noArgs(std::string_view command, const Args& args) {
  if (args.empty()) return base::Error();
  return usageError(std::string(command) + " takes no arguments");
}

base::Result<std::string> oneArg(std::string_view command, std::string_view synopsis, const Args& args) {
  if (args.size() != 1) return usageError("usage: ruvelo " + std::string(command) + " " + std::string(synopsis));
  return args[0];
}

base::Result<std::pair<std::string, std::string>> statusArgs(std::string_view command, const Args& args) {
  if (args.size() < 2) return usageError("usage: ruvelo " + std::string(command) + " <item> <status>");
  // "FR-12 In Progress" gives the item "FR-12" and the status "In Progress", so a status of
  // several words needs no quotes.
  return std::pair{args[0], base::Join(Args(args.begin() + 1, args.end()), " ")};
}

base::Result<std::string> joinedRef(std::string_view usage, const Args& args) {
  // Trimmed after joining, so arguments made only of blanks count as missing.
  const std::string ref(base::TrimSpace(base::Join(args, " ")));
  if (ref.empty()) return usageError("usage: ruvelo " + std::string(usage));
  return ref;
}

base::Error confirmDelete(std::string_view what, bool yes) {
  if (yes) return base::Error();
  return usageError("deleting " + std::string(what) + " cannot be undone; pass --yes to confirm");
}

std::string yesNo(bool b) { return b ? "yes" : "no"; }

std::string withSource(std::string_view value, std::string_view source) {
  if (value.empty() || source.empty()) return std::string(value);
  return std::string(value) + "  [" + std::string(source) + "]";
}

base::Error emitDeleted(App& app, std::string_view kind, const ops::Ref& ref) {
  // The format is ignored because table and Markdown share this one sentence.
  return app.emit(ref, [&](base::Writer& w, output::Format) {
    return w.Write("Deleted " + std::string(kind) + " " + base::Quote(ref.Title) + ".\n");
  });
}

}  // namespace cli
