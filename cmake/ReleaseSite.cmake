# The release site that `ruvelo update` trusts: whatever its checksum list
# vouches for is installed, so it must be a site whoever builds ruvelo names
# on purpose, reached over HTTPS (plain HTTP only on this machine, where
# nobody on the way can swap a download).
#
# The build includes this file to check RUVELO_RELEASE_SITE when it is
# configured. scripts/release runs it to check the site it stamps into the
# executables it ships; it prints what is wrong with the site, or nothing:
#   cmake -D RUVELO_RELEASE_SITE=URL -P cmake/ReleaseSite.cmake

# Sets out to what keeps site from being a release site, or to "" when it
# may be one or is empty (no release site).
function(ruvelo_release_site_problem site out)
  set(problem "")
  string(TOLOWER "${site}" url)
  # What follows the scheme: user information, the host and a port, as
  # the updater reads a URL.
  set(user "([^/?#]*@)?")
  set(name "[-._~!$&'()*+,;=%a-z0-9]")
  set(port "(:[0-9]*)?([/?#]|$)")
  set(ipv4_loopback "127\\.[0-9]+\\.[0-9]+\\.[0-9]+")
  set(loopback "localhost|${name}*\\.localhost|${ipv4_loopback}|\\[::1\\]|\\[::ffff:${ipv4_loopback}\\]")
  if(NOT site STREQUAL ""
     AND (url MATCHES "[ \t\r\n]"
          OR NOT (url MATCHES "^https://${user}(${name}+|\\[[0-9a-f:.]+\\])${port}"
                  OR url MATCHES "^http://${user}(${loopback})${port}")))
    string(CONCAT problem "\"${site}\" is not a release site: give an https:// URL "
                          "(plain http:// only for this machine)")
  endif()
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  ruvelo_release_site_problem("${RUVELO_RELEASE_SITE}" problem)
  if(problem)
    message(NOTICE "${problem}")
  endif()
endif()
