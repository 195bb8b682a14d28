// The portable executable links GCC's C++ runtime and unwinder statically.
// Built against a recent C library, they call two functions that glibc has
// only since 2.35 and 2.36; these definitions, on calls every glibc since
// 2.25 has, take their place so that the executable starts on older ones.
// Linked into the portable executable only.
#include <dlfcn.h>
#include <link.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

struct findRequest {
  uintptr_t pc;
  dl_find_object* result;
  bool found;
};

int findInObject(dl_phdr_info* info, size_t, void* data) {
  auto* request = static_cast<findRequest*>(data);
  uintptr_t start = UINTPTR_MAX;
  uintptr_t end = 0;
  bool contains = false;
  const void* ehFrame = nullptr;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    const uintptr_t from = info->dlpi_addr + ph.p_vaddr;
    if (ph.p_type == PT_LOAD) {
      const uintptr_t to = from + ph.p_memsz;
      if (from < start) start = from;
      if (to > end) end = to;
      if (request->pc >= from && request->pc < to) contains = true;
    } else if (ph.p_type == PT_GNU_EH_FRAME) {
      ehFrame = reinterpret_cast<const void*>(from);
    }
  }
  if (!contains) return 0;
  dl_find_object* out = request->result;
  *out = dl_find_object{};
  out->dlfo_map_start = reinterpret_cast<void*>(start);
  out->dlfo_map_end = reinterpret_cast<void*>(end);
  out->dlfo_eh_frame = const_cast<void*>(ehFrame);
  request->found = true;
  return 1;
}

}  // namespace

// The unwinder's lookup of the object that holds a code address and of its
// unwind tables, as the loader's own does it but through dl_iterate_phdr.
extern "C" int _dl_find_object(void* pc, dl_find_object* result) {
  findRequest request{reinterpret_cast<uintptr_t>(pc), result, false};
  dl_iterate_phdr(findInObject, &request);
  return request.found ? 0 : -1;
}

// std::random_device's source. Like glibc's own, it ends the process when
// the kernel gives no randomness, rather than return a predictable number.
extern "C" uint32_t arc4random() {
  uint32_t value;
  while (true) {
    const ssize_t n = getrandom(&value, sizeof value, 0);
    if (n == static_cast<ssize_t>(sizeof value)) return value;
    if (n < 0 && errno != EINTR) std::abort();
  }
}
