// Every operand or flag value that completes to names from the product
// names a source that `ruvelo __complete` knows.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/app.h"
#include "cli/command.h"
#include "cli/ops/completion_words.h"

namespace cli {
namespace {

void expectKnown(const ValueCompletion& c, const std::string& where) {
  if (c.kind != ValueCompletion::Kind::product) return;
  const std::vector<std::string_view> sources = ops::CompletionSources();
  // The size check must come first, as front() on an empty list is undefined. ASSERT_EQ leaves
  // only this function, so check goes on to the next value.
  ASSERT_EQ(c.words.size(), 1u) << where;
  EXPECT_NE(std::find(sources.begin(), sources.end(), c.words.front()), sources.end()) << where << ": " << c.words[0];
}

void check(const Command& c, size_t& seen) {
  for (const ValueCompletion& operand : c.operands) {
    expectKnown(operand, c.name);
    seen += operand.kind == ValueCompletion::Kind::product;
  }
  if (c.flags) {
    // Flags exist only once the command's callback has registered them, so a throwaway set is
    // filled to list them.
    FlagSet fs(c.name, nullptr);
    c.flags(fs);
    for (const FlagSet::Flag* f : fs.All()) {
      expectKnown(f->completion, c.name + " --" + f->name);
      seen += f->completion.kind == ValueCompletion::Kind::product;
    }
  }
  for (const Command& sub : c.subs) check(sub, seen);
}

TEST(CompletionSources, EveryProductCompletionNamesAKnownSource) {
  size_t seen = 0;
  for (const Command& c : commands()) check(c, seen);
  // Guards against an empty pass: if the walk found no product completions, no expectation would
  // have run.
  EXPECT_GT(seen, 10u);
}

}  // namespace
}  // namespace cli
