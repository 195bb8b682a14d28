/*
 * Reads the process user's SID once and builds on it both the ownership check and the owner-only
 * access list. Without a SID, ownership rests on the two well-known accounts alone and
 * OwnerOnlyAccess stays not ready.
 */
#include "base/windows/security.h"

namespace base {

PSID CurrentUserSid() {
  // Read once: the process's user does not change.
  static const std::vector<unsigned char> user = [] {
    std::vector<unsigned char> info;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return info;
    DWORD size = 0;
    // Called without a buffer, this fails but stores the needed size, which the second call uses.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    info.resize(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, info.data(), size, &size)) info.clear();
    CloseHandle(token);
    return info;
  }();
  if (user.empty()) return nullptr;
  // The SID lies inside the static buffer, so callers must not free it.
  return reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
}

bool IsTrustedOwner(PSID owner) {
  if (owner == nullptr || !IsValidSid(owner)) return false;
  const PSID self = CurrentUserSid();
  return (self != nullptr && EqualSid(owner, self)) || IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
         IsWellKnownSid(owner, WinLocalSystemSid);
}

OwnerOnlyAccess::OwnerOnlyAccess() {
  const PSID self = CurrentUserSid();
  if (self == nullptr) return;
  const DWORD size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(self);
  acl_.resize(size);
  auto* acl = reinterpret_cast<ACL*>(acl_.data());
  // Order matters: the list is initialised before its entry is added, and the descriptor before it
  // points at the list. The first failure leaves ready_ false.
  if (!InitializeAcl(acl, size, ACL_REVISION) ||
      !AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS, self) ||
      !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
      !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
    return;
  }
  attributes_.nLength = sizeof attributes_;
  attributes_.lpSecurityDescriptor = &descriptor_;
  attributes_.bInheritHandle = FALSE;
  ready_ = true;
}

}  // namespace base
