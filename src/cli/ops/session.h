// Session: the working context for one product on one server. It holds
// the client and the product, caches the product's lookup lists for its
// own lifetime (so one command never fetches a list twice), resolves the
// references people and agents type, and carries every product operation.
//
// A session may be used from several threads: its lock guards only the
// cache and is never held during a request.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "base/result.h"
#include "cli/ops/campaign_views.h"
#include "cli/ops/document_inputs.h"
#include "cli/ops/document_views.h"
#include "cli/ops/export_views.h"
#include "cli/ops/quality_views.h"
#include "cli/ops/refs.h"
#include "cli/ops/requirement_views.h"
#include "cli/ops/structure_inputs.h"
#include "cli/ops/structure_views.h"
#include "cli/ops/summaries.h"
#include "cli/ops/test_views.h"
#include "cli/ops/write_inputs.h"
#include "client/client.h"

namespace ops {

template <class T>
using Shared = std::shared_ptr<const T>;
using NameMap = std::map<std::string, std::string>;
using Ctx = const base::Context&;

// A user as readers see them: the member's username, or "user:" and the
// start of the ID for someone who is no longer a member.
std::string person(const NameMap& usernames, const std::string& userID);

// A comment with its author's name; a comment whose author was deleted
// reads "deleted user".
CommentView commentView(const NameMap& usernames, const client::Comment& c);

// The environment of a result: its current name, else the name stored with
// the result marked as deleted, else nothing.
std::string environmentOf(const NameMap& names, const client::CampaignResult& r);

// The first campaign whose status is "active", or null.
const client::Campaign* activeCampaign(const std::vector<client::Campaign>& list);

// Documents linked from an item, as references.
std::vector<Ref> documentRefs(const std::vector<client::DocumentRef>& documents);
DocumentSummary documentSummary(const client::Document& d);

// A compliance state as the service spells it: "Not Assessed" becomes
// not_assessed; anything but the three states is an error.
base::Result<std::string> normalizeCompliance(std::string_view text);

// An item that a document or capability links to: its link type
// ("requirement" or "constraint"; documents also "test_case") and full ID.
struct linkTarget {
  std::string Type;
  std::string ID;
  std::string Identifier;
  bool Task = false;  // a task, which links refuse
};

// The cached lookup lists, for loading ahead of their use.
enum class Lookup { Statuses, Categories, Sprints, Milestones, Members, Components, Capabilities, Environments, Pyramid, Campaigns };

// The lists the views of a requirement and of a defect may need.
inline constexpr std::initializer_list<Lookup> kRequirementViewLookups = {
    Lookup::Statuses,   Lookup::Categories,   Lookup::Sprints, Lookup::Milestones,  Lookup::Members,
    Lookup::Components, Lookup::Capabilities, Lookup::Pyramid, Lookup::Environments};
inline constexpr std::initializer_list<Lookup> kDefectViewLookups = {
    Lookup::Statuses, Lookup::Milestones,   Lookup::Sprints,     Lookup::Environments,
    Lookup::Members,  Lookup::Components,   Lookup::Capabilities};
inline constexpr std::initializer_list<Lookup> kDocumentViewLookups = {Lookup::Components, Lookup::Capabilities,
                                                                       Lookup::Milestones, Lookup::Members};

class Session {
 public:
  Session(client::Client c, std::string productID) : C(std::move(c)), ProductID(std::move(productID)) {}

  const client::Client C;
  const std::string ProductID;

  // The product record, fetched once.
  base::Result<client::Product> Product(Ctx ctx);

  // Cached lookup lists.
  base::Result<Shared<std::map<std::string, client::Status>>> statuses(Ctx ctx);
  // The statuses of one entity type in workflow order.
  base::Result<Shared<std::vector<client::Status>>> workflow(Ctx ctx, const std::string& entityType);
  base::Result<Shared<std::map<std::string, client::Category>>> categories(Ctx ctx);
  base::Result<Shared<NameMap>> usernames(Ctx ctx);  // user ID to username
  base::Result<Shared<std::vector<client::Component>>> components(Ctx ctx);
  base::Result<Shared<std::vector<client::Capability>>> capabilities(Ctx ctx);
  base::Result<Shared<std::vector<client::RuntimeEnvironment>>> environments(Ctx ctx);
  base::Result<Shared<std::vector<client::PyramidLevel>>> pyramidLevels(Ctx ctx);
  base::Result<Shared<std::vector<client::Sprint>>> sprints(Ctx ctx);
  base::Result<Shared<std::vector<client::Milestone>>> milestones(Ctx ctx);
  base::Result<Shared<std::vector<client::Campaign>>> campaigns(Ctx ctx);

