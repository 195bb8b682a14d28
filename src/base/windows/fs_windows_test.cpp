/*
 * Exercises owner-only access lists, ownership checks, Unicode names, path resolution and per-user
 * directories against the real system, mostly through files in the test's temporary directory. For
 * the lists, readAccessList fetches a file's security descriptor and passes it to readEntries,
 * which collects the SIDs into an accessList; one test calls readEntries directly on a descriptor
 * that was never applied to a file. The collected SIDs point into the descriptor, so they must not
 * be used after it is freed.
 */
#include <gtest/gtest.h>

#include "base/fs.h"
#include "base/fs_testing.h"
#include "base/user_dirs.h"
#include "base/windows/security.h"
#include "base/windows/win32.h"

#include <aclapi.h>

namespace base {
namespace {

// The entries of the file's access list, and whether it inherits more.
struct accessList {
  std::vector<PSID> allowed;
  bool inherits = true;
  // Set by readAccessList, which makes this struct the owner. It stays null when the entries come
  // from a descriptor that someone else owns, and LocalFree ignores null.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ~accessList() { LocalFree(descriptor); }
};

// Returns void because the ASSERT macros need it. A failed one leaves only this helper, and the
// calling test goes on.
void readEntries(PSECURITY_DESCRIPTOR descriptor, PACL dacl, accessList& out) {
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
  out.inherits = (control & SE_DACL_PROTECTED) == 0;
  // A null list, which grants everyone access, leaves allowed empty, so a test that expects one
  // entry fails.
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, i, &ace));
    // The cast below fits only this entry type, so a deny entry fails here.
    ASSERT_EQ(static_cast<ACE_HEADER*>(ace)->AceType, ACCESS_ALLOWED_ACE_TYPE);
    // The SID is stored inside the entry, starting at SidStart, so that field's address is the
    // SID.
    out.allowed.push_back(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart);
  }
}

void readAccessList(const std::string& path, accessList& out) {
  PACL dacl = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(Widen(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  &dacl, nullptr, &out.descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  readEntries(out.descriptor, dacl, out);
}

// Only Wine's ntdll exports this function.
bool underWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// Looks at the descriptor in memory, before a file system can alter it, so it holds under Wine as
// well.
TEST(OwnerOnlyFiles, TheAccessListHasTheUserAlone) {
  OwnerOnlyAccess access;
  ASSERT_NE(access.Attributes(), nullptr);
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(access.Attributes()->lpSecurityDescriptor, &present, &dacl, &defaulted));
  ASSERT_TRUE(present);
  accessList acl;
  // acl.descriptor stays null here: access owns this descriptor, and acl must not free it.
  readEntries(access.Attributes()->lpSecurityDescriptor, dacl, acl);
  EXPECT_FALSE(acl.inherits);
  ASSERT_EQ(acl.allowed.size(), 1u);
  EXPECT_TRUE(EqualSid(acl.allowed[0], CurrentUserSid()));
}

TEST(OwnerOnlyFiles, APrivateModeGivesTheUserAloneAccess) {
  // Checked by hand with Wine 8: a file created with an access list gets
  // Unix permission bits made from it (0750), and reading its list back
  // gives one Wine makes up from those bits, not the one it was given.
  if (underWine()) GTEST_SKIP() << "Wine keeps no access lists: it turns them into Unix permission bits";
  const std::string dir = testing::TempDir();
  const std::string user = JoinPath(JoinPath(dir, "ruvelo"), "config.json");
  ASSERT_FALSE(MkdirAll(DirName(user), 0700));
  // An Error converts to true when it holds a failure, so ASSERT_FALSE means success.
  ASSERT_FALSE(WriteFileAtomic(user, "{}", 0600, ".config-", ".json"));
  for (const std::string& path : {DirName(user), user}) {
    SCOPED_TRACE(path);
    accessList acl;
    readAccessList(path, acl);
    EXPECT_FALSE(acl.inherits);
    ASSERT_EQ(acl.allowed.size(), 1u);
    EXPECT_TRUE(EqualSid(acl.allowed[0], CurrentUserSid()));
  }
  EXPECT_EQ(*ReadFile(user), "{}");
  // Replacing it keeps it private: the new file is made so, not changed after.
  ASSERT_FALSE(WriteFileAtomic(user, "{\"a\":1}", 0600, ".config-", ".json"));
  // A fresh struct is needed: readEntries appends, so a reused one would count two entries and
  // lose the first descriptor.
  accessList again;
  readAccessList(user, again);
  EXPECT_EQ(again.allowed.size(), 1u);

  // Other modes take what the directory passes on.
  const std::string shared = JoinPath(dir, "shared.json");
  // 0644 & 077 is 044, not 0, so this mode does not ask for owner-only access.
  ASSERT_FALSE(WriteFileAtomic(shared, "{}", 0644, ".shared-"));
  accessList inherited;
  readAccessList(shared, inherited);
  EXPECT_TRUE(inherited.inherits);
}

TEST(OwnerOnlyFiles, TheUsersOwnFilesAreTrusted) {
  const std::string path = JoinPath(testing::TempDir(), ".ruvelo.json");
  testing::WriteTextFile(path, "{}");
  const Result<OwnedText> r = ReadFileWithOwner(path);
  ASSERT_TRUE(r.ok()) << r.error().Message();
  EXPECT_TRUE(r->OwnedByUserOrAdmin);
  EXPECT_TRUE(IsTrustedOwner(CurrentUserSid()));
  PSID system = nullptr;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  // S-1-5-18, the system account: one subauthority is used, and the seven zeros are ignored.
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system));
  EXPECT_TRUE(IsTrustedOwner(system));
  FreeSid(system);
  PSID everyone = nullptr;
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  // S-1-1-0, the group that everyone belongs to.
  ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  EXPECT_FALSE(IsTrustedOwner(everyone));
  FreeSid(everyone);
}

