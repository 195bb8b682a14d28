// How parsers put a failure's texts together into a result's output, and
// find where it happened, the same way in every format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ingest/report/report.h"

namespace report {

// The text with line feeds removed at both ends and one line feed after
// it; nothing when no text is left.
void AppendLines(std::string& out, std::string_view text);

// "--- <label> ---", a line feed, the text with white space trimmed at both
// ends and a line feed; nothing when the trimmed text is empty. Captured
// streams are told apart from the failure this way.
void AppendSection(std::string& out, std::string_view label, std::string_view text);

// The first frame with a source line in a .NET stack trace:
// "   at Ns.Class.Method() in /src/Tests.cs:line 42". None when there is none.
Location StackTraceLocation(std::string_view trace);

// A failed result's output as .NET runners report a failure: its message,
// then its stack trace; its place, added to the table, is the trace's
// first source line.
void AppendFailure(Result& r, std::vector<Location>& table, std::string_view message, std::string_view stackTrace);

// The first "<file>.go:<line>: " that Go's testing package writes before a
// test's message, after the indentation. None when there is none.
Location GoOutputLocation(std::string_view output);

}  // namespace report
