/*
 * Turns each product summary into a row of three cells and passes the rows to table, which chooses
 * the layout and handles an empty list.
 */
#include "cli/render/products.h"

#include "cli/render/table.h"

namespace render {

base::Error Products(base::Writer& w, output::Format f, const std::vector<ops::ProductSummary>& list) {
  std::vector<Row> rows;
  rows.reserve(list.size());
  for (const ops::ProductSummary& p : list) rows.push_back({p.ID, p.Name, flags({{"current", p.Current}})});
  return table(w, f, "You are not a member of any product on this server.", {"ID", "Name", "Flags"}, rows);
}

}  // namespace render
