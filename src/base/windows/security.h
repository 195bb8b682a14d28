// Who owns files and who may open them: the current user's identity, the
// owners ruvelo trusts, and files made for their owner's eyes only.
#pragma once

#include <vector>

#include "base/windows/win32.h"

namespace base {

// The security identifier of the user the process runs as, or nullptr
// when the system does not say.
PSID CurrentUserSid();

// Whether a file owned by owner is as trustworthy as the user's own: the
// user's, or the Administrators group's or SYSTEM's, which own what an
// elevated program creates.
bool IsTrustedOwner(PSID owner);

// Security attributes that let the current user alone open what is
// created with them: an access list of one entry, the user's, that
// inherits nothing from the directory. Where a directory is created with
// them, what is created in it later inherits the same entry.
class OwnerOnlyAccess {
 public:
  OwnerOnlyAccess();
  OwnerOnlyAccess(const OwnerOnlyAccess&) = delete;
  OwnerOnlyAccess& operator=(const OwnerOnlyAccess&) = delete;
  // nullptr (the defaults) when the list could not be made.
  SECURITY_ATTRIBUTES* Attributes() { return ready_ ? &attributes_ : nullptr; }

 private:
  std::vector<unsigned char> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool ready_ = false;
};

}  // namespace base
