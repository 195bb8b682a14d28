// Client: the one way the program talks to the service. It normalizes the
// server URL, refuses to send credentials in clear text to remote hosts,
// places every API path under "/api/v1", attaches the bearer token,
// retries idempotent requests on transient failures, unwraps the "data"
// envelope of successful answers and turns error answers into APIError.
// What it relies on from the service is written down in
// SERVICE_CONTRACT.md beside this file.
//
// A Client holds no mutable state after New and may be used from several
// threads at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/context.h"
#include "base/result.h"
#include "client/errors.h"
#include "client/http.h"
#include "client/item_records.h"
#include "client/write_records.h"
#include "client/retry.h"
#include "client/url.h"
#include "json/decode_text.h"
#include "json/each.h"
#include "json/record.h"

namespace client {

// New's refusal of plain HTTP to a non-local host; compare by identity.
const base::Error& ErrPlainHTTP();

// The canonical form of a server URL: lower-case scheme and host, no
// trailing slashes or "/api/v1", no user information, query or fragment.
// Also the key of the stored tokens.
base::Result<std::string> NormalizeServer(std::string_view server);

class Client {
 public:
  // What New's options adjust.
  struct Config {
    std::string token;  // empty: no Authorization header
    std::string userAgent = "ruvelo-client";
    bool insecure = false;  // plain HTTP to non-local hosts allowed
    int maxRetries = 3;     // after the first attempt
    Backoff backoff = defaultBackoff;
    std::chrono::milliseconds attemptTimeout = std::chrono::seconds(30);
    std::shared_ptr<Engine> engine;  // null: the process-wide engine
  };

  // The normalized server URL.
  const std::string& Server() const { return server_; }

  // Sends in as JSON (none when In is std::nullptr_t) and decodes the
  // "data" member of a successful answer into *out (nothing when out is
  // omitted). An error status gives the APIError the body describes.
  //   c.Do(ctx, "GET", "products", nullptr, &products);
  //   c.Do(ctx, "POST", path, newDefect, &created);
  //   c.Do(ctx, "DELETE", path);
  template <class In = std::nullptr_t, class Out = std::nullptr_t>
  base::Error Do(const base::Context& ctx, std::string_view method, std::string_view path, const In& in = nullptr,
                 Out* out = nullptr) const;

  // The answer as it came, whatever its status; no JSON handling.
  base::Result<Response> Raw(const base::Context& ctx, std::string_view method, std::string_view path,
                             std::string_view contentType, const std::optional<std::string>& body) const;

  // One request with the retries that apply to its method.
  base::Result<Response> send(const base::Context& ctx, std::string_view method, std::string_view path,
                              std::string_view contentType, const std::optional<std::string>& body) const;

  // The absolute URL of an API path ("products", "/api/v1/products?x=1").
  base::Result<std::string> resolve(std::string_view path) const;

  // ---- The service's operations (one method per endpoint) ----

  // Identity and products.
  base::Result<ServerVersion> Version(const base::Context& ctx) const;
  base::Result<client::User> Me(const base::Context& ctx) const;
  base::Result<std::vector<client::Product>> Products(const base::Context& ctx) const;
  base::Result<client::Product> Product(const base::Context& ctx, std::string_view product) const;

  // Lookup lists of a product.
  base::Result<std::vector<Status>> Statuses(const base::Context& ctx, std::string_view product,
                                             std::string_view entityType) const;
  base::Result<std::vector<Category>> Categories(const base::Context& ctx, std::string_view product,
                                                 std::string_view entityType) const;
  base::Result<std::vector<Member>> Members(const base::Context& ctx, std::string_view product) const;
  base::Result<std::vector<Sprint>> Sprints(const base::Context& ctx, std::string_view product) const;
  base::Result<std::vector<Milestone>> Milestones(const base::Context& ctx, std::string_view product) const;
  base::Result<std::vector<PyramidLevel>> PyramidLevels(const base::Context& ctx, std::string_view product) const;
  base::Result<std::vector<RuntimeEnvironment>> RuntimeEnvironments(const base::Context& ctx,
                                                                    std::string_view product) const;
  base::Result<std::vector<Component>> Components(const base::Context& ctx, std::string_view product) const;
  base::Result<std::vector<Capability>> Capabilities(const base::Context& ctx, std::string_view product) const;
  base::Result<std::vector<Campaign>> Campaigns(const base::Context& ctx, std::string_view product) const;

