// The specification export and document files through the real binary
// against the mock service: what is printed, what is written, and what is
// refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/fs.h"
#include "base/fs_testing.h"
#include "base/sha256.h"
#include "support/cli.h"
#include "support/mock_product.h"

namespace {

using namespace testing_support;
using base::testing::DirEntries;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Runs the ruvelo binary as a user would and compares its exit code, both output streams and the
// files it leaves with exact expectations. Runs that write files go through inDir, which starts
// them in dir_, a scratch directory made before each test. The expected content of a file mostly
// comes from a second run that prints the same thing to standard output, so the two ways out are
// held together without a copy of the text. A fault queued on the mock replaces one answer of the
// service, so it has to be queued just before the run it is meant for.
class Export : public MockProductTest {
 protected:
  void SetUp() override { dir_ = base::testing::TempDir(); }

  // ruvelo run in the scratch directory.
  Outcome inDir(std::vector<std::string> args) const {
    // A new Ruvelo for each call, so nothing set here leaks into the plain ruvelo runs that a test
    // mixes in. The product comes from the environment, which is why no command line names one.
    Ruvelo r;
    r.env = {{"RUVELO_SERVER", mock().url()}, {"RUVELO_TOKEN", kOwnerToken}, {"RUVELO_PRODUCT", kDemoProduct}};
    r.cwd = dir_;
    return r(std::move(args));
  }
  // A failed read becomes a visible text instead of an error, so the comparison that uses it fails
  // and shows why.
  static std::string read(const std::string& path) {
    auto text = base::ReadFile(path);
    return text.ok() ? *text : "(unreadable)";
  }
  // Takes a copy and sorts that. Directory entries come in no fixed order, and the request log is
  // compared the same way.
  static std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  }
  // stat follows links and any failure counts as absent, so a dangling link does not exist here.
  bool exists(const std::string& name) const {
    struct stat st {};
    return ::stat(base::JoinPath(dir_, name).c_str(), &st) == 0;
  }
  // A documents list the service answers once in place of the real one.
  static void serveDocuments(const std::string& identifier, const std::string& format) {
    // The harmless DOC-1 comes first on purpose: a run that wrote documents while still checking
    // names would leave DOC-1.md behind. Both arguments are pasted into the JSON as they are, so
    // they must hold no quote or backslash.
    mock().fault({.Method = "GET",
                  .Path = productPath("/documents"),
                  .Status = 200,
                  .Body = R"({"data":[{"id":"d1","identifier":"DOC-1","state":"current","format":"markdown","body":"x"},)"
                          R"({"id":"d2","identifier":")" +
                          identifier + R"(","state":"current","format":")" + format + R"(","body":"y"}]})"});
  }

  std::string dir_;
};

TEST_F(Export, SpecificationToStandardOutput) {
  const Outcome first = ruvelo({"export"});
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_THAT(first.out, StartsWith("# Tally — specification\n"));
  EXPECT_EQ(ruvelo({"export", "-o", "md"}).out, first.out);  // an unchanged product exports identically

  const Outcome json = ruvelo({"export", "-o", "json"});
  const json::Value v = json::Value::parse(json.out);
  EXPECT_EQ(v["product_id"], kDemoProduct);
  EXPECT_EQ(v["tasks"], false);
  // The hash covers the Markdown exactly as printed without -o json, final line feed included, so
  // a reader can check a saved export against it.
  EXPECT_EQ(v["sha256"], base::SHA256Hex(first.out));
  EXPECT_EQ(v["markdown"], first.out);
  // Fields that do not apply are left out rather than set to null or an empty list.
  EXPECT_FALSE(v.contains("file") || v.contains("documents") || v.contains("drafts"));

  const Outcome tasks = ruvelo({"export", "--tasks"});
  EXPECT_THAT(tasks.out, HasSubstr("## Tasks"));
  EXPECT_THAT(first.out, Not(HasSubstr("## Tasks")));
  // A row is the arguments, the exit code, standard output and standard error. Wrong usage exits
  // with 1, a refused or failed write with 2, and something not found with 3.
  expectAll({{{"export", "now"}, 1, "", "ruvelo: export takes no arguments\n"}});
}

