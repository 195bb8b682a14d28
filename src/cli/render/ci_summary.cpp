/*
 * Builds the job summary and the annotations as strings and leaves writing them to the caller.
 * JobSummary appends its sections in order to one string, and each cappedList measures that same
 * string, so what earlier sections take is gone for later ones. Report text goes through codeSpan,
 * fencedBlock or oneLine first, so that it cannot break the Markdown around it. Annotations works
 * apart from this, with its own limit and escaping.
 */
#include "cli/render/ci_summary.h"

#include <algorithm>
#include <map>

#include "base/text.h"
#include "cli/render/table.h"
#include "cli/render/test_run_texts.h"

namespace render {
namespace {

constexpr size_t kShownLines = 5;
constexpr size_t kShownLineBytes = 200;
// Room kept for the headings and the lines that say what a cut list left
// out, so that they fit whatever the lists took.
constexpr size_t kClosingRoom = 2048;

// In UTF-8 the bytes after a character's first have 10 as their top two bits.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string_view cutAt(std::string_view text, size_t max) {
  if (text.size() <= max) return text;
  // text[end] is the first byte dropped; while it continues a character, the cut moves back to
  // that character's start. If a two-byte character sits at bytes 199 and 200 and max is 200, the
  // result is 199 bytes and the character goes whole. The early return above guarantees that
  // text[end] exists.
  size_t end = max;
  while (end > 0 && isContinuationByte(text[end])) --end;
  return text.substr(0, end);
}

// Inline code that no backtick of the text can end early.
std::string codeSpan(std::string_view text) {
  const std::string line = oneLine(text);
  size_t longest = 0, run = 0;
  for (const char c : line) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  // Markdown closes a code span at a run of backticks as long as the opening one, so one more than
  // the longest run inside cannot match: a text with two in a row gets three.
  const std::string fence(longest + 1, '`');
  // A backtick at either edge would join the fence and lengthen it. Markdown removes one space
  // from each side again when both are there, so the padding does not show.
  const bool pad = line.starts_with('`') || line.ends_with('`');
  return fence + (pad ? " " : "") + line + (pad ? " " : "") + fence;
}

// A fenced block that no line of the text can close early.
std::string fencedBlock(std::string_view text, std::string_view indent) {
  size_t longest = 0, run = 0;
  for (const char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  // Three is the least that opens a fenced block; a run of four in the text makes the fence five.
  const std::string fence(std::max<size_t>(3, longest + 1), '`');
  std::string out = std::string(indent) + fence + "\n";
  size_t start = 0;
  // A final line feed adds no empty line, as start then equals the size and the loop ends. The
  // indent goes on the fences too, which keeps the block inside a list item.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out.append(indent).append(text.substr(start, end - start)).append("\n");
    start = end + 1;
  }
  return out + std::string(indent) + fence + "\n";
}

// A list that takes items while the summary has room, and then says how
// many it left out.
class cappedList {
 public:
  // Both the string and the characters behind what are borrowed and must outlive the list.
  cappedList(std::string& out, std::string_view what) : out_(out), what_(what) {}
  void add(const std::string& item) {
    // Once one item is left out, so are those after it, even short ones, so the items shown are
    // the first ones without holes. An item goes in while the total stays below 1048576 - 2048 =
    // 1046528 bytes.
    if (left_ == 0 && out_.size() + item.size() + kClosingRoom < kMaxJobSummary) {
      out_ += item;
    } else {
      ++left_;
    }
  }
  // The closing line is written when the list goes out of scope, so the scope decides where it
  // lands: it must end before anything that belongs after the list is appended.
  ~cappedList() {
    if (left_ > 0) out_ += "- \u2026 and " + std::to_string(left_) + " more " + std::string(what_) + " not shown\n";
  }
  // A copy would write the closing line a second time.
  cappedList(const cappedList&) = delete;
  cappedList& operator=(const cappedList&) = delete;

 private:
  std::string& out_;
  std::string_view what_;
  size_t left_ = 0;
};

std::string location(const FailedTest& t) { return t.File + ":" + std::to_string(t.Line); }

void writeOutcome(std::string& out, const ops::TestRunView& v) {
  if (!v.Report) {
    out += "Nothing to upload.\n";
    return;
  }
  const client::TestRunReport& r = *v.Report;
  // Tested before Recorded, so a dry run is reported as one whatever Recorded says.
  if (r.DryRun) {
    out += r.Campaign ? "Dry run against " + oneLine(campaignLabel(r)) + " \u2014 nothing recorded.\n"
                      : "Dry run \u2014 no active campaign, nothing would be recorded.\n";
  } else if (r.Recorded) {
    out += "Recorded in " + oneLine(campaignLabel(r)) + ": " + std::to_string(counter(r, "updated")) + " updated, " +
           std::to_string(counter(r, "unchanged")) + " unchanged";
    const int64_t created = counter(r, "defects_created"), reused = counter(r, "defects_reused");
    // The defect counts appear together or not at all: 0 created and 2 reused still shows both.
    if (created + reused > 0) {
      out += ", defects: " + std::to_string(created) + " created, " + std::to_string(reused) + " reused";
    }
    out += ".\n";
  } else {
    out += "No active campaign \u2014 results not recorded.\n";
  }
}

void writeUnrecorded(std::string& out, const ops::TestRunView& v) {
  if (!v.Report || v.Report->DryRun) return;
  std::map<std::string, int64_t> counted;
  bool headed = false;
  {
    // This inner scope ends the list before the per-reason counts below are appended, so its
    // closing line comes ahead of them.
    cappedList list(out, "tests");
    for (const client::TestRunOutcome& o : v.Report->Results) {
      const std::string_view reason = unrecordedReason(o.Outcome);
      if (reason.empty()) continue;
      // The heading waits for the first outcome that has a reason, so a run without any gets no
      // empty section.
      if (!headed) {
        out += "\n#### Not recorded\n\n";
        headed = true;
      }
      // Failed tests are named one by one; the rest are only tallied by reason, so 40 with the
      // same reason take one line. The map puts the reasons in sorted order.
      if (o.Status == "failed") {
        list.add("- " + codeSpan(o.TestIdentifier) + " failed: " + std::string(reason) + "\n");
      } else {
        ++counted[std::string(reason)];
      }
    }
  }
  for (const auto& [reason, n] : counted) out += "- " + std::to_string(n) + " other tests: " + reason + "\n";
}

}  // namespace

