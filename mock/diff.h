// Line-by-line differences between two texts, for document revisions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/item_records.h"

namespace mock {

struct TextDiff {
  // The difference in unified form with three lines of context, headed by
  // "--- fromLabel" and "+++ toLabel"; empty when the texts are equal. A
  // last line without line feed is marked "\ No newline at end of file".
  std::string unified;
  // Every line of both texts: op "equal", "delete" or "insert", the text
  // without its line feed, and its 1-based number in the older and the
  // newer text (0 where it has none).
  std::vector<client::DocumentDiffLine> lines;
};

TextDiff DiffTexts(std::string_view before, std::string_view after, std::string_view fromLabel,
                   std::string_view toLabel);

}  // namespace mock
