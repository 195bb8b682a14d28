#include "cli/reports.h"

#include <algorithm>
#include <unordered_set>

#include "base/fd_stream.h"
#include "base/fs.h"
#include "base/heap.h"
#include "base/text.h"
#include "cli/app.h"
#include "cli/errors.h"
#include "ingest/formats.h"
#include "ingest/ingest.h"
#include "ingest/report/attempts.h"

namespace cli {

namespace {

// Standard input, copied to standard output as it is read, so the test
// output stays visible when the command sits in a pipe. When standard
// output fails (the reader downstream is gone), copying stops and the input
// is still read whole; the failure is kept for the end.
class echoReader final : public base::Reader {
 public:
  echoReader(base::Reader& in, base::Writer& out) : in_(in), out_(out) {}
  base::Result<size_t> Read(char* buf, size_t size) override {
    base::Result<size_t> n = in_.Read(buf, size);
    if (n.ok() && *n > 0 && !failure_) failure_ = out_.Write(std::string_view(buf, *n));
    if (failure_.Is(base::ErrCanceled())) return failure_;
    return n;
  }

  const base::Error& failure() const { return failure_; }

 private:
  base::Reader& in_;
  base::Writer& out_;
  base::Error failure_;
};

base::Error checkFlags(const reportFlags& flags) {
  if (ingest::FindFormat(flags.format) == nullptr) return usageErr(ingest::UnknownFormat(flags.format));
  if (flags.style != report::kStylePackage && flags.style != report::kStyleName) {
    return usageError("--identifier-style must be \"package\" or \"name\"");
  }
  return base::Error();
}

// Parses one input and adds it to the run; a failure names the input.
base::Error add(parsed& run, base::Reader& in, const std::string& name, const reportFlags& flags) {
  base::Result<ingest::Parsed> p = ingest::Parse(in, flags.format, flags.style);
  if (!p.ok()) return usageErr(base::Wrap(p.error(), name + ": " + p.error().Message()));
  run.formats.push_back(std::move(p->Format));
  // The places of this input's results follow those of the inputs before.
  if (!p->Report.Locations.empty()) {
    const auto offset = static_cast<uint32_t>(run.locations.size());
    for (report::Result& r : p->Report.Results) r.Where += r.Where != 0 ? offset : 0;
    std::move(p->Report.Locations.begin(), p->Report.Locations.end(), std::back_inserter(run.locations));
  }
  if (run.results.empty()) {
    run.results = std::move(p->Report.Results);  // taken over whole rather than moved one by one
  } else {
    std::move(p->Report.Results.begin(), p->Report.Results.end(), std::back_inserter(run.results));
  }
  std::move(p->Report.Errors.begin(), p->Report.Errors.end(), std::back_inserter(run.errors));
  return base::Error();
}

}  // namespace

bool parsed::failed(bool flakyFails) const {
  if (!errors.empty() || (flakyFails && !flaky.empty())) return true;
  std::unordered_set<std::string_view> flakyTests;
  for (const report::Flaky& f : flaky) flakyTests.insert(f.Identifier);
  return std::any_of(results.begin(), results.end(), [&](const report::Result& r) {
    return r.Status == report::kFailed && !flakyTests.contains(r.Identifier);
  });
}

std::string parsed::source() const {
  std::vector<std::string> labels;
  for (const std::string& format : formats) {
    const std::string label = format == report::kGoJSON || format == report::kGoText ? "go-test" : format;
    if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
  }
  return base::Join(labels, "+");
}

base::Result<parsed> readReports(const base::Context& ctx, App& app, const Args& files, const reportFlags& flags,
                                 bool echo) {
  if (base::Error e = checkFlags(flags)) return e;
  base::PrepareHeapForLargeInput();
  parsed run;
  if (files.empty()) {
    echoReader echoed(*app.io.Stdin, *app.io.Stdout);
    base::Reader& in = echo && !flags.quiet ? static_cast<base::Reader&>(echoed) : *app.io.Stdin;
    if (base::Error e = add(run, in, "stdin", flags)) return e;
    run.echoFailure = echoed.failure();
  }
  for (const std::string& name : files) {
    base::FileReader in(base::AbsPath(app.io.Cwd, name), ctx);
    if (base::Error e = in.Open()) return usageErr(e);
    base::Error e = add(run, in, name, flags);
    if (in.ReadError()) return usageErr(in.ReadError());
    if (e) return e;
  }
  // A rerun tool's report of the tests it ran again comes after the first:
  // tests are told apart across the inputs, not within each.
  run.flaky = report::MergeAttempts(run.results, ingest::kMaxOutput);
  return run;
}

}  // namespace cli