  // Maps from ID to name, built from the cached lists on each call.
  base::Result<NameMap> componentNames(Ctx ctx);
  base::Result<NameMap> capabilityNames(Ctx ctx);
  base::Result<NameMap> environmentNames(Ctx ctx);
  base::Result<NameMap> pyramidNames(Ctx ctx);
  base::Result<NameMap> sprintNames(Ctx ctx);
  base::Result<NameMap> milestoneNames(Ctx ctx);
  // The name of id in the list that names loads; an empty id gives "" and
  // loads nothing, so an unset sprint or milestone costs no request.
  base::Result<std::string> nameFor(base::Result<NameMap> (Session::*names)(Ctx), Ctx ctx, const std::string& id);
  // The capabilities of capability links, with their titles.
  base::Result<std::vector<Ref>> capabilityRefs(Ctx ctx, const std::vector<client::CapabilityLink>& links);

  // Runs the pieces of work and loads the lists at once, so that a list a
  // piece needs once its own answer arrives is there by then, rather than
  // asked for after it. The first failure of the work in the order given is
  // returned; a list that fails to load is not kept, so the piece that
  // needs it loads it again and reports why.
  base::Error alongside(Ctx ctx, std::vector<std::function<base::Error()>> work,
                        std::initializer_list<Lookup> lists);
  // What fetch gives, fetched with the lists loaded beside it.
  template <class T>
  base::Result<T> fetchAlongside(Ctx ctx, const std::function<base::Result<T>()>& fetch,
                                 std::initializer_list<Lookup> lists) {
    std::optional<base::Result<T>> got;
    (void)alongside(
        ctx,
        {[&] {
          got = fetch();
          return base::Error();
        }},
        lists);
    return std::move(*got);
  }

  // Drops cache entries so later reads see a change.
  void forget(std::initializer_list<std::string_view> keys);

  // The cached value of key, or the loader's result, stored on success.
  // Single-flight: while one caller loads a key, the others asking for it
  // wait for that load and share its outcome, so parts of a view that run
  // at once never fetch a list twice. A failure is not kept for later
  // callers, but the parts running at once (one base::Concurrently run)
  // all get it, however late they ask: were one of them to ask again and
  // be answered, the view would report whichever failure the timing gave
  // rather than the first. The failure of a load ahead (alongside), which
  // nobody has been told of, is kept for the session, for the same reason.
  template <class T>
  base::Result<Shared<T>> cached(const std::string& key, const std::function<base::Result<T>()>& loader) {
    std::promise<Loaded> promise;
    std::shared_ptr<Pending> entry;
    bool mine = false;
    {
      std::lock_guard lock(mu_);
      std::shared_ptr<Pending>& slot = cache_[key];
      if (slot && failedEarlier(key)) slot.reset();
      if (!slot) {
        slot = std::make_shared<Pending>(promise.get_future().share());
        mine = true;
      }
      entry = slot;
    }
    if (mine) {
      base::Result<T> loaded = loader();
      if (loaded.ok()) {
        promise.set_value(std::shared_ptr<const void>(std::make_shared<const T>(std::move(*loaded))));
      } else {
        settleFailure(key, entry);
        promise.set_value(loaded.error());
      }
    }
    const Loaded& value = entry->get();
    if (!value.ok()) return value.error();
    return std::static_pointer_cast<const T>(*value);
  }

  // References.
  base::Result<client::Component> findComponent(Ctx ctx, std::string_view ref);
  base::Result<client::Capability> findCapability(Ctx ctx, std::string_view ref);
  base::Result<client::Defect> findDefect(Ctx ctx, std::string_view ref);
  base::Result<client::TestCase> findTestCase(Ctx ctx, std::string_view ref);
  // A requirement or task by identifier or ID; kind "" accepts both.
  base::Result<client::Requirement> requirement(Ctx ctx, std::string_view ref, std::string_view kind);
  base::Result<std::string> statusID(Ctx ctx, const std::string& entityType, std::string_view name);
  base::Result<std::string> categoryID(Ctx ctx, std::string_view ref, std::initializer_list<std::string_view> types);
  base::Result<std::string> sprintID(Ctx ctx, std::string_view ref);

