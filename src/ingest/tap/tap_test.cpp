/*
 * Feeds whole TAP streams, held in strings, to tap::Parse and compares the report or the error
 * message that comes back. One test reads nested subtests with YAML blocks, one a flat stream with
 * comments, and the last a table of streams that must fail, then a run that bails out. That table
 * cuts two of its cases out of kNode by byte count, so an edit to the sample's first lines shifts
 * the offsets expected there.
 */
#include "ingest/tap/tap.h"

#include <gtest/gtest.h>

#include <string>

#include "ingest/report/testing.h"

namespace tap {
namespace {

base::Result<report::Report> parse(std::string stream) {
  base::StringReader in(std::move(stream));
  return Parse(in, true);
}

// Node's test runner: subtests indented under their parent, YAML after each.
constexpr std::string_view kNode = R"tap(TAP version 13
# Subtest: math
    # Subtest: adds
    ok 1 - adds
      ---
      duration_ms: 0.49
      ...
    not ok 2 - subtracts
      ---
      duration_ms: 1.7
      location: '/src/calc.test.js:5:11'
      error: |-
        2 !== 1
      ...
    1..2
not ok 1 - math
  ---
  duration_ms: 3
  ...
ok 2 - later # SKIP not ready
not ok 3 - someday # TODO
ok 4 - escaped \# hash # todo: done early
1..4
# tests 5
)tap";

TEST(TAP, SubtestsYAMLAndDirectives) {
  base::Result<report::Report> r = parse(std::string(kNode));
  ASSERT_TRUE(r.ok()) << r.error().Message();
  // The duration loses its fraction, 1.7 giving 1, and the YAML loses the six spaces of its own
  // indent, so the line under error keeps two.
  report::Result subtracts{"math/subtracts", "failed",
                           "duration_ms: 1.7\nlocation: '/src/calc.test.js:5:11'\nerror: |-\n  2 !== 1\n", 1};
  // Where is 1 for the report's first location, which has index 0 in Locations.
  subtracts.Where = 1;
  EXPECT_EQ(r->Results, (std::vector<report::Result>{
                            {"math/adds", "passed", "", 0},
                            subtracts,
                            {"math", "failed", "duration_ms: 3\n", 3},
                            {"later", "skipped", "", 0},
                            {"someday", "skipped", "", 0},
                            {"escaped # hash", "passed", "", 0},
                        }));
  // The column, 11 in the sample, is not kept.
  EXPECT_EQ(r->Locations, (std::vector<report::Location>{{"/src/calc.test.js", 5}}));
  EXPECT_TRUE(r->Errors.empty());
}

TEST(TAP, CommentsAfterAFailureAreItsOutput) {
  // bats: the plan first, diagnostics as comments.
  base::Result<report::Report> r = parse(
      "1..3\nok 1 adds\n# not part of a pass\nnot ok 2 splits\n# (in test file calc.bats, line 11)\n"
      "#   failed\nok 3\n");
  ASSERT_TRUE(r.ok()) << r.error().Message();
  // One space after the # goes with it, so "#   failed" keeps two.
  report::Result splits{"splits", "failed", "(in test file calc.bats, line 11)\n  failed\n", 0};
  splits.Where = 1;
  EXPECT_EQ(r->Results,
            (std::vector<report::Result>{{"adds", "passed", "", 0}, splits, {"test 3", "passed", "", 0}}));
  EXPECT_EQ(r->Locations, (std::vector<report::Location>{{"calc.bats", 11}}));
}

TEST(TAP, ABrokenOrCutStreamIsAnErrorWithItsPlace) {
  // Offsets count from zero. A missing plan or test is placed at the end of the input: three lines
  // of five bytes make 15. An unclosed block is placed at its first line, so kNode cut at 95 names
  // byte 67, where the "---" line starts.
  const struct {
    std::string stream, error;
  } cases[] = {
      {"", "no TAP test lines found (was the input produced by a TAP producer?)"},
      {"1..3\nok 1\nok 2\n", "TAP syntax error at byte 15: planned 3 tests, found 2"},
      {"TAP version 14\nok 1\n", "TAP syntax error at byte 20: the input ends without a plan (\"1..N\")"},
      {std::string(kNode.substr(0, 95)),
       "TAP syntax error at byte 67: the YAML block begun here does not end before the input does"},
      {std::string(kNode.substr(0, 60)), "TAP syntax error at byte 51: the subtest begun here has no test line closing it"},
      {"1..1\n    ok 1 - a\nok 1 - b\n    ok 1 - c\n1..1\n",
       "TAP syntax error at byte 27: the subtest begun here has no test line closing it"},
      {"1..1\nok 1\n  ---\n  a: 1\nok 2\n",
       "TAP syntax error at byte 10: the YAML block begun here is not closed by \"...\" before byte 23"},
      {"1..1\n1..1\nok 1\n", "TAP syntax error at byte 5: a second plan in the same block"},
  };
  for (const auto& c : cases) {
    base::Result<report::Report> r = parse(c.stream);
    ASSERT_FALSE(r.ok()) << c.stream;
    EXPECT_EQ(r.error().Message(), c.error) << c.stream;
  }
  // A run that bails out says why, and is no error.
  base::Result<report::Report> r = parse("1..3\nok 1\nBail out! database down\nok 2\n");
  ASSERT_TRUE(r.ok()) << r.error().Message();
  // The line after the bail-out adds no result, and falling short of the planned 3 is not
  // reported.
  EXPECT_EQ(r->Results.size(), 1u);
  EXPECT_EQ(r->Errors, std::vector<std::string>{"Bail out! database down"});
}

}  // namespace
}  // namespace tap
