// The product briefing for newcomers and agents.
#pragma once

#include "base/io.h"
#include "cli/ops/structure_views.h"

namespace render {

base::Error Context(base::Writer& w, const ops::ContextView& v);

}  // namespace render
