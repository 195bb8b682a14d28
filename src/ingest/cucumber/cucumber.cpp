/*
 * Turns Cucumber's JSON report into test results without building a document tree. Parse feeds a
 * reader through a stream buffer to the SAX parser, which calls reportBuilder for each event. The
 * builder keeps a stack of roles, one per open container, and uses it with the latest key to
 * decide where a value belongs. Closing a step adds it to its scenario, closing a scenario makes a
 * result, and closing a feature names the results and moves them into the report. Members may come
 * in any order, so values are only judged when their object closes.
 */
#include "ingest/cucumber/cucumber.h"

#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "ingest/report/output.h"
#include "json/json.h"
#include "json/sax_guard.h"

namespace cucumber {
namespace {

// A base::Reader as the stream the JSON parser reads, a piece at a time.
class readerBuffer final : public std::streambuf {
 public:
  explicit readerBuffer(base::Reader& in) : in_(in), buf_(64 * 1024) {}
  const base::Error& readError() const { return error_; }

 protected:
  // Once a read has failed, the buffer keeps reporting the end of input and does not read again.
  // The parser cannot tell that from a real end, so the error is kept for Parse to look at.
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (error_) return traits_type::eof();
    base::Result<size_t> n = in_.Read(buf_.data(), buf_.size());
    if (!n.ok()) error_ = n.error();
    if (!n.ok() || *n == 0) return traits_type::eof();
    setg(buf_.data(), buf_.data(), buf_.data() + *n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  base::Reader& in_;
  std::vector<char> buf_;
  base::Error error_;
};

// How bad a step's status is; a scenario takes its worst step's.
enum class rank : uint8_t { passed, skipped, notRun, failed };

// The enumerators of rank are compared with ">", so their order is the order of severity. A
// missing or unknown status counts as skipped.
rank rankOf(std::string_view status) {
  if (status == "passed") return rank::passed;
  if (status == "failed" || status == "ambiguous") return rank::failed;
  if (status == "pending" || status == "undefined") return rank::notRun;
  return rank::skipped;
}

// What an open container is in the report; anything else is ignored with
// all it holds.
enum class role : uint8_t { features, feature, elements, element, steps, step, result, ignored };

// One scenario, or a background whose steps count for the scenarios after it.
struct scenario {
  std::string name, keyword, type, id;
  int64_t line = 0;
  rank worst = rank::passed;
  int64_t nanoseconds = 0;
  std::string output;
  int64_t failedLine = 0;  // the line of the first failed step
};

// A step or hook while its object is open; line stays 0 when the report gives none.
struct step {
  std::string keyword, name, status, error;
  int64_t line = 0;
  int64_t nanoseconds = 0;
  std::string hook;  // "before" or "after" for a hook, empty for a step
};

class reportBuilder : public json::detail::SaxGuard {
 public:
  explicit reportBuilder(bool qualify) : qualify_(qualify) {}

  bool null() { return true; }
  bool boolean(bool) { return rootOpen(); }
  bool number_integer(number_integer_t v) { return number(static_cast<double>(v)); }
  bool number_unsigned(number_unsigned_t v) { return number(static_cast<double>(v)); }
  bool number_float(number_float_t v, const string_t&) { return number(v); }
  bool binary(binary_t&) { return true; }

  // Inside an object the latest key belongs to this value. Strings directly in an array meet a
  // role without a case and are dropped.
  bool string(string_t& v) {
    if (!rootOpen()) return false;
    switch (open_.back()) {
      case role::feature:
        if (key_ == "uri") uri_ = std::move(v);
        if (key_ == "name") feature_ = std::move(v);
        break;
      case role::element:
        if (key_ == "name") scenario_.name = std::move(v);
        if (key_ == "keyword") scenario_.keyword = std::move(v);
        if (key_ == "type") scenario_.type = std::move(v);
        if (key_ == "id") scenario_.id = std::move(v);
        break;
      case role::step:
        if (key_ == "keyword") step_.keyword = std::move(v);
        if (key_ == "name") step_.name = std::move(v);
        break;
      case role::result:
        if (key_ == "status") step_.status = std::move(v);
        if (key_ == "error_message") step_.error = std::move(v);
        break;
      default:
        break;
    }
    return true;
  }