  // Requirements and tasks.
  // Handed to each one at a time as the answer is decoded: a long list is
  // never held as records.
  base::Error Requirements(const base::Context& ctx, std::string_view product, std::string_view kind,
                           std::string_view categoryID, std::string_view statusID, std::string_view sprintID,
                           json::Each<client::Requirement>& each) const;
  base::Result<client::Requirement> Requirement(const base::Context& ctx, std::string_view product,
                                                std::string_view id) const;
  base::Result<std::vector<client::Requirement>> RequirementChildren(const base::Context& ctx,
                                                                     std::string_view product,
                                                                     std::string_view id) const;
  base::Result<std::vector<Assignment>> RequirementAssignees(const base::Context& ctx, std::string_view product,
                                                             std::string_view id) const;
  base::Result<std::vector<CapabilityLink>> RequirementCapabilityLinks(const base::Context& ctx,
                                                                       std::string_view product,
                                                                       std::string_view id) const;
  base::Result<std::vector<client::TestCase>> RequirementTestCases(const base::Context& ctx, std::string_view product,
                                                                   std::string_view id) const;
  base::Result<std::vector<client::Defect>> RequirementDefects(const base::Context& ctx, std::string_view product,
                                                               std::string_view id) const;
  base::Result<client::Requirement> CreateRequirement(const base::Context& ctx, std::string_view product,
                                                      const RequirementCreate& body) const;
  base::Result<client::Requirement> UpdateRequirement(const base::Context& ctx, std::string_view product,
                                                      std::string_view id, const RequirementPatch& patch) const;

  // Constraints.
  base::Result<std::vector<client::Constraint>> Constraints(const base::Context& ctx, std::string_view product) const;
  base::Result<client::Constraint> Constraint(const base::Context& ctx, std::string_view product,
                                              std::string_view id) const;
  base::Result<std::vector<CapabilityLink>> ConstraintCapabilityLinks(const base::Context& ctx,
                                                                      std::string_view product,
                                                                      std::string_view id) const;
  base::Result<client::Constraint> CreateConstraint(const base::Context& ctx, std::string_view product,
                                                    const ConstraintCreate& body) const;
  base::Result<client::Constraint> UpdateConstraint(const base::Context& ctx, std::string_view product,
                                                    std::string_view id, const ConstraintPatch& patch) const;
  base::Error LinkConstraintCapability(const base::Context& ctx, std::string_view product, std::string_view id,
                                       std::string_view capabilityID) const;
  base::Error UnlinkConstraintCapability(const base::Context& ctx, std::string_view product, std::string_view id,
                                         std::string_view capabilityID) const;

  // Defects.
  base::Result<std::vector<client::Defect>> Defects(const base::Context& ctx, std::string_view product) const;
  base::Result<client::Defect> Defect(const base::Context& ctx, std::string_view product, std::string_view id) const;
  base::Result<std::vector<DefectLink>> DefectLinks(const base::Context& ctx, std::string_view product,
                                                    std::string_view id) const;
  base::Result<std::vector<Assignment>> DefectAssignees(const base::Context& ctx, std::string_view product,
                                                        std::string_view id) const;
  base::Result<client::Defect> CreateDefect(const base::Context& ctx, std::string_view product,
                                            const DefectCreate& body) const;
  base::Result<client::Defect> UpdateDefect(const base::Context& ctx, std::string_view product, std::string_view id,
                                            const DefectPatch& patch) const;
  base::Error AddDefectLink(const base::Context& ctx, std::string_view product, std::string_view id,
                            std::string_view targetType, std::string_view targetID) const;

  // Structure.
  base::Result<Component> CreateComponent(const base::Context& ctx, std::string_view product,
                                          const ComponentWrite& body) const;
  base::Result<Component> UpdateComponent(const base::Context& ctx, std::string_view product, std::string_view id,
                                          const ComponentWrite& body) const;
  base::Error DeleteComponent(const base::Context& ctx, std::string_view product, std::string_view id) const;
  base::Result<Capability> CreateCapability(const base::Context& ctx, std::string_view product,
                                            const CapabilityWrite& body) const;
  base::Result<Capability> UpdateCapability(const base::Context& ctx, std::string_view product, std::string_view id,
                                            const CapabilityWrite& body) const;
  base::Error DeleteCapability(const base::Context& ctx, std::string_view product, std::string_view id) const;
  base::Result<std::vector<RequirementLink>> CapabilityRequirementLinks(const base::Context& ctx,
                                                                        std::string_view product,
                                                                        std::string_view id) const;
  base::Result<std::vector<client::TestCase>> CapabilityTestCases(const base::Context& ctx, std::string_view product,
                                                                  std::string_view id) const;
  base::Result<std::vector<client::Defect>> CapabilityDefects(const base::Context& ctx, std::string_view product,
                                                              std::string_view id) const;
  base::Error LinkCapabilityRequirement(const base::Context& ctx, std::string_view product, std::string_view id,
                                        std::string_view requirementID) const;
  base::Error UnlinkCapabilityRequirement(const base::Context& ctx, std::string_view product, std::string_view id,
                                          std::string_view requirementID) const;

