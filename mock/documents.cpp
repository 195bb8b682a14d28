// Documents, their revisions, differences and links. A single document is
// found by its ID or its identifier (ignoring case); the resources below
// it take the full ID. Every change of title, body or format is kept as a
// new revision.
#include <algorithm>
#include <charconv>

#include "json/record_values.h"
#include "mock/diff.h"
#include "mock/endpoints.h"
#include "mock/items.h"

namespace mock {

// Handler names repeat from file to file; each file keeps its own.
namespace documents_endpoints {
namespace {

// Handlers write through the returned pointer to change the stored document, so treat it as live
// data of the product and not as a copy.
base::Result<StoredDocument*> byRef(Call& c) {
  return Need(FindByRef(c.p().Documents, c.param(0)), "document", c.param(0));
}

// Serves the handlers for resources below a document. An identifier such as "DOC-4" does not go
// through FindByRef here, so callers have to resolve it to the ID first.
base::Result<StoredDocument*> byID(Call& c) {
  return Need(FindByID(c.p().Documents, c.param(0)), "document", c.param(0));
}

// A revision number from the path or the query: a whole number above 0.
base::Result<int64_t> revisionNumber(std::string_view text, std::string_view what) {
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // from_chars stops at the first character it cannot use: "12abc" gives 12 with end at the "a",
  // which the second test refuses. Empty text and numbers too large for int64_t fail through ec,
  // and "-1" parses but fails n < 1.
  if (ec != std::errc() || end != text.data() + text.size() || n < 1) {
    return BadRequest(std::string(what) + " must be a revision number, not " + base::Quote(text));
  }
  return n;
}

// Relies on addRevision numbering without gaps from 1, so revision n sits at index n - 1. The
// pointer leads into d.Revisions and may dangle once that list grows.
base::Result<const client::DocumentRevision*> revision(const StoredDocument& d, int64_t n) {
  // The lower bound is needed although revisionNumber has one too: diff computes its default
  // "from" by subtraction, and restore takes the number straight from the request body.
  if (n < 1 || n > static_cast<int64_t>(d.Revisions.size())) {
    return NotFound("revision " + std::to_string(n) + " of " + d.Identifier + " not found");
  }
  return &d.Revisions[static_cast<size_t>(n - 1)];
}

base::Result<Reply> list(Call& c) {
  const std::string state = c.q("state"), format = c.q("format"), search = c.q("q");
  const bool withBody = c.flag("body");
  json::Value out = json::Value::array();
  for (const StoredDocument& d : c.p().Documents) {
    // An empty filter lets every document pass. State and format must match exactly, so an unknown
    // value gives an empty list and not an error, while the search text may occur in the title or
    // the identifier.
    if ((state.empty() || d.State == state) && (format.empty() || d.Format == format) &&
        (search.empty() || base::ContainsFold(d.Title, search) || base::ContainsFold(d.Identifier, search))) {
      out.push_back(json::Encode(DocumentAnswer(d, withBody)));
    }
  }
  return DataReply(std::move(out));
}

base::Result<Reply> get(Call& c) {
  auto d = byRef(c);
  if (!d.ok()) return d.error();
  return Data(DocumentAnswer(**d, true));
}

base::Result<Reply> revisions(Call& c) {
  auto d = byID(c);
  if (!d.ok()) return d.error();
  // The revisions are stored oldest first, which the lookup by index needs, so the order is turned
  // round in a copy for the answer.
  std::vector<client::DocumentRevision> newestFirst((*d)->Revisions.rbegin(), (*d)->Revisions.rend());
  return Data(newestFirst);
}

base::Result<Reply> oneRevision(Call& c) {
  auto d = byID(c);
  if (!d.ok()) return d.error();
  // A malformed number is a bad request, while a well-formed number without a revision is "not
  // found"; hence the two separate steps.
  auto n = revisionNumber(c.param(1), "the revision");
  if (!n.ok()) return n.error();
  auto rev = revision(**d, *n);
  if (!rev.ok()) return rev.error();
  return Data(**rev);
}

// "to" defaults to the latest revision, "from" to the one before "to".
base::Result<Reply> diff(Call& c) {
  auto d = byID(c);
  if (!d.ok()) return d.error();
  // addRevision keeps this field equal to the number of the newest entry in Revisions.
  int64_t to = (*d)->Revision;
  if (const std::string t = c.q("to"); !t.empty()) {
    auto n = revisionNumber(t, "to");
    if (!n.ok()) return n.error();
    to = *n;
  }
  // Computed only after "to" has been read, so "to=5" alone compares revision 4 with 5. For a
  // document with a single revision the default is 0, which revision() answers with "not found".
  int64_t from = to - 1;
  if (const std::string f = c.q("from"); !f.empty()) {
    auto n = revisionNumber(f, "from");
    if (!n.ok()) return n.error();
    from = *n;
  }
  // The order of the two numbers is not checked: "from=5&to=2" is accepted and shows the way back
  // from 5 to 2.
  auto older = revision(**d, from);
  if (!older.ok()) return older.error();
  auto newer = revision(**d, to);
  if (!newer.ok()) return newer.error();
  const std::string label = (*d)->Identifier + " revision ";
  // Only the bodies are compared line by line; title and format are reported as flags below. The
  // labels read like "DOC-4 revision 2".
  TextDiff text = DiffTexts((*older)->Body, (*newer)->Body, label + std::to_string(from), label + std::to_string(to));
  client::DocumentDiff out{.From = **older,
                           .To = **newer,
                           .TitleChanged = (*older)->Title != (*newer)->Title,
                           .FormatChanged = (*older)->Format != (*newer)->Format,
                           .Unified = std::move(text.unified),
                           .Lines = std::move(text.lines)};
  return Data(out);
}

// The items of one link type, as the document lists them.
client::LinkedItem linkedItem(const ProductModel& p, std::string_view type, std::string_view id) {
  // The lookups in this function are dereferenced without a null test, so a caller must first make
  // sure that the item exists, as links does with ItemExists.
  if (type == "requirement") {
    const client::Requirement* r = FindByID(p.Requirements, id);
    return {.ID = r->ID, .Identifier = r->Identifier, .Title = r->Title};
  }
  if (type == "constraint") {
    const client::Constraint* x = FindByID(p.Constraints, id);
    return {.ID = x->ID, .Identifier = x->Identifier, .Title = x->Title};
  }
  // Every type other than the two above ends up here. Test cases carry a TestIdentifier in place
  // of an Identifier.
  const client::TestCase* t = FindByID(p.TestCases, id);
  return {.ID = t->ID, .Title = t->Title, .TestIdentifier = t->TestIdentifier};
}

base::Result<Reply> links(Call& c, std::string_view type) {
  auto d = byID(c);
  if (!d.ok()) return d.error();
  std::vector<client::LinkedItem> out;
  for (const DocumentLink& l : c.p().DocumentLinks) {
    // A link whose target no longer exists is skipped. This test also protects linkedItem, which
    // would otherwise dereference a null pointer.
    if (l.DocumentID == (*d)->ID && l.TargetType == type && ItemExists(c.p(), type, l.TargetID)) {
      out.push_back(linkedItem(c.p(), type, l.TargetID));
    }
  }
  return Data(out);
}

base::Result<Reply> link(Call& c, std::string_view type) {
  // The role is checked before any lookup, so a caller without the right learns nothing about
  // which documents exist.
  if (base::Error e = c.require(Role::Owner, "linking documents")) return e;
  ProductModel& p = c.p();
  auto d = byID(c);
  if (!d.ok()) return d.error();
  auto body = c.decode<client::TargetBody>();
  if (!body.ok()) return body.error();
  if (!ItemExists(p, type, body->TargetID)) {
    return Invalid("target_id " + base::Quote(body->TargetID) + " names no " + std::string(type) + " in this product");
  }
  // Requirements and tasks share one list and differ in Kind only. The lookup is dereferenced at
  // once, so this has to stay behind the ItemExists check.
  if (type == "requirement" && FindByID(p.Requirements, body->TargetID)->Kind != "requirement") {
    return Invalid("documents link to requirements, not tasks");
  }
  // The outcome of AddOnce is not looked at, so asking for a link that is already there gets the
  // same answer as a new one.
  AddOnce(p.DocumentLinks, {(*d)->ID, std::string(type), body->TargetID});
  return NoContent();
}

base::Result<Reply> unlink(Call& c, std::string_view type) {
  if (base::Error e = c.require(Role::Owner, "unlinking documents")) return e;
  auto d = byID(c);
  if (!d.ok()) return d.error();
  // Only the link itself is searched for, not its target, so a link can still be removed after its
  // item is gone.
  const DocumentLink link{(*d)->ID, std::string(type), c.param(1)};
  return RemoveLinks(
      c.p().DocumentLinks, [&](const auto& l) { return l == link; },
      "the document is not linked to " + std::string(type) + " " + base::Quote(c.param(1)));
}

// Placement and succession as a write asks for them, checked against the
// product; the superseding document may be named by identifier or ID.
struct Placement {
  // An empty string means that the document has no such reference, and checkPlacement skips it.
  std::string supersededBy, component, capability, milestone;
};

// Returns the first problem found, or an empty error. It also changes place, so callers must store
// the values from place and not those of the request. self is the ID of the document being
// written, or empty when it has none yet.
base::Error checkPlacement(const ProductModel& p, Placement& place, std::string_view self) {
  if (!place.supersededBy.empty()) {
    const StoredDocument* by = FindByRef(p.Documents, place.supersededBy);
    if (by == nullptr) return Invalid("superseded_by_id " + base::Quote(place.supersededBy) + " names no document");
    if (by->ID == self) return Invalid("a document cannot supersede itself");
    // Stored as an ID even if the request gave an identifier, since remove finds the references to
    // a deleted document by comparing IDs.
    place.supersededBy = by->ID;
  }
  if (!place.component.empty() && FindByID(p.Components, place.component) == nullptr) {
    return Invalid("component_id " + base::Quote(place.component) + " names no component");
  }
  if (!place.capability.empty() && FindByID(p.Capabilities, place.capability) == nullptr) {
    return Invalid("capability_id " + base::Quote(place.capability) + " names no capability");
  }
  if (!place.milestone.empty() && FindByID(p.Milestones, place.milestone) == nullptr) {
    return Invalid("milestone_id " + base::Quote(place.milestone) + " names no milestone");
  }
  // On an update this sees stored and new values together. Moving a document from a component to a
  // capability therefore takes a request that sets component_id to "" along with the new
  // capability_id.
  if (!place.component.empty() && !place.capability.empty()) {
    return Invalid("a document belongs to a component or to a capability, not to both");
  }
  return {};
}

// Takes the final values: create fills in its defaults before the call, and update passes stored
// values for the fields the request leaves out.
base::Error checkFormatAndState(const std::string& format, const std::string& state) {
  if (!IsDocumentFormat(format)) {
    return Invalid("format must be markdown, text, json, yaml, xml, proto, sql or graphql, not " + base::Quote(format));
  }
  if (!IsDocumentState(state)) {
    return Invalid("state must be draft, current or superseded, not " + base::Quote(state));
  }
  return {};
}

// Keeps the document's title, format and body as its next revision.
void addRevision(StoredDocument& d, const Call& c) {
  // Counting from the list keeps the rule that revision n is at index n - 1: with two revisions
  // stored, the next is 3. The caller must have set title, format, body and identifier before.
  d.Revision = static_cast<int64_t>(d.Revisions.size()) + 1;
  d.Revisions.push_back({.Revision = d.Revision,
                         .Title = d.Title,
                         .Format = d.Format,
                         .Body = d.Body,
                         .UserID = c.who.user->ID,
                         .CreatedAt = c.now});
  // The file name depends on the format, so it is derived anew whenever a revision may have
  // changed that.
  d.FileName = FileName(d.Identifier, d.Format);
  d.UpdatedAt = c.now;
}

// New documents are Markdown drafts unless the request says otherwise.
base::Result<Reply> create(Call& c) {
  if (base::Error e = c.require(Role::Owner, "creating documents")) return e;
  ProductModel& p = c.p();
  auto body = c.decode<client::DocumentCreate>();
  if (!body.ok()) return body.error();
  StoredDocument d;
  d.Title = Trimmed(body->Title);
  // Tested after trimming, so a title of nothing but blanks is refused too.
  if (d.Title.empty()) return Invalid("title is required");
  d.Format = body->Format.empty() ? "markdown" : body->Format;
  d.State = body->State.empty() ? "draft" : body->State;
  if (base::Error e = checkFormatAndState(d.Format, d.State)) return e;
  Placement place{body->SupersededByID, body->ComponentID, body->CapabilityID, body->MilestoneID};
  if (base::Error e = checkPlacement(p, place, "")) return e;
  // ID and sequence number are taken only after all checks have passed, so a refused request uses
  // up neither.
  d.ID = c.newID();
  d.SequenceNumber = NextSequence(p, "DOC");
  d.Identifier = "DOC-" + std::to_string(d.SequenceNumber);
  d.ProductID = p.Product.ID;
  d.Body = body->Body;
  d.SupersededByID = place.supersededBy;
  d.ComponentID = place.component;
  d.CapabilityID = place.capability;
  d.MilestoneID = place.milestone;
  d.CreatedAt = c.now;
  // Creates revision 1 from the fields set above, and sets Revision, FileName and UpdatedAt as
  // well.
  addRevision(d, c);
  p.Documents.push_back(d);
  return Data(DocumentAnswer(d, true), 201);
}

base::Result<Reply> update(Call& c) {
  if (base::Error e = c.require(Role::Owner, "changing documents")) return e;
  auto d = byRef(c);
  if (!d.ok()) return d.error();
  auto body = c.decode<client::DocumentPatch>();
  if (!body.ok()) return body.error();
  // All changes go to a copy that replaces the stored document at the end, so a request refused
  // halfway leaves nothing changed.
  StoredDocument changed = **d;
  if (body->Title) {
    changed.Title = Trimmed(*body->Title);
    if (changed.Title.empty()) return Invalid("title cannot be empty");
  }
  if (body->Body) changed.Body = *body->Body;
  if (body->Format) changed.Format = *body->Format;
  if (body->State) changed.State = *body->State;
  if (base::Error e = checkFormatAndState(changed.Format, changed.State)) return e;
  // A field missing from the request keeps its stored value, while one sent as "" clears the
  // reference.
  Placement place{body->SupersededByID.value_or(changed.SupersededByID),
                  body->ComponentID.value_or(changed.ComponentID), body->CapabilityID.value_or(changed.CapabilityID),
                  body->MilestoneID.value_or(changed.MilestoneID)};
  if (base::Error e = checkPlacement(c.p(), place, changed.ID)) return e;
  changed.SupersededByID = place.supersededBy;
  changed.ComponentID = place.component;
  changed.CapabilityID = place.capability;
  changed.MilestoneID = place.milestone;
  changed.UpdatedAt = c.now;
  // Compared with the stored values, not with what the request contains: sending the same title
  // again makes no revision. Changes of state or placement alone only move UpdatedAt.
  if (changed.Title != (*d)->Title || changed.Body != (*d)->Body || changed.Format != (*d)->Format) {
    addRevision(changed, c);
  }
  **d = std::move(changed);
  return Data(DocumentAnswer(**d, true));
}

// Deleting a document deletes its revisions, links and comments.
base::Result<Reply> remove(Call& c) {
  if (base::Error e = c.require(Role::Owner, "deleting documents")) return e;
  ProductModel& p = c.p();
  auto d = byRef(c);
  if (!d.ok()) return d.error();
  // Copied because d points into the list that the next line shrinks.
  const std::string id = (*d)->ID;
  RemoveIf(p.Documents, [&](const StoredDocument& x) { return x.ID == id; });
  RemoveIf(p.DocumentLinks, [&](const DocumentLink& l) { return l.DocumentID == id; });
  RemoveIf(p.Comments, [&](const StoredComment& x) { return x.OwnerType == "document" && x.OwnerID == id; });
  // Documents that named the deleted one as their successor would keep a dangling ID. Only the
  // reference is cleared; their state stays.
  for (StoredDocument& other : p.Documents) {
    if (other.SupersededByID == id) other.SupersededByID.clear();
  }
  return NoContent();
}

// An old revision comes back as a new one; the history stays as it was.
base::Result<Reply> restore(Call& c) {
  if (base::Error e = c.require(Role::Owner, "restoring documents")) return e;
  auto d = byID(c);
  if (!d.ok()) return d.error();
  auto body = c.decode<client::RevisionBody>();
  if (!body.ok()) return body.error();
  auto rev = revision(**d, body->Revision);
  if (!rev.ok()) return rev.error();
  // A copy, since rev points into the list that addRevision is about to extend.
  const client::DocumentRevision old = **rev;
  (*d)->Title = old.Title;
  (*d)->Format = old.Format;
  (*d)->Body = old.Body;
  // With five revisions, restoring 2 adds revision 6 with the content of 2. State and placement
  // are not part of a revision and stay as they are.
  addRevision(**d, c);
  return Data(DocumentAnswer(**d, true));
}

}  // namespace
}  // namespace documents_endpoints

// The product's placeholder is not counted by the handlers: c.param(0) is the document and
// c.param(1) the revision or the linked item.
void AddDocumentEndpoints(Router& r) {
  using namespace documents_endpoints;
  r.Add("GET", "/products/{}/documents", list);
  r.Add("POST", "/products/{}/documents", create);
  r.Add("GET", "/products/{}/documents/{}", get);
  r.Add("PATCH", "/products/{}/documents/{}", update);
  r.Add("DELETE", "/products/{}/documents/{}", remove);
  r.Add("GET", "/products/{}/documents/{}/revisions", revisions);
  r.Add("GET", "/products/{}/documents/{}/revisions/{}", oneRevision);
  r.Add("GET", "/products/{}/documents/{}/diff", diff);
  r.Add("POST", "/products/{}/documents/{}/restore", restore);
  // The lambdas give the shared handlers their link type. These strings are stored in the links
  // and compared by linkedItem, so they must stay the same across list, add and remove.
  r.Add("GET", "/products/{}/documents/{}/requirements", [](Call& c) { return links(c, "requirement"); });
  r.Add("GET", "/products/{}/documents/{}/constraints", [](Call& c) { return links(c, "constraint"); });
  // The path is spelled "test-cases", but the stored link type is "test_case".
  r.Add("GET", "/products/{}/documents/{}/test-cases", [](Call& c) { return links(c, "test_case"); });
  r.Add("POST", "/products/{}/documents/{}/requirements", [](Call& c) { return link(c, "requirement"); });
  r.Add("POST", "/products/{}/documents/{}/constraints", [](Call& c) { return link(c, "constraint"); });
  r.Add("POST", "/products/{}/documents/{}/test-cases", [](Call& c) { return link(c, "test_case"); });
  r.Add("DELETE", "/products/{}/documents/{}/requirements/{}", [](Call& c) { return unlink(c, "requirement"); });
  r.Add("DELETE", "/products/{}/documents/{}/constraints/{}", [](Call& c) { return unlink(c, "constraint"); });
  r.Add("DELETE", "/products/{}/documents/{}/test-cases/{}", [](Call& c) { return unlink(c, "test_case"); });
}

}  // namespace mock
