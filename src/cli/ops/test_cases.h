// How tests of a run become test cases: which are subtests, and what a
// new test case is titled.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace ops {

// Whether a parent of the identifier (a prefix ending before one of its
// "/") is one of the run's identifiers.
bool isSubtest(std::string_view identifier, const std::set<std::string, std::less<>>& run);

// The test name, with the last element of its package path or class name
// in brackets: internal/calc.TestAdd is titled "TestAdd (calc)".
std::string testTitle(std::string_view identifier);

}  // namespace ops
