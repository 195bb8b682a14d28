// Go test output: the test2json event stream of `go test -json` and the text
// of `go test` and `go test -v`, turned into the neutral report. Both read
// their input line by line; a line longer than kMaxLine is an error.
#pragma once

#include <string_view>

#include "base/io.h"
#include "base/result.h"
#include "ingest/report/report.h"

namespace gotest {

// The JSON event stream. Lines that are not events are ignored, except the
// text line "FAIL\t<pkg> [build failed]" that Go before 1.24 writes for a
// package that does not compile; a stream without a single event is an
// error.
base::Result<report::Report> ParseJSON(base::Reader& in, bool qualify);

// The text output, verbose or not. Input without a test frame, a result or a
// package error is an error.
base::Result<report::Report> ParseText(base::Reader& in, bool qualify);

// Whether an output text is one of the framing lines the test runner writes
// around a test ("=== RUN", "--- FAIL:", ...), after leading spaces.
bool isFrame(std::string_view text);

// Whether a line, white space around it ignored, is a test2json event: a JSON
// object whose "Action" is one that test2json writes.
bool IsEvent(std::string_view line);

}  // namespace gotest
