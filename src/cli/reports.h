// Test reports as `utest` and `test sync` read them: files in argument
// order, or standard input, each through the report parser, merged into one
// run. Every failure here is a usage error (exit code 1).
#pragma once

#include <string>
#include <vector>

#include "base/context.h"
#include "base/result.h"
#include "cli/args.h"
#include "cli/command.h"
#include "ingest/report/attempts.h"
#include "ingest/report/report.h"

namespace cli {

// The reports of one invocation, merged in input order.
struct parsed {
  std::vector<std::string> formats;  // the format used for each input
  std::vector<report::Result> results;
  std::vector<std::string> errors;
  // Copying standard input to standard output failed; the input was still
  // read to its end.
  base::Error echoFailure;
  std::vector<report::Location> locations;  // the places that results' Where name
  std::vector<report::Flaky> flaky;  // tests whose attempts disagreed, each once in results

  // A package error or a failed test; a flaky test fails the run only when
  // flakyFails says so.
  bool failed(bool flakyFails) const;
  // The run's source label: each format once, in order of first
  // appearance, both Go forms as "go-test", joined with "+".
  std::string source() const;
};

// Reads the named files, or standard input without names; with echo on and
// quiet off, standard input is copied to standard output as it is read.
// Reading stops with ctx's error once ctx is done.
base::Result<parsed> readReports(const base::Context& ctx, App& app, const Args& files, const reportFlags& flags,
                                 bool echo);

}  // namespace cli