  // Summaries.
  base::Result<RequirementSummary> requirementSummary(Ctx ctx, const client::Requirement& r);
  base::Result<ConstraintSummary> constraintSummary(Ctx ctx, const client::Constraint& c);
  base::Result<std::vector<DefectSummary>> defectSummaries(Ctx ctx, const std::vector<client::Defect>& list);
  base::Result<std::vector<TestCaseSummary>> testCaseSummaries(Ctx ctx, const std::vector<client::TestCase>& list);
  // The summaries of a fetched list stored in out, or the error of the
  // fetch or of the summaries.
  base::Error storeSummaries(Ctx ctx, const base::Result<std::vector<client::Defect>>& list,
                             std::vector<DefectSummary>& out);
  base::Error storeSummaries(Ctx ctx, const base::Result<std::vector<client::TestCase>>& list,
                             std::vector<TestCaseSummary>& out);
  base::Result<std::vector<CommentView>> comments(Ctx ctx, std::string_view ownerType, std::string_view ownerID);
  base::Result<std::vector<std::string>> assignees(
      Ctx ctx, const std::function<base::Result<std::vector<client::Assignment>>()>& loader);

  // Requirements and constraints.
  base::Result<std::vector<RequirementSummary>> ListRequirements(Ctx ctx, const RequirementQuery& q);
  // kind "task" refuses an item that is not a task, as not found.
  base::Result<RequirementDetail> ShowRequirement(Ctx ctx, std::string_view ref, std::string_view kind = "");
  base::Result<std::vector<ConstraintSummary>> ListConstraints(Ctx ctx, const ConstraintQuery& q);
  base::Result<ConstraintDetail> ShowConstraint(Ctx ctx, std::string_view ref);

  // Defects and test cases.
  base::Result<std::vector<DefectSummary>> ListDefects(Ctx ctx, const DefectQuery& q);
  base::Result<DefectDetail> ShowDefect(Ctx ctx, std::string_view ref);
  base::Result<std::string> linkLabel(Ctx ctx, const std::string& targetType, const std::string& targetID);
  NameMap defectIdentifiers(Ctx ctx);
  base::Result<std::vector<TestCaseSummary>> ListTestCases(Ctx ctx, const TestCaseQuery& q);
  base::Result<TestCaseDetail> ShowTestCase(Ctx ctx, std::string_view ref);
  // The requirements a test case covers, and its results with their
  // campaigns, environments and defects.
  base::Error coverage(Ctx ctx, const std::string& testCaseID, std::vector<CoverageRef>& out);
  base::Error results(Ctx ctx, const std::string& testCaseID, std::vector<ResultView>& out);

  // Documents.
  base::Result<std::vector<DocumentSummary>> ListDocuments(Ctx ctx, std::string_view state, std::string_view format,
                                                           std::string_view search);
  base::Result<client::Document> document(Ctx ctx, std::string_view ref);
  base::Result<DocumentDetail> ShowDocument(Ctx ctx, std::string_view ref);
  base::Result<std::vector<RevisionView>> DocumentRevisions(Ctx ctx, std::string_view ref);
  base::Result<DocumentDiffView> DocumentDiff(Ctx ctx, std::string_view ref, int64_t from, int64_t to);

  // Backlog writes. Each resolves every reference before it writes and
  // returns the item read back.
  base::Result<RequirementDetail> SetRequirementStatus(Ctx ctx, const StatusChange& in);
  base::Result<DefectDetail> SetDefectStatus(Ctx ctx, const StatusChange& in);  // in.Kind is ignored
  // The status ID of a name in the entity type's workflow; "" for a blank
  // name, so the service applies its default.
  base::Result<std::string> initialStatus(Ctx ctx, const std::string& entityType, std::string_view name);
  base::Result<RequirementDetail> CreateBacklogItem(Ctx ctx, const NewBacklogItem& in);
  base::Result<DefectDetail> CreateDefect(Ctx ctx, const NewDefect& in);

  // Comments. commentOwner takes the lowered type ("" for identifiers) and
  // the trimmed reference, and gives the owner type and the item.
  base::Result<CommentResult> AddComment(Ctx ctx, const NewComment& in);
  base::Result<std::pair<std::string, Ref>> commentOwner(Ctx ctx, std::string_view type, std::string_view ref);

  // Constraint writes.
  base::Result<ConstraintDetail> CreateConstraint(Ctx ctx, const NewConstraint& in);
  base::Result<ConstraintDetail> UpdateConstraint(Ctx ctx, const ConstraintChange& in);