  // Documents. A link kind of "test_case" or "constraint" selects those
  // links; any other kind the requirement links.
  base::Result<std::vector<client::Document>> Documents(const base::Context& ctx, std::string_view product,
                                                        std::string_view state, std::string_view format,
                                                        std::string_view search, bool withBody) const;
  base::Result<client::Document> Document(const base::Context& ctx, std::string_view product,
                                          std::string_view id) const;
  base::Result<std::vector<client::DocumentRevision>> DocumentRevisions(const base::Context& ctx,
                                                                        std::string_view product,
                                                                        std::string_view id) const;
  base::Result<client::DocumentRevision> DocumentRevision(const base::Context& ctx, std::string_view product,
                                                          std::string_view id, int64_t revision) const;
  base::Result<client::DocumentDiff> DocumentDiff(const base::Context& ctx, std::string_view product,
                                                  std::string_view id, int64_t from, int64_t to) const;
  base::Result<std::vector<LinkedItem>> DocumentLinks(const base::Context& ctx, std::string_view product,
                                                      std::string_view id, std::string_view kind) const;
  base::Result<client::Document> CreateDocument(const base::Context& ctx, std::string_view product,
                                                const DocumentCreate& body) const;
  base::Result<client::Document> UpdateDocument(const base::Context& ctx, std::string_view product,
                                                std::string_view id, const DocumentPatch& patch) const;
  base::Error DeleteDocument(const base::Context& ctx, std::string_view product, std::string_view id) const;
  base::Result<client::Document> RestoreDocument(const base::Context& ctx, std::string_view product,
                                                 std::string_view id, int64_t revision) const;
  base::Error LinkDocument(const base::Context& ctx, std::string_view product, std::string_view id,
                           std::string_view kind, std::string_view targetID) const;
  base::Error UnlinkDocument(const base::Context& ctx, std::string_view product, std::string_view id,
                             std::string_view kind, std::string_view targetID) const;

  // Comments.
  base::Result<std::vector<client::Comment>> Comments(const base::Context& ctx, std::string_view product,
                                                      std::string_view ownerType, std::string_view ownerID) const;
  base::Result<client::Comment> CreateComment(const base::Context& ctx, std::string_view product,
                                              std::string_view ownerType, std::string_view ownerID,
                                              std::string_view body) const;

  // Test cases, campaigns and runs.
  base::Result<std::vector<client::TestCase>> TestCases(const base::Context& ctx, std::string_view product,
                                                        std::string_view testIdentifier) const;
  base::Result<client::TestCase> TestCase(const base::Context& ctx, std::string_view product,
                                          std::string_view id) const;
  base::Result<std::vector<TestCaseRequirement>> TestCaseRequirements(const base::Context& ctx,
                                                                      std::string_view product,
                                                                      std::string_view id) const;
  base::Result<std::vector<std::string>> TestCaseEnvironments(const base::Context& ctx, std::string_view product,
                                                              std::string_view id) const;
  base::Result<std::vector<CampaignResult>> TestCaseResults(const base::Context& ctx, std::string_view product,
                                                            std::string_view id) const;
  base::Result<std::vector<client::Defect>> TestCaseDefects(const base::Context& ctx, std::string_view product,
                                                            std::string_view id) const;
  base::Result<client::TestCase> CreateTestCase(const base::Context& ctx, std::string_view product,
                                                const TestCaseCreate& body) const;
  base::Result<client::TestCase> UpdateTestCase(const base::Context& ctx, std::string_view product,
                                                std::string_view id, const TestCasePatch& patch) const;
  base::Error LinkTestCaseRequirement(const base::Context& ctx, std::string_view product, std::string_view id,
                                      std::string_view requirementID) const;
  base::Error UnlinkTestCaseRequirement(const base::Context& ctx, std::string_view product, std::string_view id,
                                        std::string_view requirementID) const;
  base::Result<client::CampaignProgress> CampaignProgress(const base::Context& ctx, std::string_view product,
                                                          std::string_view id) const;
  base::Result<std::vector<CampaignResult>> CampaignResults(const base::Context& ctx, std::string_view product,
                                                            std::string_view id) const;
  // Takes the run to free its results once they are encoded, before the
  // answer, which has a line for each of them, is decoded.
  base::Result<TestRunReport> IngestTestRun(const base::Context& ctx, std::string_view product, TestRun run) const;

