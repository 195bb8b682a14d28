// The service's operations: each builds its path, query and body and goes
// through Do. Nothing is cached, validated or retried here beyond what Do
// does.
#include "client/client.h"
#include "client/paths.h"

namespace client {
namespace {

using Ctx = const base::Context&;
using sv = std::string_view;

// The path segment of a document link kind.
sv linkSegment(sv kind) {
  // Matching is exact and case-sensitive, and an unknown or empty kind is not rejected:
  // "constraint" gives "constraints", while "Constraint" falls through to "requirements". A new
  // kind therefore needs its own branch here, or its calls go to the requirements path.
  if (kind == "test_case") return "test-cases";
  if (kind == "constraint") return "constraints";
  return "requirements";
}

}  // namespace

// Identity and products.

base::Result<ServerVersion> Client::Version(Ctx ctx) const { return getOne<ServerVersion>(ctx, "/version"); }
// Who the token belongs to is the whole answer: without it there is no user.
base::Result<User> Client::Me(Ctx ctx) const {
  User out;
  // The std::nullopt means the request carries no body. The trailing true goes with the rule
  // above: a reply without a user has to come back as an error, not as a default-constructed User.
  if (base::Error e = exchange(ctx, "GET", "/user/me", std::nullopt, &out, true)) return e;
  return out;
}
// Inside a member's parameter list and body, the plain name Product finds the method
// Client::Product, which hides the type of the same name. That is why client::Product is spelled
// out in this section, and client::Requirement, client::Defect and others further down.
base::Result<std::vector<client::Product>> Client::Products(Ctx ctx) const {
  return getList<client::Product>(ctx, "/products");
}
base::Result<client::Product> Client::Product(Ctx ctx, sv product) const {
  // With no further segments, the path is that of the product itself; the methods below append
  // theirs to the same prefix.
  return getOne<client::Product>(ctx, productPath(product));
}

// Lookup lists.

base::Result<std::vector<Status>> Client::Statuses(Ctx ctx, sv product, sv entityType) const {
  // A string_view does not convert to std::string implicitly, so every text filter in this file is
  // wrapped by hand. An empty entityType is still handed to withQuery as an empty value, not
  // skipped here.
  return getList<Status>(ctx, withQuery(productPath(product, {"statuses"}), {{"entity_type", std::string(entityType)}}));
}
base::Result<std::vector<Category>> Client::Categories(Ctx ctx, sv product, sv entityType) const {
  return getList<Category>(ctx,
                           withQuery(productPath(product, {"categories"}), {{"entity_type", std::string(entityType)}}));
}
base::Result<std::vector<Member>> Client::Members(Ctx ctx, sv product) const {
  return getList<Member>(ctx, productPath(product, {"members"}));
}
base::Result<std::vector<Sprint>> Client::Sprints(Ctx ctx, sv product) const {
  return getList<Sprint>(ctx, productPath(product, {"sprints"}));
}
base::Result<std::vector<Milestone>> Client::Milestones(Ctx ctx, sv product) const {
  return getList<Milestone>(ctx, productPath(product, {"milestones"}));
}
base::Result<std::vector<PyramidLevel>> Client::PyramidLevels(Ctx ctx, sv product) const {
  return getList<PyramidLevel>(ctx, productPath(product, {"pyramid-levels"}));
}
base::Result<std::vector<RuntimeEnvironment>> Client::RuntimeEnvironments(Ctx ctx, sv product) const {
  return getList<RuntimeEnvironment>(ctx, productPath(product, {"runtime-environments"}));
}
base::Result<std::vector<Component>> Client::Components(Ctx ctx, sv product) const {
  return getList<Component>(ctx, productPath(product, {"components"}));
}
base::Result<std::vector<Capability>> Client::Capabilities(Ctx ctx, sv product) const {
  return getList<Capability>(ctx, productPath(product, {"capabilities"}));
}
base::Result<std::vector<Campaign>> Client::Campaigns(Ctx ctx, sv product) const {
  return getList<Campaign>(ctx, productPath(product, {"campaigns"}));
}

// Requirements and tasks.

base::Error Client::Requirements(Ctx ctx, sv product, sv kind, sv categoryID, sv statusID, sv sprintID,
                                 json::Each<client::Requirement>& each) const {
  // Unlike the getList methods, this one builds no vector: the reply is decoded into the caller's
  // each, which is passed by address and so must stay alive for the whole call. The nullptr fills
  // the body position, since a GET has nothing to send. The result only says whether the call
  // failed.
  return Do(ctx, "GET",
            withQuery(productPath(product, {"requirements"}), {{"kind", std::string(kind)},
                                                               {"category_id", std::string(categoryID)},
                                                               {"status_id", std::string(statusID)},
                                                               {"sprint_id", std::string(sprintID)}}),
            nullptr, &each);
}
// The return type stands before "Client::", so plain Requirement still means the type there. The
// body is looked up in class scope, where the method hides it, and needs the client:: prefix.
base::Result<Requirement> Client::Requirement(Ctx ctx, sv product, sv id) const {
  return getOne<client::Requirement>(ctx, productPath(product, {"requirements", id}));
}
base::Result<std::vector<Requirement>> Client::RequirementChildren(Ctx ctx, sv product, sv id) const {
  // Makes a single request for this one id; nothing here walks further down the tree, so a caller
  // that needs to descend does it itself.
  return getList<client::Requirement>(ctx, productPath(product, {"requirements", id, "children"}));
}
base::Result<std::vector<Assignment>> Client::RequirementAssignees(Ctx ctx, sv product, sv id) const {
  return getList<Assignment>(ctx, productPath(product, {"requirements", id, "assignees"}));
}
base::Result<std::vector<CapabilityLink>> Client::RequirementCapabilityLinks(Ctx ctx, sv product, sv id) const {
  return getList<CapabilityLink>(ctx, productPath(product, {"requirements", id, "capabilities"}));
}
base::Result<std::vector<TestCase>> Client::RequirementTestCases(Ctx ctx, sv product, sv id) const {
  // The path segment has a hyphen, "test-cases", whereas linkSegment takes the kind with an
  // underscore, "test_case". The two spellings are not interchangeable.
  return getList<client::TestCase>(ctx, productPath(product, {"requirements", id, "test-cases"}));
}
base::Result<std::vector<Defect>> Client::RequirementDefects(Ctx ctx, sv product, sv id) const {
  return getList<client::Defect>(ctx, productPath(product, {"requirements", id, "defects"}));
}
base::Result<Requirement> Client::CreateRequirement(Ctx ctx, sv product, const RequirementCreate& body) const {
  // This send takes a result type and decodes the reply into it, so the caller gets the
  // requirement as the server returned it and not an echo of body.
  return send<client::Requirement>(ctx, "POST", productPath(product, {"requirements"}), body);
}
base::Result<Requirement> Client::UpdateRequirement(Ctx ctx, sv product, sv id, const RequirementPatch& patch) const {
  // Creation posts to the collection, while an update addresses one item by adding id to the path
  // and uses a separate patch type. The patch is passed on as given, without first reading the
  // current requirement.
  return send<client::Requirement>(ctx, "PATCH", productPath(product, {"requirements", id}), patch);
}

// Constraints.

base::Result<std::vector<Constraint>> Client::Constraints(Ctx ctx, sv product) const {
  return getList<client::Constraint>(ctx, productPath(product, {"constraints"}));
}
base::Result<Constraint> Client::Constraint(Ctx ctx, sv product, sv id) const {
  return getOne<client::Constraint>(ctx, productPath(product, {"constraints", id}));
}
base::Result<std::vector<CapabilityLink>> Client::ConstraintCapabilityLinks(Ctx ctx, sv product, sv id) const {
  return getList<CapabilityLink>(ctx, productPath(product, {"constraints", id, "capabilities"}));
}
base::Result<Constraint> Client::CreateConstraint(Ctx ctx, sv product, const ConstraintCreate& body) const {
  return send<client::Constraint>(ctx, "POST", productPath(product, {"constraints"}), body);
}
base::Result<Constraint> Client::UpdateConstraint(Ctx ctx, sv product, sv id, const ConstraintPatch& patch) const {
  return send<client::Constraint>(ctx, "PATCH", productPath(product, {"constraints", id}), patch);
}
base::Error Client::LinkConstraintCapability(Ctx ctx, sv product, sv id, sv capabilityID) const {
  // The two ends of the link travel differently: the constraint is in the path and the capability
  // in the JSON body. With id "c1" and capabilityID "k9" the segments are constraints, c1,
  // capabilities, and the body holds k9. No output is passed to Do, so only success or failure is
  // reported.
  return Do(ctx, "POST", productPath(product, {"constraints", id, "capabilities"}),
            CapabilityIDBody{std::string(capabilityID)});
}
base::Error Client::UnlinkConstraintCapability(Ctx ctx, sv product, sv id, sv capabilityID) const {
  // Here the capability moves from the body to the end of the path: constraints, c1, capabilities,
  // k9. All three ids are string_views, so the compiler cannot catch two of them being swapped at
  // a call.
  return Do(ctx, "DELETE", productPath(product, {"constraints", id, "capabilities", capabilityID}));
}

// Defects.

base::Result<std::vector<Defect>> Client::Defects(Ctx ctx, sv product) const {
  return getList<client::Defect>(ctx, productPath(product, {"defects"}));
}
base::Result<Defect> Client::Defect(Ctx ctx, sv product, sv id) const {
  return getOne<client::Defect>(ctx, productPath(product, {"defects", id}));
}
base::Result<std::vector<DefectLink>> Client::DefectLinks(Ctx ctx, sv product, sv id) const {
  // Returns the links themselves as DefectLink values, not the linked items; Defect fetches the
  // defect alone.
  return getList<DefectLink>(ctx, productPath(product, {"defects", id, "links"}));
}
base::Result<std::vector<Assignment>> Client::DefectAssignees(Ctx ctx, sv product, sv id) const {
  return getList<Assignment>(ctx, productPath(product, {"defects", id, "assignees"}));
}
base::Result<Defect> Client::CreateDefect(Ctx ctx, sv product, const DefectCreate& body) const {
  return send<client::Defect>(ctx, "POST", productPath(product, {"defects"}), body);
}
base::Result<Defect> Client::UpdateDefect(Ctx ctx, sv product, sv id, const DefectPatch& patch) const {
  return send<client::Defect>(ctx, "PATCH", productPath(product, {"defects", id}), patch);
}
base::Error Client::AddDefectLink(Ctx ctx, sv product, sv id, sv targetType, sv targetID) const {
  // The body takes the target's id first and its type second, the reverse of this method's
  // parameters. Both are strings, so exchanging them would compile and send the wrong fields.
  return Do(ctx, "POST", productPath(product, {"defects", id, "links"}),
            DefectLinkBody{std::string(targetID), std::string(targetType)});
}

// Structure.

base::Result<Component> Client::CreateComponent(Ctx ctx, sv product, const ComponentWrite& body) const {
  // No method here is called Component, so the plain name reaches the type without a prefix;
  // adding such a method to Client would change that.
  return send<Component>(ctx, "POST", productPath(product, {"components"}), body);
}
base::Result<Component> Client::UpdateComponent(Ctx ctx, sv product, sv id, const ComponentWrite& body) const {
  // The same ComponentWrite serves both creation and update, unlike requirements, constraints and
  // defects, which have a separate patch type. A change to its encoding affects the POST and the
  // PATCH alike; CapabilityWrite is shared in the same way.
  return send<Component>(ctx, "PATCH", productPath(product, {"components", id}), body);
}
base::Error Client::DeleteComponent(Ctx ctx, sv product, sv id) const {
  return Do(ctx, "DELETE", productPath(product, {"components", id}));
}
base::Result<Capability> Client::CreateCapability(Ctx ctx, sv product, const CapabilityWrite& body) const {
  return send<Capability>(ctx, "POST", productPath(product, {"capabilities"}), body);
}
base::Result<Capability> Client::UpdateCapability(Ctx ctx, sv product, sv id, const CapabilityWrite& body) const {
  return send<Capability>(ctx, "PATCH", productPath(product, {"capabilities", id}), body);
}
base::Error Client::DeleteCapability(Ctx ctx, sv product, sv id) const {
  return Do(ctx, "DELETE", productPath(product, {"capabilities", id}));
}
base::Result<std::vector<RequirementLink>> Client::CapabilityRequirementLinks(Ctx ctx, sv product, sv id) const {
  // The mirror of RequirementCapabilityLinks: here id is the capability and the items are
  // requirement links, there it is the other way round.
  return getList<RequirementLink>(ctx, productPath(product, {"capabilities", id, "requirements"}));
}
base::Result<std::vector<TestCase>> Client::CapabilityTestCases(Ctx ctx, sv product, sv id) const {
  return getList<client::TestCase>(ctx, productPath(product, {"capabilities", id, "test-cases"}));
}
base::Result<std::vector<Defect>> Client::CapabilityDefects(Ctx ctx, sv product, sv id) const {
  return getList<client::Defect>(ctx, productPath(product, {"capabilities", id, "defects"}));
}
base::Error Client::LinkCapabilityRequirement(Ctx ctx, sv product, sv id, sv requirementID) const {
  // The capability is in the path and the requirement in the body. LinkTestCaseRequirement sends
  // the same RequirementIDBody, so a change to that type reaches both operations.
  return Do(ctx, "POST", productPath(product, {"capabilities", id, "requirements"}),
            RequirementIDBody{std::string(requirementID)});
}
base::Error Client::UnlinkCapabilityRequirement(Ctx ctx, sv product, sv id, sv requirementID) const {
  return Do(ctx, "DELETE", productPath(product, {"capabilities", id, "requirements", requirementID}));
}

// Documents.

base::Result<std::vector<Document>> Client::Documents(Ctx ctx, sv product, sv state, sv format, sv search,
                                                      bool withBody) const {
  // All four filters are passed on every call, empty or not. The search text goes under the short
  // key "q", and withBody is turned into text by flag.
  return getList<client::Document>(ctx, withQuery(productPath(product, {"documents"}),
                                                  {{"state", std::string(state)},
                                                   {"format", std::string(format)},
                                                   {"q", std::string(search)},
                                                   {"body", flag(withBody)}}));
}
base::Result<Document> Client::Document(Ctx ctx, sv product, sv id) const {
  return getOne<client::Document>(ctx, productPath(product, {"documents", id}));
}
base::Result<std::vector<DocumentRevision>> Client::DocumentRevisions(Ctx ctx, sv product, sv id) const {
  return getList<client::DocumentRevision>(ctx, productPath(product, {"documents", id, "revisions"}));
}
base::Result<DocumentRevision> Client::DocumentRevision(Ctx ctx, sv product, sv id, int64_t revision) const {
  // The temporary string from to_string lives until the end of the whole return expression, so it
  // outlasts the path building even if only a view of it is taken. The number is not
  // range-checked: 0 gives the segments revisions, 0.
  return getOne<client::DocumentRevision>(
      ctx, productPath(product, {"documents", id, "revisions", std::to_string(revision)}));
}
base::Result<DocumentDiff> Client::DocumentDiff(Ctx ctx, sv product, sv id, int64_t from, int64_t to) const {
  // A bound of zero or less means "not given" and becomes an empty value: from 3 and to 0 yield
  // "3" and "". Order is not checked, so a from greater than to is sent as it stands.
  return getOne<client::DocumentDiff>(ctx, withQuery(productPath(product, {"documents", id, "diff"}),
                                                     {{"from", from > 0 ? std::to_string(from) : ""},
                                                      {"to", to > 0 ? std::to_string(to) : ""}}));
}
base::Result<std::vector<LinkedItem>> Client::DocumentLinks(Ctx ctx, sv product, sv id, sv kind) const {
  // One result type serves every kind, because the kind only selects the last path segment:
  // "test_case" reads the document's test-cases list.
  return getList<LinkedItem>(ctx, productPath(product, {"documents", id, linkSegment(kind)}));
}
base::Result<Document> Client::CreateDocument(Ctx ctx, sv product, const DocumentCreate& body) const {
  return send<client::Document>(ctx, "POST", productPath(product, {"documents"}), body);
}
base::Result<Document> Client::UpdateDocument(Ctx ctx, sv product, sv id, const DocumentPatch& patch) const {
  return send<client::Document>(ctx, "PATCH", productPath(product, {"documents", id}), patch);
}
base::Error Client::DeleteDocument(Ctx ctx, sv product, sv id) const {
  return Do(ctx, "DELETE", productPath(product, {"documents", id}));
}
base::Result<Document> Client::RestoreDocument(Ctx ctx, sv product, sv id, int64_t revision) const {
  // The revision to restore goes in the body, not in the path as in DocumentRevision. The reply is
  // decoded as a Document, so the caller gets the document and not a revision.
  return send<client::Document>(ctx, "POST", productPath(product, {"documents", id, "restore"}),
                                RevisionBody{revision});
}
base::Error Client::LinkDocument(Ctx ctx, sv product, sv id, sv kind, sv targetID) const {
  // The kind is already expressed by the path segment, so the body needs only the target's id.
  // UnlinkDocument must be called with the same kind, since the segment it builds decides which
  // list the target is removed from.
  return Do(ctx, "POST", productPath(product, {"documents", id, linkSegment(kind)}),
            TargetBody{std::string(targetID)});
}
base::Error Client::UnlinkDocument(Ctx ctx, sv product, sv id, sv kind, sv targetID) const {
  return Do(ctx, "DELETE", productPath(product, {"documents", id, linkSegment(kind), targetID}));
}

// Comments.

base::Result<std::vector<Comment>> Client::Comments(Ctx ctx, sv product, sv ownerType, sv ownerID) const {
  // Comments are not nested under their owner's path. The owner is named by the pair of type and
  // id in the query, and the two belong together.
  return getList<Comment>(ctx, withQuery(productPath(product, {"comments"}),
                                         {{"owner_type", std::string(ownerType)}, {"owner_id", std::string(ownerID)}}));
}
base::Result<Comment> Client::CreateComment(Ctx ctx, sv product, sv ownerType, sv ownerID, sv body) const {
  // The body's fields are filled as text, owner id, owner type, while the parameters come as owner
  // type, owner id, text. All three are strings, so a mistake in the order would go unnoticed by
  // the compiler.
  return send<Comment>(ctx, "POST", productPath(product, {"comments"}),
                       CommentBody{std::string(body), std::string(ownerID), std::string(ownerType)});
}

// Test cases, campaigns and runs.

base::Result<std::vector<TestCase>> Client::TestCases(Ctx ctx, sv product, sv testIdentifier) const {
  // The filter is passed even when testIdentifier is empty. The answer is a list in either case,
  // so a caller looking for one test must handle none or several.
  return getList<client::TestCase>(
      ctx, withQuery(productPath(product, {"test-cases"}), {{"test_identifier", std::string(testIdentifier)}}));
}
base::Result<TestCase> Client::TestCase(Ctx ctx, sv product, sv id) const {
  return getOne<client::TestCase>(ctx, productPath(product, {"test-cases", id}));
}
base::Result<std::vector<TestCaseRequirement>> Client::TestCaseRequirements(Ctx ctx, sv product, sv id) const {
  return getList<TestCaseRequirement>(ctx, productPath(product, {"test-cases", id, "requirements"}));
}
base::Result<std::vector<std::string>> Client::TestCaseEnvironments(Ctx ctx, sv product, sv id) const {
  // The elements are plain strings, not objects, unlike the other lists in this file.
  return getList<std::string>(ctx, productPath(product, {"test-cases", id, "environments"}));
}
base::Result<std::vector<CampaignResult>> Client::TestCaseResults(Ctx ctx, sv product, sv id) const {
  // Shares CampaignResult with CampaignResults: this call selects by test case, that one by
  // campaign.
  return getList<CampaignResult>(ctx, productPath(product, {"test-cases", id, "results"}));
}
base::Result<std::vector<Defect>> Client::TestCaseDefects(Ctx ctx, sv product, sv id) const {
  return getList<client::Defect>(ctx, productPath(product, {"test-cases", id, "defects"}));
}
base::Result<TestCase> Client::CreateTestCase(Ctx ctx, sv product, const TestCaseCreate& body) const {
  return send<client::TestCase>(ctx, "POST", productPath(product, {"test-cases"}), body);
}
base::Result<TestCase> Client::UpdateTestCase(Ctx ctx, sv product, sv id, const TestCasePatch& patch) const {
  return send<client::TestCase>(ctx, "PATCH", productPath(product, {"test-cases", id}), patch);
}
base::Error Client::LinkTestCaseRequirement(Ctx ctx, sv product, sv id, sv requirementID) const {
  return Do(ctx, "POST", productPath(product, {"test-cases", id, "requirements"}),
            RequirementIDBody{std::string(requirementID)});
}
base::Error Client::UnlinkTestCaseRequirement(Ctx ctx, sv product, sv id, sv requirementID) const {
  return Do(ctx, "DELETE", productPath(product, {"test-cases", id, "requirements", requirementID}));
}
base::Result<CampaignProgress> Client::CampaignProgress(Ctx ctx, sv product, sv id) const {
  return getOne<client::CampaignProgress>(ctx, productPath(product, {"campaigns", id, "progress"}));
}
base::Result<std::vector<CampaignResult>> Client::CampaignResults(Ctx ctx, sv product, sv id) const {
  return getList<CampaignResult>(ctx, productPath(product, {"campaigns", id, "results"}));
}
base::Result<TestRunReport> Client::IngestTestRun(Ctx ctx, sv product, TestRun run) const {
  // The run is encoded before anything else touches it. It was taken by value, so a caller can
  // move a large one in, and a caller that passes a copy keeps its own intact.
  std::optional<std::string> request = json::EncodeText(run);
  // Drops the run's contents once the text exists, so that both forms are not held during the
  // exchange. This has to stay after the encoding, or an empty run would be sent.
  run = TestRun{};
  TestRunReport out;
  // Without its report the run's fate is unknown: that is no success.
  if (base::Error e = exchange(ctx, "POST", productPath(product, {"test-runs"}), std::move(request), &out, true)) {
    return e;
  }
  // Reached only when exchange reported no error. By then request has been moved from and must not
  // be read again.
  return out;
}

// The specification is the one answer that is not enveloped: the body is
// the Markdown document itself.
base::Result<std::string> Client::Specification(Ctx ctx, sv product, bool tasks, bool drafts) const {
  const std::string path =
      withQuery(productPath(product, {"specification"}), {{"tasks", flag(tasks)}, {"drafts", flag(drafts)}});
  // This is the plain send, which hands back the raw Response instead of decoding JSON into a
  // type. Its result being ok means only that a response arrived, so the status has to be checked
  // separately below.
  base::Result<Response> r = send(ctx, "GET", path, "", std::nullopt);
  if (!r.ok()) return r.error();
  // Only 200 to 299 counts as success: a 304 or 404 is turned into an error, so an error page
  // never passes for the document. A 204 is accepted and returns whatever body came with it,
  // possibly an empty one.
  if (r->status < 200 || r->status > 299) return ParseError(*r);
  // The body is a member of r and not a local variable itself, so without std::move the whole
  // document would be copied.
  return std::move(r->body);
}

}  // namespace client
