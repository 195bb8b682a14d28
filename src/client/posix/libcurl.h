// libcurl, loaded by the first engine rather than when ruvelo starts: the
// library and the thirty-odd libraries it pulls in take longer to map than
// all the rest of a command like `ruvelo help`, which never reaches the
// network.
#pragma once

#include <curl/curl.h>

#include "base/result.h"

namespace client::libcurl {

// The libcurl functions the engine calls, each under its name without the
// "curl_" prefix.
#define RUVELO_LIBCURL_FUNCTIONS(X)                                                                              \
  X(global_init)                                                                                                 \
  X(easy_init) X(easy_cleanup) X(easy_reset) X(easy_setopt) X(easy_getinfo) X(easy_strerror)                     \
  X(multi_init) X(multi_cleanup) X(multi_add_handle) X(multi_remove_handle) X(multi_perform) X(multi_poll)       \
  X(multi_info_read) X(multi_strerror) X(multi_setopt) X(multi_wakeup)                                           \
  X(share_init) X(share_cleanup) X(share_setopt)                                                                 \
  X(slist_append) X(slist_free_all)

struct Functions {
#define RUVELO_LIBCURL_MEMBER(name) decltype(&curl_##name) name = nullptr;
  RUVELO_LIBCURL_FUNCTIONS(RUVELO_LIBCURL_MEMBER)
#undef RUVELO_LIBCURL_MEMBER
};

// The library, loaded and initialised once per process, or why it could not
// be loaded.
base::Result<const Functions*> Load();

}  // namespace client::libcurl
