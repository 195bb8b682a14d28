// The component → capability tree and a capability in detail.
#pragma once

#include "base/io.h"
#include "cli/ops/structure_views.h"
#include "cli/output/format.h"
#include "cli/render/doc.h"

namespace render {

// A two-column table, or in md the Markdown tree.
base::Error Structure(base::Writer& w, output::Format f, const ops::Structure& s);
// Appends the tree: components in bold with their capabilities beneath,
// then the product-level capabilities.
void structureMD(doc& d, const ops::Structure& s);
// One component with its capabilities: the tree holding only it.
base::Error Component(base::Writer& w, output::Format f, const ops::ComponentView& c);
base::Error Capability(base::Writer& w, const ops::CapabilityDetail& c);

}  // namespace render
