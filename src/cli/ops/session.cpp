/*
 * Loads and caches a product's lookup lists and turns typed references into records or IDs. The
 * list methods go through cached(), which lets one caller run the request while others wait for
 * its outcome; the name maps and resolvers are built on top of them. alongside() starts such loads
 * next to other work, and a per-thread flag tells settleFailure() that a load was made ahead of
 * use. The cache and the notes on failed keys share one lock, which is released before a loader
 * runs, so a loader may itself ask for other cached lists.
 */
#include "cli/ops/session.h"

#include <algorithm>

#include "base/concurrently.h"
#include "base/text.h"
#include "cli/ops/errors.h"
#include "cli/ops/match.h"

namespace ops {
namespace {

// Passes a failed load on as it is. The map is a fresh copy, so callers may change it without
// touching the shared list; if an ID occurs twice, the later name wins.
template <class T>
base::Result<NameMap> namesOf(const base::Result<Shared<std::vector<T>>>& list) {
  if (!list.ok()) return list.error();
  NameMap names;
  for (const T& item : **list) names[item.ID] = item.Name;
  return names;
}

// Whether this thread is loading a list ahead of its use.
thread_local bool loadingAhead = false;

// Each lookup list, the cache key of one of its loads and that load.
struct LookupLoad {
  Lookup list;
  void (*load)(Session&, Ctx);
};
// The results are dropped on purpose: a load is made for its effect on the cache, and the piece
// that needs the list meets any error there.
constexpr LookupLoad kLookupLoads[] = {
    // Each workflow is a key of its own, which the status map is built from.
    {Lookup::Statuses, [](Session& s, Ctx ctx) { (void)s.workflow(ctx, "requirement"); }},
    {Lookup::Statuses, [](Session& s, Ctx ctx) { (void)s.workflow(ctx, "defect"); }},
    {Lookup::Categories, [](Session& s, Ctx ctx) { (void)s.categories(ctx); }},
    {Lookup::Sprints, [](Session& s, Ctx ctx) { (void)s.sprints(ctx); }},
    {Lookup::Milestones, [](Session& s, Ctx ctx) { (void)s.milestones(ctx); }},
    {Lookup::Members, [](Session& s, Ctx ctx) { (void)s.usernames(ctx); }},
    {Lookup::Components, [](Session& s, Ctx ctx) { (void)s.components(ctx); }},
    {Lookup::Capabilities, [](Session& s, Ctx ctx) { (void)s.capabilities(ctx); }},
    {Lookup::Environments, [](Session& s, Ctx ctx) { (void)s.environments(ctx); }},
    {Lookup::Pyramid, [](Session& s, Ctx ctx) { (void)s.pyramidLevels(ctx); }},
    {Lookup::Campaigns, [](Session& s, Ctx ctx) { (void)s.campaigns(ctx); }},
};

}  // namespace

// The loads are appended after the caller's work, so that work keeps its place in the order
// failures are reported in. A load's piece returns success even when the load fails. Asking for
// Statuses adds two pieces, one for each workflow.
base::Error Session::alongside(Ctx ctx, std::vector<std::function<base::Error()>> work,
                               std::initializer_list<Lookup> lists) {
  for (const LookupLoad& l : kLookupLoads) {
    if (std::find(lists.begin(), lists.end(), l.list) == lists.end()) continue;
    work.push_back([this, &ctx, load = l.load] {
      // cached() runs the loader and settleFailure on the thread that claimed the key, so a
      // per-thread flag marks just the load started here. It has to be cleared again, or later
      // failures on this thread would also be treated as loads ahead.
      loadingAhead = true;
      load(*this, ctx);
      loadingAhead = false;
      return base::Error();
    });
  }
  return base::Concurrently(std::move(work));
}

// cached() calls this before it fulfils the promise, so an entry that is to go has gone before a
// waiter can wake and ask again.
void Session::settleFailure(const std::string& key, const std::shared_ptr<Pending>& entry) {
  // The failed entry stays without a note in failedIn_, so later callers get the same error until
  // forget drops the key.
  if (loadingAhead) return;
  const uint64_t run = base::ConcurrentRun();
  std::lock_guard lock(mu_);
  auto it = cache_.find(key);
  // If forget removed the entry during the load, the key may already belong to a newer load, which
  // must not be dropped or marked as failed.
  if (it == cache_.end() || it->second != entry) return;
  // Run 0 means there are no parallel parts that must agree on the outcome, so the next caller may
  // simply try again.
  if (run == 0) {
    cache_.erase(it);
  } else {
    // For example, if "sprints" fails in run 7, callers in run 7 share that error, while one in
    // run 8 or outside a run makes cached() load it anew.
    failedIn_[key] = run;
  }
}

// A true result makes cached() replace the entry. The note is removed with it, or the fresh entry
// would be taken for the old failure. A key without a note is either loaded, still loading or a
// failed load ahead, and its entry is used as it stands.
bool Session::failedEarlier(const std::string& key) {
  const auto it = failedIn_.find(key);
  if (it == failedIn_.end() || it->second == base::ConcurrentRun()) return false;
  failedIn_.erase(it);
  return true;
}

base::Result<client::Product> Session::Product(Ctx ctx) {
  auto p = cached<client::Product>("product", [&]() -> base::Result<client::Product> {
    base::Result<client::Product> p = C.Product(ctx, ProductID);
    // Adds the product ID to the message, so the reader sees which product the session was opened
    // for.
    if (!p.ok()) return base::Wrap(p.error(), "product " + ProductID + ": " + p.error().Message());
    return p;
  });
  if (!p.ok()) return p.error();
  // Hands out a copy; the cached record stays shared and unchanged.
  return **p;
}

// Built from the two workflows, so a command that needs both a workflow
// and the status map (the briefing) fetches each status list once.
base::Result<Shared<std::map<std::string, client::Status>>> Session::statuses(Ctx ctx) {
  return cached<std::map<std::string, client::Status>>(
      "statuses", [&]() -> base::Result<std::map<std::string, client::Status>> {
        Shared<std::vector<client::Status>> requirement, defect;
        // Both are cached loads of their own, so a workflow that is already there costs no request
        // and one still loading is waited for.
        if (base::Error e = base::Concurrently({[&] { return base::Store(workflow(ctx, "requirement"), requirement); },
                                                [&] { return base::Store(workflow(ctx, "defect"), defect); }})) {
          return e;
        }
        std::map<std::string, client::Status> byID;
        // Copies two pointers, not the lists. Should an ID occur in both, the defect status
        // replaces the other.
        for (const auto& list : {requirement, defect}) {
          for (const auto& s : *list) byID[s.ID] = s;
        }
        return byID;
      });
}

base::Result<Shared<std::vector<client::Status>>> Session::workflow(Ctx ctx, const std::string& entityType) {
  return cached<std::vector<client::Status>>(
      "workflow:" + entityType, [&]() -> base::Result<std::vector<client::Status>> {
        auto list = C.Statuses(ctx, ProductID, entityType);
        if (!list.ok()) return list.error();
        // The sort is stable, so statuses with equal positions stay in the order the service gave
        // them.
        std::stable_sort(list->begin(), list->end(),
                         [](const client::Status& a, const client::Status& b) { return a.Position < b.Position; });
        return std::move(*list);
      });
}

base::Result<Shared<std::map<std::string, client::Category>>> Session::categories(Ctx ctx) {
  return cached<std::map<std::string, client::Category>>(
      "categories", [&]() -> base::Result<std::map<std::string, client::Category>> {
        const char* const types[] = {"requirement", "task", "constraint"};
        // One slot for each type, so the parallel loads never write to the same vector.
        std::vector<client::Category> lists[std::size(types)];
        std::vector<std::function<base::Error()>> loads;
        for (size_t i = 0; i < std::size(types); ++i) {
          // i is captured by value because the pieces run after the loop has ended; by reference
          // they would all see its final value.
          loads.push_back([&, i] { return base::Store(C.Categories(ctx, ProductID, types[i]), lists[i]); });
        }
        if (base::Error e = base::Concurrently(std::move(loads))) return e;
        std::map<std::string, client::Category> byID;
        for (const auto& list : lists) {
          for (const auto& c : list) byID[c.ID] = c;
        }
        return byID;
      });
}

base::Result<Shared<NameMap>> Session::usernames(Ctx ctx) {
  return cached<NameMap>("members", [&]() -> base::Result<NameMap> {
    auto list = C.Members(ctx, ProductID);
    if (!list.ok()) return list.error();
    NameMap names;
    for (const auto& m : *list) {
      // A member without a username gets no entry, so a lookup treats them like an unknown user
      // rather than showing a blank name.
      if (!m.Username.empty()) names[m.UserID] = m.Username;
    }
    return names;
  });
}

// This list and those below are kept in the order the service gives. The key strings are what
// forget() takes, so changing one here means changing it where it is dropped too.
base::Result<Shared<std::vector<client::Component>>> Session::components(Ctx ctx) {
  return cached<std::vector<client::Component>>("components", [&] { return C.Components(ctx, ProductID); });
}
base::Result<Shared<std::vector<client::Capability>>> Session::capabilities(Ctx ctx) {
  return cached<std::vector<client::Capability>>("capabilities", [&] { return C.Capabilities(ctx, ProductID); });
}
base::Result<Shared<std::vector<client::RuntimeEnvironment>>> Session::environments(Ctx ctx) {
  return cached<std::vector<client::RuntimeEnvironment>>("environments",
                                                         [&] { return C.RuntimeEnvironments(ctx, ProductID); });
}
base::Result<Shared<std::vector<client::PyramidLevel>>> Session::pyramidLevels(Ctx ctx) {
  return cached<std::vector<client::PyramidLevel>>("pyramid", [&] { return C.PyramidLevels(ctx, ProductID); });
}
base::Result<Shared<std::vector<client::Sprint>>> Session::sprints(Ctx ctx) {
  return cached<std::vector<client::Sprint>>("sprints", [&] { return C.Sprints(ctx, ProductID); });
}
base::Result<Shared<std::vector<client::Milestone>>> Session::milestones(Ctx ctx) {
  return cached<std::vector<client::Milestone>>("milestones", [&] { return C.Milestones(ctx, ProductID); });
}
base::Result<Shared<std::vector<client::Campaign>>> Session::campaigns(Ctx ctx) {
  return cached<std::vector<client::Campaign>>("campaigns", [&] { return C.Campaigns(ctx, ProductID); });
}

// Each call builds its map again from the cached list, so keep the result when looking up many IDs
// in a loop.
base::Result<NameMap> Session::componentNames(Ctx ctx) { return namesOf(components(ctx)); }
base::Result<NameMap> Session::capabilityNames(Ctx ctx) { return namesOf(capabilities(ctx)); }
base::Result<NameMap> Session::environmentNames(Ctx ctx) { return namesOf(environments(ctx)); }
base::Result<NameMap> Session::pyramidNames(Ctx ctx) { return namesOf(pyramidLevels(ctx)); }
base::Result<NameMap> Session::sprintNames(Ctx ctx) { return namesOf(sprints(ctx)); }
base::Result<NameMap> Session::milestoneNames(Ctx ctx) { return namesOf(milestones(ctx)); }

base::Result<std::string> Session::nameFor(base::Result<NameMap> (Session::*names)(Ctx), Ctx ctx,
                                           const std::string& id) {
  if (id.empty()) return std::string();
  auto map = (this->*names)(ctx);
  if (!map.ok()) return map.error();
  const auto it = map->find(id);
  // An ID the list does not hold gives an empty name, not an error.
  return it == map->end() ? std::string() : it->second;
}

base::Result<std::vector<Ref>> Session::capabilityRefs(Ctx ctx, const std::vector<client::CapabilityLink>& links) {
  auto names = capabilityNames(ctx);
  if (!names.ok()) return names.error();
  std::vector<Ref> refs;
  for (const auto& link : links) {
    const auto it = names->find(link.CapabilityID);
    // A link to a capability that is not in the list is kept, with its ID and an empty title.
    refs.push_back({link.CapabilityID, "", it == names->end() ? "" : it->second});
  }
  return refs;
}

// Callers already waiting hold their own pointer to the entry and still get its outcome; later
// ones start a new load. "statuses" holds copies of the two workflows, so dropping a workflow key
// alone leaves the old map in place.
void Session::forget(std::initializer_list<std::string_view> keys) {
  std::lock_guard lock(mu_);
  for (std::string_view key : keys) {
    cache_.erase(std::string(key));
    failedIn_.erase(std::string(key));
  }
}

base::Result<client::Component> Session::findComponent(Ctx ctx, std::string_view ref) {
  auto list = components(ctx);
  if (!list.ok()) return list.error();
  const std::string trimmed(base::TrimSpace(ref));
  // The last function accepts a full name regardless of case, compared with the trimmed reference
  // because list names are matched whole.
  return match<client::Component>(
      "component", ref, **list, [](const auto& c) { return c.ID; }, [](const auto& c) { return c.Name; },
      [&](const client::Component& c) { return base::EqualFold(c.Name, trimmed); });
}

base::Result<client::Capability> Session::findCapability(Ctx ctx, std::string_view ref) {
  auto list = capabilities(ctx);
  if (!list.ok()) return list.error();
  const std::string trimmed(base::TrimSpace(ref));
  return match<client::Capability>(
      "capability", ref, **list, [](const auto& c) { return c.ID; }, [](const auto& c) { return c.Name; },
      [&](const client::Capability& c) { return base::EqualFold(c.Name, trimmed); });
}

base::Result<client::Defect> Session::findDefect(Ctx ctx, std::string_view ref) {
  const std::string trimmed(base::TrimSpace(ref));
  // A reference of this form is requested directly, which spares fetching the whole defect list.
  // Other forms are matched against that list, which is not cached and so is fetched on each call.
  if (IsIdentifier(trimmed) || trimmed.size() == 36) {
    auto d = C.Defect(ctx, ProductID, trimmed);
    if (!d.ok() && client::IsNotFound(d.error())) return notFound("defect", trimmed);
    return d;
  }
  auto all = C.Defects(ctx, ProductID);
  if (!all.ok()) return all.error();
  return match<client::Defect>(
      "defect", trimmed, *all, [](const auto& d) { return d.ID; },
      [](const auto& d) { return d.Identifier + " " + d.Title; });
}

base::Result<client::TestCase> Session::findTestCase(Ctx ctx, std::string_view ref) {
  auto all = C.TestCases(ctx, ProductID, "");
  if (!all.ok()) return all.error();
  const std::string trimmed(base::TrimSpace(ref));
  return match<client::TestCase>(
      "test case", trimmed, *all, [](const auto& t) { return t.ID; },
      [](const auto& t) { return shortID(t.ID) + " " + t.Title; },
      [&](const client::TestCase& t) { return !t.TestIdentifier.empty() && t.TestIdentifier == trimmed; });
}

base::Result<client::Requirement> Session::requirement(Ctx ctx, std::string_view ref, std::string_view kind) {
  const std::string notFoundKind = kind.empty() ? "requirement or task" : std::string(kind);
  auto r = C.Requirement(ctx, ProductID, base::TrimSpace(ref));
  if (!r.ok()) {
    if (client::IsNotFound(r.error())) return notFound(notFoundKind, std::string(ref));
    return r.error();
  }
  // A wrong kind gives the same error as a missing item, quoting the reference as it was typed.
  if (!kind.empty() && r->Kind != kind) return notFound(notFoundKind, std::string(ref));
  return r;
}

// Compares without regard to case, and the first match in workflow order wins. With statuses Open
// and Done, "done" gives the ID of Done, while "closed" fails with a message ending in "known:
// Open, Done".
base::Result<std::string> Session::statusID(Ctx ctx, const std::string& entityType, std::string_view name) {
  auto flow = workflow(ctx, entityType);
  if (!flow.ok()) return flow.error();
  std::vector<std::string> names;
  for (const auto& s : **flow) {
    if (base::EqualFold(s.Name, name)) return s.ID;
    names.push_back(s.Name);
  }
  return base::New("unknown status " + base::Quote(name) + "; known: " + base::Join(names, ", "));
}

base::Result<std::string> Session::categoryID(Ctx ctx, std::string_view ref,
                                              std::initializer_list<std::string_view> types) {
  auto all = categories(ctx);
  if (!all.ok()) return all.error();
  std::vector<std::string> known;
  for (const auto& [id, c] : **all) {
    // Filtering by type comes first, so a category of another type that shares the prefix or name
    // is neither chosen nor offered in the error.
    if (std::find(types.begin(), types.end(), c.EntityType) == types.end()) continue;
    // With prefix SEC and name Security, both "sec" and "SECURITY" match. The map is ordered by
    // ID, so the smallest ID wins if several fit.
    if (base::EqualFold(c.Prefix, ref) || base::EqualFold(c.Name, ref)) return id;
    known.push_back(c.Prefix + " (" + c.Name + ")");
  }
  return base::New("unknown category " + base::Quote(ref) + "; known: " + base::Join(known, ", "));
}

base::Result<std::string> Session::sprintID(Ctx ctx, std::string_view ref) {
  auto list = sprints(ctx);
  if (!list.ok()) return list.error();
  const bool current = base::EqualFold(ref, "current");
  for (const auto& s : **list) {
    // "current" stands for the first active sprint, but a sprint actually named that also matches,
    // whichever comes first in the list. IDs must match exactly, names in any case.
    if ((current && s.Status == "active") || s.ID == ref || base::EqualFold(s.Name, ref)) return s.ID;
  }
  if (current) return base::New("no sprint is active");
  return notFound("sprint", std::string(ref));
}

}  // namespace ops