TEST(WindowsFiles, NamesAreUnicodeAndDrivePathsResolve) {
  const std::string dir = testing::TempDir();
  EXPECT_EQ(dir[1], ':') << dir;  // a drive path, as ResolvePath gives it
  const std::string name = JoinPath(dir, "Grüße 日本.md");
  ASSERT_FALSE(WriteFile(name, "text", 0644));
  EXPECT_EQ(*ReadFile(name), "text");
  ASSERT_FALSE(AppendFile(name, "+more", 0644));
  EXPECT_EQ(*ReadFileNoFollow(name), "text+more");
  WIN32_FIND_DATAW found{};
  // The search returns the name as the file system stores it. It reports the first match, so the
  // check counts on no other .md file being there.
  const HANDLE search = FindFirstFileW(Widen(JoinPath(dir, "*.md")).c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  FindClose(search);
  EXPECT_EQ(Narrow(found.cFileName), "Grüße 日本.md");

  EXPECT_EQ(*ResolvePath(name), name);
  // No directory sub is made: Windows takes out "sub/.." from the text before it opens anything.
  EXPECT_EQ(*ResolvePath(dir + "/sub/../Grüße 日本.md"), name);
  // The file itself cannot be opened, so ResolvePath resolves the directory and joins the last
  // part to it.
  EXPECT_EQ(*ResolvePath(JoinPath(dir, "absent")), JoinPath(dir, "absent"));
  EXPECT_TRUE(*PathExists(name));
  EXPECT_FALSE(*PathExists(JoinPath(dir, "absent")));
  EXPECT_TRUE(IsDirectory(dir));
  EXPECT_FALSE(IsDirectory(name));
  // A writable file reports 0755, which has the 0200 bit; a read-only one reports 0555, which has
  // not.
  EXPECT_EQ(*Permissions(name) & 0200, 0200u);
  ASSERT_FALSE(RemoveFile(name));
  EXPECT_FALSE(EntryExists(name));
  EXPECT_EQ(RemoveFile(name).Message(), "remove " + name + ": no such file or directory");
}

TEST(UserDirs, RoamingAppDataForConfigurationLocalForTheCache) {
  const EnvironmentLookup env = [](std::string_view name) -> std::string {
    if (name == "APPDATA") return "C:\\Users\\ann\\AppData\\Roaming";
    if (name == "LOCALAPPDATA") return "C:\\Users\\ann\\AppData\\Local";
    return "";
  };
  EXPECT_EQ(*UserConfigDir(env), "C:\\Users\\ann\\AppData\\Roaming");
  EXPECT_EQ(*UserCacheDir(env), "C:\\Users\\ann\\AppData\\Local");
  const EnvironmentLookup none = [](std::string_view name) -> std::string {
    // A relative APPDATA is reported like a missing one, as is the empty LOCALAPPDATA.
    return name == "APPDATA" ? "relative" : "";
  };
  EXPECT_EQ(UserConfigDir(none).error().Message(), "%APPDATA% is not defined");
  EXPECT_EQ(UserCacheDir(none).error().Message(), "%LOCALAPPDATA% is not defined");
}

}  // namespace
}  // namespace base
