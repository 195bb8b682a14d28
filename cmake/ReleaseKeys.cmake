# The public keys whose signatures `ruvelo update` trusts: a release is
# installed only when one of them signed its checksum list, so a key that
# is not an ECDSA P-256 public key is refused when the build is configured,
# not found out when the first update fails. RUVELO_RELEASE_KEYS lists one
# or more, separated by ";", each a PEM file holding a "PUBLIC KEY" (as
# scripts/release-key writes it; a relative path is taken from the source
# tree) or that key's base64 form, the PEM file's lines joined.
#
# The build includes this file to check RUVELO_RELEASE_KEYS when it is
# configured. scripts/release runs it on the keys it stamps into the
# executables it ships (relative paths taken from where it runs); it prints
# what is wrong with them on standard error, or each key's base64 form on
# a line of its own:
#   cmake -D RUVELO_RELEASE_KEYS=KEYS -P cmake/ReleaseKeys.cmake

# Sets out to the base64 forms of keys, files to the files they came from
# and problem to what keeps one of them from being a release key ("" when
# nothing does). Relative paths are taken from base.
function(ruvelo_release_keys keys base out files problem)
  set(found "")
  set(read "")
  set(${problem} "" PARENT_SCOPE)
  foreach(key IN LISTS keys)
    string(STRIP "${key}" key)
    if(key STREQUAL "")
      continue()
    endif()
    get_filename_component(path "${key}" ABSOLUTE BASE_DIR "${base}")
    if(key MATCHES "^[A-Za-z0-9+/=]+$" AND NOT EXISTS "${path}")
      set(base64 "${key}")
    elseif(EXISTS "${path}" AND NOT IS_DIRECTORY "${path}")
      file(READ "${path}" pem)
      list(APPEND read "${path}")
      # A private key never goes into an executable: only a public one
      # is taken.
      if(NOT pem MATCHES "-----BEGIN PUBLIC KEY-----([A-Za-z0-9+/=\r\n]*)-----END PUBLIC KEY-----")
        set(${problem} "${key} holds no PEM \"PUBLIC KEY\": give the public half of a key pair (scripts/release-key writes it to NAME.pub)" PARENT_SCOPE)
        return()
      endif()
      string(REGEX REPLACE "[\r\n]" "" base64 "${CMAKE_MATCH_1}")
    else()
      set(${problem} "\"${key}\" is neither a PEM file nor the base64 form of a public key" PARENT_SCOPE)
      return()
    endif()
    # Every P-256 public key begins with the same 27 bytes (the algorithm,
    # the curve and an uncompressed point), which X and Y follow: 91 bytes.
    string(LENGTH "${base64}" size)
    if(NOT size EQUAL 124 OR NOT base64 MATCHES "^MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE[A-Za-z0-9+/]*[AQgw]==$")
      set(${problem} "${key} is not an ECDSA P-256 public key" PARENT_SCOPE)
      return()
    endif()
    list(APPEND found "${base64}")
  endforeach()
  list(REMOVE_DUPLICATES found)
  set(${out} "${found}" PARENT_SCOPE)
  set(${files} "${read}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  ruvelo_release_keys("${RUVELO_RELEASE_KEYS}" "${CMAKE_CURRENT_SOURCE_DIR}" keys files problem)
  if(problem)
    message(NOTICE "${problem}")
  else()
    foreach(key IN LISTS keys)
      execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${key}")
    endforeach()
  endif()
endif()