  bool key(string_t& k) {
    key_ = std::move(k);
    return true;
  }

  bool start_object(std::size_t) {
    // Only an array may be the root, so an object here ends the parse with a message.
    if (open_.empty()) return notFeatures();
    if (!deeper()) return false;
    const role parent = open_.back();
    role r = role::ignored;
    if (parent == role::features) {
      r = role::feature;
      uri_.clear();
      feature_.clear();
      background_ = {};
      hasBackground_ = false;
    } else if (parent == role::elements) {
      r = role::element;
      scenario_ = {};
    } else if (parent == role::steps) {
      r = role::step;
      // Everything from the step before is reset, and the kind of list it stands in is carried
      // over.
      step_ = {.hook = hooks_};
    } else if (parent == role::step && key_ == "result") {
      r = role::result;
    }
    open_.push_back(r);
    return true;
  }

  bool end_object() {
    // The role is popped before the end handlers run; they work on the members, not on the stack.
    shallower();
    const role closed = open_.back();
    open_.pop_back();
    if (closed == role::step) endStep();
    if (closed == role::element) endScenario();
    if (closed == role::feature) endFeature();
    return true;
  }

  bool start_array(std::size_t) {
    // The root array is not counted as a level, and end_array leaves it out in the same way. The
    // two conditions must stay matched.
    if (!open_.empty() && !deeper()) return false;
    role r = role::ignored;
    if (open_.empty()) {
      r = role::features;
    } else if (open_.back() == role::feature && key_ == "elements") {
      r = role::elements;
    } else if (open_.back() == role::element && (key_ == "steps" || key_ == "before" || key_ == "after")) {
      r = role::steps;
      // For "before" and "after" the key itself becomes the hook's name in the output.
      hooks_ = key_ == "steps" ? "" : key_;
    }
    open_.push_back(r);
    return true;
  }

  bool end_array() {
    if (open_.size() > 1) shallower();
    open_.pop_back();
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 2: what"
    std::string what = e.what();
    if (const size_t at = what.find(": "); at != std::string::npos) what.erase(0, at + 2);
    // The parser counts bytes from 1 and the message counts from 0, so position 15 is reported as
    // byte 14.
    message_ = "JSON syntax error at byte " + std::to_string(position > 0 ? position - 1 : 0) + ": " + what;
    return false;
  }

  // An empty message means that neither the parser nor notFeatures stopped the parse, which leaves
  // the guard's own failure.
  base::Error failure() const { return message_.empty() ? SaxGuard::failure() : base::New(message_); }

  report::Report finish() { return std::move(report_); }

 private:
  bool qualify_;
  // Empty until the root array opens, which is how rootOpen recognises a value at the root.
  std::vector<role> open_;
  std::string key_;
  std::string uri_, feature_;
  scenario scenario_, background_;
  bool hasBackground_ = false;
  step step_;
  std::string hooks_;  // what the open step list holds: "before", "after" or empty for steps
  report::Report report_;
  std::vector<report::Result> scenarios_;  // of the feature being read
  // Runs parallel to scenarios_: endScenario adds one entry to both, and endFeature clears both.
  std::vector<int64_t> lines_;             // where each of them failed, or 0
  std::string message_;

  // A feature's name and file may follow its scenarios (cucumber-js writes
  // the members in alphabetical order), so they are qualified at its end.
  void endFeature() {
    for (size_t i = 0; i < scenarios_.size(); ++i) {
      report::Result& r = scenarios_[i];
      if (qualify_ && !feature_.empty()) r.Identifier.insert(0, feature_ + ".");
      if (r.Status == report::kFailed) r.Where = report::AddLocation(report_.Locations, {uri_, lines_[i]});
      report_.Results.push_back(std::move(r));
    }
    scenarios_.clear();
    lines_.clear();
  }

  bool notFeatures() {
    message_ = "the report is not an array of features";
    return false;
  }

