// The browser game's files at /play/: what is served, with which type, compressed when asked,
// revalidated by ETag, and nothing outside the web root.

#include <gtest/gtest.h>

#include "server/web/play_files.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace durak::server {
namespace {

namespace fs = std::filesystem;

// Each test builds a small web root on disk, hands PlayFile a request made in memory and checks
// the reply, so no server or socket takes part. SetUp writes the tree under root_, Get asks for a
// path against its web directory, and TearDown deletes it. A test may call Write again between two
// Gets to play the part of a new build.
class PlayFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The test's name keeps tests running in parallel processes apart. Two runs of the same test
    // with the same seed would share the directory.
    root_ = fs::temp_directory_path() /
            ("durak_play_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left files here; removing a path that does not
    // exist is no error.
    fs::remove_all(root_);
    fs::create_directories(root_ / "web");
    Write("web/index.html", "<!doctype html>");
    Write("web/index.wasm", "wasm bytes");
    // Not real gzip data: the text differs from the plain file's so that a body shows which copy
    // was sent.
    Write("web/index.wasm.gz", "gzip bytes");
    Write("web/index.data", "data");
    Write("web/notes.txt", "not part of a build");
    // One level above web, where play/../secret would lead if the dots were followed.
    Write("secret", "outside the web root");
  }
  void TearDown() override { fs::remove_all(root_); }

  void Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the next Get sees the whole
    // text. An existing file is replaced.
    std::ofstream(root_ / name, std::ios::binary) << text;
  }

  Reply Get(const std::string& path, const std::string& acceptEncoding = "",
            const std::string& ifNoneMatch = "") {
    Request request;
    request.method = "GET";
    request.path = path;
    request.acceptEncoding = acceptEncoding;
    request.ifNoneMatch = ifNoneMatch;
    return PlayFile((root_ / "web").string(), request);
  }

  // The name must match in case. A missing header and an empty one both give an empty string.
  static std::string Header(const Reply& reply, const std::string& name) {
    for (const auto& [key, value] : reply.headers)
      if (key == name) return value;
    return {};
  }

  fs::path root_;
};

TEST_F(PlayFilesTest, ServesTheBuildsFilesWithTheirTypesAndNothingElse) {
  struct Case {
    const char* path;
    int status;
    // A null type or body is not compared; the 404 rows check only the status.
    const char* type;
    const char* body;
  };
  const Case cases[] = {
      {"play/", 200, "text/html; charset=utf-8", "<!doctype html>"},
      {"play/index.html", 200, "text/html; charset=utf-8", "<!doctype html>"},
      {"play/index.wasm", 200, "application/wasm", "wasm bytes"},
      {"play/index.data", 200, "application/octet-stream", "data"},
      {"play/missing.js", 404, nullptr, nullptr},
      {"play/notes.txt", 404, nullptr, nullptr}, // not a type a build has
      {"play/../secret", 404, nullptr, nullptr},
      {"play/..%2fsecret", 404, nullptr, nullptr},
      {"play/sub/index.html", 404, nullptr, nullptr},
      {"play/.hidden.html", 404, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Reply reply = Get(c.path);
    EXPECT_EQ(reply.status, c.status);
    if (c.type) {
      EXPECT_EQ(reply.contentType, c.type);
    }
    if (c.body) {
      EXPECT_EQ(reply.body, c.body);
    }
  }
}

TEST_F(PlayFilesTest, SendsTheCompressedCopyOnlyToBrowsersThatTakeGzip) {
  const Reply packed = Get("play/index.wasm", "gzip, deflate, br");
  EXPECT_EQ(packed.body, "gzip bytes");
  EXPECT_EQ(Header(packed, "Content-Encoding"), "gzip");
  // The type describes the unpacked file; the packing shows only in Content-Encoding.
  EXPECT_EQ(packed.contentType, "application/wasm");
  EXPECT_EQ(Header(packed, "Vary"), "Accept-Encoding");

  // The last value names gzip but refuses it with a zero weight, so finding the word is not
  // enough.
  for (const char* refused : {"", "br", "gzip;q=0"}) {
    SCOPED_TRACE(refused);
    const Reply plain = Get("play/index.wasm", refused);
    EXPECT_EQ(plain.body, "wasm bytes");
    EXPECT_EQ(Header(plain, "Content-Encoding"), "");
  }
  // Without a compressed copy the file itself goes out.
  EXPECT_EQ(Get("play/index.data", "gzip").body, "data");
}

TEST_F(PlayFilesTest, AnUnchangedFileIsRevalidatedAndAChangedOneSentAgain) {
  const Reply first = Get("play/index.html");
  const std::string etag = Header(first, "ETag");
  ASSERT_FALSE(etag.empty());
  EXPECT_EQ(Header(first, "Cache-Control"), "no-cache");

  const Reply again = Get("play/index.html", "", etag);
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.body.empty());

  // The plain file and its compressed copy are different representations.
  EXPECT_NE(Header(Get("play/index.wasm", "gzip"), "ETag"), Header(Get("play/index.wasm"), "ETag"));

  // The page grows from 15 to 39 bytes, so the versions differ in size even if both writes get the
  // same timestamp.
  Write("web/index.html", "<!doctype html><title>new build</title>");
  const Reply changed = Get("play/index.html", "", etag);
  EXPECT_EQ(changed.status, 200);
  EXPECT_EQ(changed.body, "<!doctype html><title>new build</title>");
}

} // namespace
} // namespace durak::server
