// Loading the mock service's model from a seed: JSON text in the form of
// Model. Loading is strict, so a mistake in a seed shows at start-up
// rather than as odd answers later: unknown keys, values of the wrong
// type, duplicate IDs, references to items that do not exist, identifiers
// that do not fit their category and values outside the service's value
// sets are refused with a message that names the place.
#pragma once

#include <string_view>

#include "base/result.h"
#include "mock/model.h"

namespace mock {

// The model the seed describes, with the derived fields filled in: each
// item's product ID, each identifier's sequence number, and each
// document's title, format, body, revision and file name from its latest
// revision.
base::Result<Model> LoadModel(std::string_view seed);

}  // namespace mock
