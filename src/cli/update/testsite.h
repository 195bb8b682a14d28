// A release site on 127.0.0.1 for tests: it serves the files put into it
// (any other path answers 404), and can redirect, answer without end, hang
// up halfway or not answer at all.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/sha256.h"
#include "buildinfo/buildinfo.h"
#include "cli/update/archive.h"
#include "cli/update/testkeys.h"
#include "client/test_server.h"

namespace update {

class TestSite {
 public:
  TestSite() {
    srv_.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mu_);
      requests_.push_back(req.path);
      userAgents_.push_back(req.get_header_value("User-Agent"));
      released_.wait(lock, [&] { return !hanging_ || closing_; });
      // Every connection ends with its answer, so no client's idle one
      // keeps the server from stopping.
      res.set_header("Connection", "close");
      if (req.path == endlessPath_) return serveEndless(res);
      const auto found = files_.find(req.path);
      if (found == files_.end()) {
        res.status = 404;
        return;
      }
      const file& f = found->second;
      res.status = f.status;
      if (!f.location.empty()) res.set_header("Location", f.location);
      if (!f.cutShort) return res.set_content(f.body, "application/octet-stream");
      res.set_content_provider(
          f.body.size(), "application/octet-stream",
          [half = f.body.substr(0, f.body.size() / 2)](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset < half.size()) return sink.write(half.data() + offset, half.size() - offset);
            return false;  // hangs up before the announced length
          });
    });
    srv_.Start();
  }
  ~TestSite() {
    std::lock_guard lock(mu_);
    closing_ = true;
    released_.notify_all();
  }
  TestSite(const TestSite&) = delete;
  TestSite& operator=(const TestSite&) = delete;

  std::string url() const { return srv_.URL(); }

  void put(const std::string& path, std::string body, int status = 200) {
    std::lock_guard lock(mu_);
    files_[path] = {status, std::move(body)};
  }
  void redirect(const std::string& path, const std::string& location) {
    std::lock_guard lock(mu_);
    files_[path] = {302, "", location};
  }
  std::string body(const std::string& path) const {
    std::lock_guard lock(mu_);
    return files_.at(path).body;
  }
  // The platform whose archives putRelease puts: the build's own unless
  // the client under test is another's.
  std::string os = std::string(buildinfo::OS());
  std::string arch = std::string(buildinfo::Arch());

  // The path of a release's archive for that platform.
  std::string archivePath(const std::string& version) const {
    return "/" + version + "/" + ArchiveName(version, os, arch);
  }
  // A release: its record, the archive for that platform and a checksum
  // list that names it, signed by key.
  void putRelease(const std::string& version, int64_t apiLevel, const std::string& archive) {
    put("/" + version + "/release.json", record(version, apiLevel));
    putSums(version, base::SHA256Hex(archive) + "  " + ArchiveName(version, os, arch) + "\n");
    put(archivePath(version), archive);
  }
  // A checksum list for version, signed by signer.
  void putSums(const std::string& version, const std::string& list, const TestKey* signer = nullptr) {
    put("/" + version + "/SHA256SUMS", list);
    put("/" + version + "/SHA256SUMS.sig", (signer ? *signer : key).sign(list));
  }
  void putLatest(const std::string& version, int64_t apiLevel) { put("/latest.json", record(version, apiLevel)); }
  // path answers with zeros without end, until the client hangs up.
  void putEndless(const std::string& path) {
    std::lock_guard lock(mu_);
    endlessPath_ = path;
  }
  // path's answer announces its whole length but stops halfway.
  void cutShort(const std::string& path) {
    std::lock_guard lock(mu_);
    files_.at(path).cutShort = true;
  }
  // From now on, every answer waits until the site goes away.
  void hang() {
    std::lock_guard lock(mu_);
    hanging_ = true;
  }

  // The paths asked for so far, and the User-Agent of each request.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mu_);
    return requests_;
  }
  // The paths asked for after the first n.
  std::vector<std::string> requestsAfter(size_t n) const {
    std::lock_guard lock(mu_);
    return std::vector<std::string>(requests_.begin() + std::min(n, requests_.size()), requests_.end());
  }
  std::vector<std::string> userAgents() const {
    std::lock_guard lock(mu_);
    return userAgents_;
  }
  size_t endlessBytes() const { return endlessBytes_; }

  // The key the releases put here are signed with, for the client under
  // test to trust.
  const TestKey& key = testReleaseKey();

 private:
  static std::string record(const std::string& version, int64_t apiLevel) {
    return "{\"version\":\"" + version + "\",\"api_level\":" + std::to_string(apiLevel) + "}";
  }

  void serveEndless(httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
      static const std::string block(64 << 10, '\0');
      if (endlessBytes_ > (1u << 30) || !sink.write(block.data(), block.size())) return false;
      endlessBytes_ += block.size();
      return true;
    });
  }

  struct file {
    int status = 200;
    std::string body;
    std::string location;
    bool cutShort = false;
  };
  mutable std::mutex mu_;
  std::condition_variable released_;
  bool hanging_ = false;
  bool closing_ = false;
  std::map<std::string, file> files_;
  std::string endlessPath_;
  std::atomic<size_t> endlessBytes_{0};
  std::vector<std::string> requests_;
  std::vector<std::string> userAgents_;
  client::testing::TestServer srv_;  // stops before the state its handlers use goes away
};

// The URL of a site that has just stopped: every connection to it is
// refused at once.
inline std::string closedSiteURL() {
  const TestSite gone;
  return gone.url();
}

}  // namespace update