std::string FirstLines(std::string_view output) {
  std::string out;
  size_t start = 0;
  // Empty lines count towards the five as well.
  for (size_t n = 0; n < kShownLines && start < output.size(); ++n) {
    size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    out.append(cutAt(output.substr(start, end - start), kShownLineBytes)).append("\n");
    start = end + 1;
  }
  return out;
}

std::string JobSummary(const ops::TestRunView& v, const std::vector<FailedTest>& failed) {
  const ops::StatusCounts& n = v.Parsed;
  std::string out = "### ruvelo utest\n\n";
  out += std::to_string(n.Passed + n.Failed + n.Skipped) + " tests parsed: " + std::to_string(n.Passed) + " passed, " +
         std::to_string(n.Failed) + " failed, " + std::to_string(n.Skipped) + " skipped";
  if (!v.Flaky.empty()) out += ", " + std::to_string(v.Flaky.size()) + " flaky";
  out += ".\n";
  writeOutcome(out, v);
  if (!v.Errors.empty()) {
    out += "\n#### Errors\n\n";
    cappedList list(out, "errors");
    // Just the error's first line is shown; without a line feed find gives npos and substr takes
    // the whole text.
    for (const std::string& e : v.Errors) list.add("- " + codeSpan(e.substr(0, e.find('\n'))) + "\n");
  }
  if (!failed.empty()) {
    out += "\n#### Failed tests\n\n";
    cappedList list(out, "failed tests");
    for (const FailedTest& t : failed) {
      // The item is put together whole before add sees it, so it is shown or left out as a unit
      // and a fence is never left open. The two-space indent makes the output block part of the
      // bullet.
      std::string item = "- " + codeSpan(t.Identifier);
      if (!t.File.empty()) item += " at " + codeSpan(location(t));
      item += "\n";
      if (!t.FirstLines.empty()) item += fencedBlock(t.FirstLines, "  ");
      list.add(item);
    }
  }
  if (!v.Flaky.empty()) {
    out += "\n#### Flaky tests\n\n";
    cappedList list(out, "flaky tests");
    for (const ops::FlakyTest& f : v.Flaky) list.add("- " + codeSpan(f.TestIdentifier) + ": " + attemptsText(f) + "\n");
  }
  writeUnrecorded(out, v);
  return out;
}

namespace {

// A workflow command's property value, and its message, escaped as the
// runner reads them.
std::string escapeData(std::string_view text, bool property) {
  // The percent sign is escaped too, or a literal "%0A" in the text would be read back as a line
  // feed. Colon and comma delimit properties and are escaped there alone: "a,b:50%" becomes
  // "a%2Cb%3A50%25" as a property and "a,b:50%25" as a message.
  std::string out;
  for (const char c : text) {
    if (c == '%') {
      out += "%25";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else if (property && c == ':') {
      out += "%3A";
    } else if (property && c == ',') {
      out += "%2C";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string Annotations(const std::vector<FailedTest>& failed) {
  std::string out;
  size_t written = 0, more = 0;
  for (const FailedTest& t : failed) {
    // A failure without a file or a positive line has nowhere to be shown and is not counted as
    // left out either.
    if (t.File.empty() || t.Line <= 0) continue;
    // With 13 located failures, 10 are annotated and the last line reports 3 more.
    if (written == kMaxAnnotations) {
      ++more;
      continue;
    }
    ++written;
    std::string message = oneLine(t.Identifier) + " failed";
    const std::string first = oneLine(t.FirstLines.substr(0, t.FirstLines.find('\n')));
    if (!first.empty()) message += ": " + first;
    out += "::error file=" + escapeData(oneLine(t.File), true) + ",line=" + std::to_string(t.Line) +
           "::" + escapeData(message, false) + "\n";
  }
  // No leading "::", so the runner takes this as ordinary log text.
  if (more > 0) out += "ruvelo: " + std::to_string(more) + " more failed tests are not annotated\n";
  return out;
}

}  // namespace render