  bool rootOpen() { return !open_.empty() || notFeatures(); }

  bool number(double v) {
    if (!rootOpen()) return false;
    const role r = open_.back();
    // The range is checked before the cast, because converting a double that does not fit an
    // int64_t is undefined. A line outside it becomes 0, which means unknown.
    if (r == role::element && key_ == "line") scenario_.line = static_cast<int64_t>(v >= 0 && v < 1e15 ? v : 0);
    if (r == role::step && key_ == "line") step_.line = static_cast<int64_t>(v >= 0 && v < 1e15 ? v : 0);
    if (r == role::result && key_ == "duration" && v > 0 && v < 1e18) step_.nanoseconds = static_cast<int64_t>(v);
    return true;
  }

  void endStep() {
    scenario& s = scenario_;
    const rank r = rankOf(step_.status);
    if (r > s.worst) s.worst = r;
    // A step that would overflow the sum is left out of it.
    if (s.nanoseconds < INT64_MAX - step_.nanoseconds) s.nanoseconds += step_.nanoseconds;
    if (r != rank::failed) return;
    // The first failed step with a known line wins. A failed hook without one leaves 0, so a later
    // step can still set it.
    if (s.failedLine == 0) s.failedLine = step_.line;
    std::string title = step_.hook.empty() ? step_.keyword + step_.name : step_.hook + " hook";
    if (step_.line > 0) title += " (line " + std::to_string(step_.line) + ")";
    s.output.append(base::TrimSpace(title)).append(": ").append(step_.status).append("\n");
    report::AppendLines(s.output, step_.error);
  }

  // The rows of an outline share a name, so endScenario adds the line to tell them apart. An id
  // such as "a;b;c;2" has four parts and marks a row, while "splitting;even" has two and does not.
  static bool isOutlineRow(const scenario& s) {
    if (s.keyword == "Scenario Outline" || s.keyword == "Scenario Template") return true;
    size_t parts = 1;
    for (const char c : s.id) parts += c == ';' ? 1 : 0;
    return parts > 2;
  }

  void endScenario() {
    if (scenario_.type == "background") {
      // The background makes no result of its own; it waits for the next scenario, which uses it
      // up.
      background_ = std::move(scenario_);
      hasBackground_ = true;
      return;
    }
    scenario s = std::move(scenario_);
    // Writers that report the background apart report it before each
    // scenario it ran for.
    if (hasBackground_) {
      if (background_.worst > s.worst) s.worst = background_.worst;
      s.nanoseconds += background_.nanoseconds;
      // The background ran first, so its output goes in front, and its failed line serves only
      // when the scenario has none.
      s.output.insert(0, background_.output);
      if (s.failedLine == 0) s.failedLine = background_.failedLine;
      hasBackground_ = false;
    }
    report::Result& r = scenarios_.emplace_back();
    r.Identifier = s.name;
    if (isOutlineRow(s)) r.Identifier += " (line " + std::to_string(s.line) + ")";
    // Whole milliseconds, rounded down: 6,500,000 ns gives 6.
    r.DurationMS = s.nanoseconds / 1'000'000;
    if (s.worst == rank::failed) {
      r.Status = report::kFailed;
      r.Output = std::move(s.output);
      // If no failed step had a line, the scenario's own line is used.
      lines_.push_back(s.failedLine > 0 ? s.failedLine : s.line);
    } else {
      lines_.push_back(0);
      // Pending and undefined steps end up as skipped here, like skipped ones.
      r.Status = s.worst == rank::passed ? report::kPassed : report::kSkipped;
    }
  }
};

}  // namespace

base::Result<report::Report> Parse(base::Reader& in, bool qualify) {
  readerBuffer buffer(in);
  std::istream stream(&buffer);
  reportBuilder builder(qualify);
  const bool ok = nlohmann::json::sax_parse(stream, &builder);
  // The read error comes first, since a broken read also reaches the parser as a document cut
  // short.
  if (buffer.readError()) return buffer.readError();
  if (!ok) return builder.failure();
  return builder.finish();
}

}  // namespace cucumber