TEST_F(Export, SpecificationToAFile) {
  const Outcome o = inDir({"export", "--file", "product.md"});
  ASSERT_EQ(o.code, 0) << o.err;
  const std::string path = dir_ + "/product.md";
  EXPECT_EQ(o.out, "Specification written to " + ShownPath(path) + "\n");
  EXPECT_EQ(read(path), ruvelo({"export"}).out);

  // With --file the JSON carries the path in place of the Markdown. The expected hash is taken
  // from product.md, written by the run before, which works because two exports of an unchanged
  // product are identical.
  const Outcome json = inDir({"export", "--file", "again.md", "-o", "json"});
  EXPECT_EQ(json.out, "{\n  \"product_id\": \"" + std::string(kDemoProduct) + "\",\n  \"tasks\": false,\n"
                      "  \"sha256\": \"" + base::SHA256Hex(read(path)) + "\",\n  \"file\": " +
                      json::Dump(json::Value(ShownPath(dir_ + "/again.md"))) + "\n}\n");

  // The file's directory must exist; nothing is left behind.
  const Outcome missing = inDir({"export", "--file", "no/such/product.md"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_THAT(missing.err, StartsWith("ruvelo: write " + ShownPath(dir_ + "/no/such/product.md") + ": "));
  EXPECT_THAT(missing.err, HasSubstr("no such file or directory"));
  // product.md exists by now as a regular file, so it can stand in the path where a directory is
  // needed.
  const Outcome notDir = inDir({"export", "--file", "product.md/inside.md"});
  EXPECT_EQ(notDir.code, 2);
  // Windows finds no path that goes through a file.
  EXPECT_THAT(notDir.err, HasSubstr(UnderWindows() ? "no such file or directory" : "not a directory"));
  EXPECT_EQ(sorted(DirEntries(dir_)), (std::vector<std::string>{"again.md", "product.md"}));
}

TEST_F(Export, DocumentFiles) {
  // Forgets earlier requests so that the list below holds those of this one run.
  mock().clearRequests();
  const Outcome o = inDir({"export", "--documents", "docs", "--file", "product.md"});
  ASSERT_EQ(o.code, 0) << o.err;
  // One request for the specification, one for every document with its content.
  EXPECT_EQ(sorted(requests()), (std::vector<std::string>{"GET /P/documents?body=true", "GET /P/specification"}));
  const std::string docs = dir_ + "/docs";
  EXPECT_EQ(o.err, "4 document file(s) written to " + ShownPath(docs) + "\n");
  // The extension follows the document's format. DOC-3 and DOC-7 are missing here because they are
  // drafts, as the second run shows.
  EXPECT_EQ(sorted(DirEntries(docs)), (std::vector<std::string>{"DOC-1.md", "DOC-2.json", "DOC-4.proto", "DOC-6.sql"}));
  // Byte for byte, a missing final line feed included.
  EXPECT_EQ(read(docs + "/DOC-6.sql"), ruvelo({"doc", "get", "DOC-6"}).out);
  // Makes sure the sample really lacks the final line feed; otherwise the comparison above would
  // not cover that case.
  EXPECT_NE(read(docs + "/DOC-6.sql").back(), '\n');

  // Drafts on request; the JSON lists the files and nothing goes to standard error.
  const Outcome drafts = inDir({"export", "--documents", "docs", "--drafts", "-o", "json"});
  ASSERT_EQ(drafts.code, 0) << drafts.err;
  EXPECT_EQ(drafts.err, "");
  const json::Value v = json::Value::parse(drafts.out);
  // The four files of the first run plus the two drafts.
  EXPECT_EQ(v["documents"].size(), 6u);
  EXPECT_EQ(v["documents"][0], ShownPath(docs + "/DOC-1.md"));
  EXPECT_EQ(sorted(DirEntries(docs)), (std::vector<std::string>{"DOC-1.md", "DOC-2.json", "DOC-3.yaml",
                                                                "DOC-4.proto", "DOC-6.sql", "DOC-7.graphql"}));
}

TEST_F(Export, DocumentFileIsReplacedWhole) {
  const std::string docs = dir_ + "/docs";
  base::testing::WriteTextFile(docs + "/DOC-1.md", "old content\n");
  base::testing::WriteTextFile(docs + "/notes.txt", "mine\n");
  // A reader that opened the old file keeps reading the old file whole:
  // the new one arrives by rename, never by rewriting in place.
  ASSERT_EQ(::link((docs + "/DOC-1.md").c_str(), (dir_ + "/reader").c_str()), 0);
  // The second run replaces files that the first one wrote, so replacement is tried on every
  // document and not just on DOC-1.
  for (int run = 0; run < 2; ++run) {
    const Outcome o = inDir({"export", "--documents", "docs", "-o", "json"});
    ASSERT_EQ(o.code, 0) << o.err;
  }
  // The hard link shares the old file's inode. Writing in place would change what is read here,
  // while a rename merely points the name DOC-1.md at another inode.
  EXPECT_EQ(read(dir_ + "/reader"), "old content\n");
  EXPECT_EQ(read(docs + "/DOC-1.md"), ruvelo({"doc", "get", "DOC-1"}).out);
  // No temporary file is left, and files of no document stay.
  EXPECT_EQ(sorted(DirEntries(docs)),
            (std::vector<std::string>{"DOC-1.md", "DOC-2.json", "DOC-4.proto", "DOC-6.sql", "notes.txt"}));
  struct stat st {};
  ASSERT_EQ(::stat((docs + "/DOC-2.json").c_str(), &st), 0);
  // A rename keeps the mode of the temporary file, and such files are commonly created as 0600.
  // Others must still be able to read the result, so the mode is checked after the replacement.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(Export, UnsafeDocumentNamesAreRefusedWithNothingWritten) {
  // name is the identifier plus the extension of its format, as the message quotes it. The last
  // two cases stay inside the folder and are refused for their form alone: lower case, and a
  // number with a leading zero.
  const struct {
    std::string identifier, format, name;
  } cases[] = {
      {"../../EVIL-1", "markdown", "../../EVIL-1.md"},
      {"a/B-1", "json", "a/B-1.json"},
      {"doc-2", "markdown", "doc-2.md"},  // upper case only
      {"DOC-02", "text", "DOC-02.txt"},
  };
  for (const auto& c : cases) {
    // Queued anew for each case, since the service gives the false list once.
    serveDocuments(c.identifier, c.format);
    const Outcome o = inDir({"export", "--documents", "docs", "--file", "product.md"});
    EXPECT_EQ(o.code, 2) << c.identifier;
    EXPECT_EQ(o.err, "ruvelo: refusing to write a document as \"" + c.name + "\"\n");
    // Not even product.md or the valid DOC-1.md is there, so the names are checked before the
    // first write.
    EXPECT_EQ(DirEntries(dir_), std::vector<std::string>()) << c.identifier;
  }
  // doc get refuses such a name even for standard output.
  mock().fault({.Method = "GET",
                .Path = productPath("/documents/DOC-1"),
                .Status = 200,
                .Body = R"({"data":{"id":"d1","identifier":"../DOC-1","state":"current","format":"markdown","body":"x"}})"});
  // The argument is a proper identifier; what is refused is the one in the service's answer.
  const Outcome get = ruvelo({"doc", "get", "DOC-1"});
  EXPECT_EQ(get.code, 2);
  EXPECT_EQ(get.out, "");
  EXPECT_EQ(get.err, "ruvelo: refusing to write a document as \"../DOC-1.md\"\n");
}

TEST_F(Export, ForbiddenDocumentsStillExportTheSpecification) {
  mock().fault({.Method = "GET",
                .Path = productPath("/documents"),
                .Status = 403,
                .Body = R"({"error":{"code":"forbidden","message":"not allowed"}})"});
  const Outcome o = inDir({"export", "--documents", "docs", "--file", "product.md"});
  // Being denied the documents is not a failure of the export: the specification is still written,
  // with exit code 0 and no message.
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(exists("product.md"));
  EXPECT_EQ(DirEntries(dir_ + "/docs"), std::vector<std::string>());
}

TEST_F(Export, DocGet) {
  expectAll({
      {{"doc", "get", "DOC-1", "--revision", "1"},
       0,
       "# Split algorithm\n\nAn expense is split evenly among its members.\n\nRemainders are dropped.\n"},
      {{"doc", "get", "DOC-1", "--revision", "9"}, 3, "", "ruvelo: no revision matches \"9 of DOC-1\"\n"},
      {{"doc", "get", "DOC-99"}, 3, "", "ruvelo: no document matches \"DOC-99\"\n"},
      {{"doc", "get"}, 1, "", "ruvelo: usage: ruvelo doc get <identifier|ID> [--revision N] [--file PATH]\n"},
  });
  mock().clearRequests();
  const Outcome json = ruvelo({"doc", "get", "DOC-6", "-o", "json"});
  // The document is fetched by its identifier directly, without listing the documents first.
  EXPECT_EQ(requests().size(), 1u);
  const json::Value v = json::Value::parse(json.out);
  EXPECT_EQ(v["name"], "DOC-6.sql");
  EXPECT_EQ(v["body"], ruvelo({"doc", "get", "DOC-6"}).out);
  // Counts bytes, not characters, as std::string::size does.
  EXPECT_EQ(v["bytes"], v["body"].get<std::string>().size());

  // To a file: its folders are created.
  const Outcome file = inDir({"doc", "get", "DOC-2", "--file", "schemas/v1/expense.json"});
  // Unlike export --file, which exits with 2 when the directory is missing, doc get makes
  // schemas/v1 itself.
  ASSERT_EQ(file.code, 0) << file.err;
  const std::string path = dir_ + "/schemas/v1/expense.json";
  EXPECT_EQ(file.out, "DOC-2.json written to " + ShownPath(path) + "\n");
  EXPECT_EQ(read(path), ruvelo({"doc", "get", "DOC-2"}).out);
  // Once the content goes to a file the JSON has no body, just the name, the path and the size.
  // The name stays the document's own, whatever the file is called.
  const Outcome fileJSON = inDir({"doc", "get", "DOC-2", "--file", "x.json", "-o", "json"});
  EXPECT_EQ(fileJSON.out, "{\n  \"name\": \"DOC-2.json\",\n  \"file\": " + json::Dump(json::Value(ShownPath(dir_ + "/x.json"))) +
                              ",\n  \"bytes\": " +
                              std::to_string(read(path).size()) + "\n}\n");
}

TEST_F(Export, DocGetOfAnEmptyDocument) {
  mock().fault({.Method = "GET",
                .Path = productPath("/documents/DOC-1"),
                .Status = 200,
                .Body = R"({"data":{"id":"d1","identifier":"DOC-1","state":"current","format":"text","body":""}})"});
  // An empty body is left out of the JSON, and bytes says 0, so an empty document is a success and
  // not an error.
  EXPECT_EQ(ruvelo({"doc", "get", "DOC-1", "-o", "json"}).out, "{\n  \"name\": \"DOC-1.txt\",\n  \"bytes\": 0\n}\n");
}

}  // namespace
