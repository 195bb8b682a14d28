// The specification export and document contents written as files.
#pragma once

#include <cstdint>
#include <string>

#include "json/record.h"

namespace ops {

using json::field;
using json::omitempty;

struct SpecificationQuery {
  bool Tasks = false;
  bool Drafts = false;

  static constexpr auto Fields() {
    return json::fields(
        field("tasks", &SpecificationQuery::Tasks, omitempty,
              "include tasks; by default only the structure, documents, constraints and requirements are exported"),
        field("drafts", &SpecificationQuery::Drafts, omitempty,
              "include draft documents; by default only current ones are listed"));
  }
};

// What was exported: the Markdown's size and digest, not the text.
struct SpecificationView {
  std::string ProductID;
  bool Tasks = false;
  bool Drafts = false;
  int64_t Bytes = 0;
  std::string SHA256;

  static constexpr auto Fields() {
    return json::fields(field("product_id", &SpecificationView::ProductID), field("tasks", &SpecificationView::Tasks),
                        field("drafts", &SpecificationView::Drafts, omitempty),
                        field("bytes", &SpecificationView::Bytes), field("sha256", &SpecificationView::SHA256));
  }
};

// One document's content under the file name derived from its identifier
// and format.
struct DocumentFile {
  std::string Name;
  std::string Body;
};

}  // namespace ops
