// The service's endpoints, registered by group. Paths are below "/api/v1";
// every product endpoint lies below "/products/{}", where the service has
// already found the product and the caller's role before the handler runs.
#pragma once

#include "mock/router.h"

namespace mock {

void AddIdentityEndpoints(Router& r);     // version, user, products, lookup lists
void AddStructureEndpoints(Router& r);    // components and capabilities
void AddRequirementEndpoints(Router& r);  // requirements and tasks
void AddConstraintEndpoints(Router& r);
void AddDefectEndpoints(Router& r);
void AddDocumentEndpoints(Router& r);
void AddCommentEndpoints(Router& r);
void AddTestCaseEndpoints(Router& r);  // test cases and campaigns
void AddTestRunEndpoints(Router& r);
void AddSpecificationEndpoints(Router& r);

}  // namespace mock