  // Document writes.
  base::Result<Placement> placement(Ctx ctx, const std::optional<std::string>& component,
                                    const std::optional<std::string>& capability,
                                    const std::optional<std::string>& milestone);
  base::Result<DocumentDetail> CreateDocument(Ctx ctx, const NewDocument& in);
  base::Result<DocumentDetail> UpdateDocument(Ctx ctx, const DocumentChange& in);
  // The document as it was before it was deleted.
  base::Result<DocumentSummary> DeleteDocument(Ctx ctx, std::string_view ref);
  base::Result<DocumentDetail> LinkDocument(Ctx ctx, const DocumentLinks& in);
  base::Result<DocumentDetail> RestoreDocument(Ctx ctx, const RestoreRevision& in);
  // The requirement or constraint an identifier names; none when the
  // service knows neither.
  base::Result<std::optional<linkTarget>> requirementOrConstraint(Ctx ctx, const std::string& identifier);

  // Testing campaigns: the list in the service's order; the active one
  // (empty reference) or a named one.
  base::Result<std::vector<CampaignSummary>> ListCampaigns(Ctx ctx);
  base::Result<CampaignStatusView> CampaignStatus(Ctx ctx, std::string_view ref);
  // The campaign named by ID or name; one that matches nothing is a
  // NotFoundError that names the campaigns there are.
  base::Result<client::Campaign> findCampaign(Ctx ctx, std::string_view ref);
  // The campaign with its progress, without the attention list.
  base::Result<CampaignView> campaignView(Ctx ctx, const client::Campaign& c);

  // Structure and the briefing.
  base::Result<ops::Structure> Structure(Ctx ctx);
  base::Result<ComponentView> componentView(Ctx ctx, const std::string& componentID);
  base::Result<CapabilityDetail> ShowCapability(Ctx ctx, std::string_view ref);
  // The requirements linked to a capability, as summaries.
  base::Error linkedRequirements(Ctx ctx, const std::string& capabilityID, std::vector<RequirementSummary>& out);
  base::Result<ContextView> Context(Ctx ctx);

  // Structure writes. Each drops the cached lists it changes; deletions
  // give the deleted item's ID and name.
  base::Result<ComponentView> CreateComponent(Ctx ctx, const NewComponent& in);
  base::Result<ComponentView> UpdateComponent(Ctx ctx, const ComponentChange& in);
  base::Result<Ref> DeleteComponent(Ctx ctx, std::string_view ref);
  base::Result<CapabilityDetail> CreateCapability(Ctx ctx, const NewCapability& in);
  base::Result<CapabilityDetail> UpdateCapability(Ctx ctx, const CapabilityChange& in);
  base::Result<Ref> DeleteCapability(Ctx ctx, std::string_view ref);
  base::Result<CapabilityDetail> LinkCapability(Ctx ctx, const CapabilityLinks& in);

  // The specification and document contents as files.
  base::Result<std::pair<std::string, SpecificationView>> Specification(Ctx ctx, bool tasks, bool drafts);
  // revision 0: the current content.
  base::Result<DocumentFile> DocumentFileOf(Ctx ctx, std::string_view ref, int64_t revision);
  base::Result<std::vector<DocumentFile>> ExportedDocumentFiles(Ctx ctx, bool drafts);
  // Test runs and test case sync.
  // The ID of a campaign named by ID or name.
  base::Result<std::string> CampaignID(Ctx ctx, std::string_view ref);
  // Creates an automatic test case for every top-level test of the run
  // that has none (only lists them in a dry run).
  base::Result<SyncResult> SyncTestCases(Ctx ctx, const TestSync& in);
  // Links the test case to a requirement, capability or component, or
  // removes the link; every reference is resolved before the first write.
  base::Result<TestCaseDetail> LinkTestCase(Ctx ctx, const TestCaseLinks& in);

 private:
  using Loaded = base::Result<std::shared_ptr<const void>>;
  using Pending = std::shared_future<Loaded>;
  // Drops a failed load's entry, or keeps it for the parts of the run it
  // failed in, or for the session when the load was one ahead of use;
  // nothing when forget replaced it meanwhile.
  void settleFailure(const std::string& key, const std::shared_ptr<Pending>& entry);
  // Whether key's entry is a failure kept for a run that is over (the
  // lock held); its note is dropped.
  bool failedEarlier(const std::string& key);

  std::mutex mu_;
  std::map<std::string, std::shared_ptr<Pending>> cache_;
  // The keys whose entries are failures kept for a run, and that run.
  std::map<std::string, uint64_t> failedIn_;
};

}  // namespace ops