  // The specification as one Markdown document, exactly as the service
  // composed it (not enveloped).
  base::Result<std::string> Specification(const base::Context& ctx, std::string_view product, bool tasks,
                                          bool drafts) const;

 private:
  // GET decoding a list (no content: an empty list), GET decoding one
  // record (no content: an empty record), and a body sent with a method
  // decoding one record.
  template <class T>
  base::Result<std::vector<T>> getList(const base::Context& ctx, const std::string& path) const {
    std::vector<T> out;
    if (base::Error e = Do(ctx, "GET", path, nullptr, &out)) return e;
    return out;
  }
  template <class T>
  base::Result<T> getOne(const base::Context& ctx, const std::string& path) const {
    T out{};
    if (base::Error e = Do(ctx, "GET", path, nullptr, &out)) return e;
    return out;
  }
  template <class T, class In>
  base::Result<T> send(const base::Context& ctx, std::string_view method, const std::string& path,
                       const In& body) const {
    T out{};
    if (base::Error e = Do(ctx, method, path, body, &out)) return e;
    return out;
  }

 private:
  Client() = default;
  friend base::Result<Client> New(std::string_view server, const std::vector<std::function<void(Config&)>>& options);

  base::Result<Response> once(const base::Context& ctx, const std::string& method, const std::string& url,
                              std::string_view contentType, const std::optional<std::string>& body) const;
  // Do without the typed ends: request is the JSON text sent, if any;
  // answer receives the text of a successful answer (left empty when there
  // is nothing to decode); null answer skips reading it.
  base::Error doJSON(const base::Context& ctx, std::string_view method, std::string_view path,
                     const std::optional<std::string>& request, std::string* answer) const;
  // Do with the request already encoded as JSON text (none: no body).
  // With recordRequired, an answer without content or with "data": null
  // fails to decode, for the answers that are nothing without their record.
  template <class Out>
  base::Error exchange(const base::Context& ctx, std::string_view method, std::string_view path,
                       std::optional<std::string> request, Out* out, bool recordRequired = false) const;
  static base::Error decodeError(std::string_view method, std::string_view path, const base::Error& cause);
  static base::Error missingEnvelope(std::string_view method, std::string_view path);
  static base::Error missingRecord(std::string_view method, std::string_view path);

  std::string server_;
  URL base_;
  Config config_;
};

using Option = std::function<void(Client::Config&)>;

Option WithToken(std::string token);
Option WithUserAgent(std::string userAgent);
Option AllowInsecure();
// For tests and tools: the waits between attempts, the limit of one
// attempt, and the engine that carries the requests.
Option WithBackoff(Backoff backoff);
Option WithAttemptTimeout(std::chrono::milliseconds limit);
Option WithEngine(std::shared_ptr<Engine> engine);

// A client of the server; options apply in the order given.
base::Result<Client> New(std::string_view server, const std::vector<Option>& options = {});

template <class In, class Out>
base::Error Client::Do(const base::Context& ctx, std::string_view method, std::string_view path, const In& in,
                       Out* out) const {
  std::optional<std::string> request;
  if constexpr (!std::is_same_v<In, std::nullptr_t>) request = json::EncodeText(in);
  return exchange(ctx, method, path, std::move(request), out);
}

template <class Out>
base::Error Client::exchange(const base::Context& ctx, std::string_view method, std::string_view path,
                             std::optional<std::string> request, Out* out, bool recordRequired) const {
  std::string answer;
  const bool wanted = !std::is_same_v<Out, std::nullptr_t> && out != nullptr;
  if (base::Error e = doJSON(ctx, method, path, request, wanted ? &answer : nullptr)) return e;
  request.reset();  // a large request's text is not kept while the answer is decoded
  if constexpr (!std::is_same_v<Out, std::nullptr_t>) {
    if (!wanted) return base::Error();
    if (answer.empty()) return recordRequired ? missingRecord(method, path) : base::Error();
    // A successful answer carries what was asked for as its "data".
    bool found = false;
    bool null = false;
    if (base::Error e = json::DecodeMember(answer, "data", *out, &found, &null)) return decodeError(method, path, e);
    if (!found) return missingEnvelope(method, path);
    if (null && recordRequired) return missingRecord(method, path);
  }
  return base::Error();
}

}  // namespace client
