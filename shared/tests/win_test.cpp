/*
 * Checks the POSIX behaviour of the win functions by what they return, print and start. Most of
 * the tests steer win::edge through environment variables: the fixture points them at throwaway
 * shell scripts, the test calls edge, then reads the one file a started script writes. That
 * environment belongs to the whole process, so these tests must run one after another within it.
 * Setup and teardown around each test keep an earlier test's variables and output out of the next.
 */
#include "win.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

TEST(Join, CleansLikeThePlatform) {
  struct Case {
    std::vector<std::string> parts;
    char sep;
    std::string want;
  };
  // The root has no parent, so "/../x" gives "/x", while in a relative path a leading ".." must
  // stay: "../a" with ".." drops only the a and leaves "..". A share's root likewise stops "..".
  const Case cases[] = {
      {{"/opt/", "Microsoft", "msedge.exe"}, '/', "/opt/Microsoft/msedge.exe"},
      {{"/opt//a/./b/../", "c"}, '/', "/opt/a/c"},
      {{"", "QZ Cutting Optimization"}, '/', "QZ Cutting Optimization"},
      {{"/../x"}, '/', "/x"},
      {{"../a", ".."}, '/', ".."},
      {{}, '/', ""},
      {{"C:\\Program Files\\", "Microsoft", "Edge"}, '\\', "C:\\Program Files\\Microsoft\\Edge"},
      {{"C:/Users/u/AppData/Local", "QZ"}, '\\', "C:\\Users\\u\\AppData\\Local\\QZ"},
      {{"\\\\host\\share\\", "..", "a"}, '\\', "\\\\host\\share\\a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(win::join(c.parts, c.sep), c.want) << c.want;
}

TEST(Random, FillsTheBuffer) {
  // Both buffers start as zeros, so a random that reported success without writing would leave
  // them equal and fail the comparison.
  unsigned char a[24] = {}, b[24] = {};
  ASSERT_EQ(win::random(a, sizeof a), "");
  ASSERT_EQ(win::random(b, sizeof b), "");
  EXPECT_NE(std::string(a, a + 24), std::string(b, b + 24));
}

// Stand-in browsers below temporary base folders, and a stand-in xdg-open on
// PATH, each recording how it was started.
class Edge : public testing::Test {
protected:
  // The process id keeps test programs running at the same time out of each other's folders.
  fs::path root = fs::temp_directory_path() / ("qz-edge-" + std::to_string(::getpid()));
  std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";

  void SetUp() override {
    fs::create_directories(root / "bin");
    for (const char* base : {"x86", "pf", "local"})
      fs::create_directories(root / base);
    script(root / "bin" / "xdg-open", "opener");
    setenv("PATH", ((root / "bin").string() + ":" + savedPath).c_str(), 1);
    for (const char* var : {"ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"})
      unsetenv(var);
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    fs::remove_all(root);
  }

  void script(const fs::path& file, const std::string& name, bool runnable = true) {
    // printf repeats its format for each argument, giving one line apiece. Streaming a path puts
    // it in quotes, so the shell accepts spaces in it. The temporary stream closes at the end of
    // this statement, before the script can be started.
    std::ofstream(file) << "#!/bin/sh\nprintf '%s\\n' " << name << " \"$@\" > " << (root / "ran")
                        << "\n";
    fs::permissions(file, runnable ? fs::perms::owner_all : fs::perms::owner_read);
  }
  void browser(const char* base) {
    fs::path dir = root / base / "Microsoft" / "Edge" / "Application";
    fs::create_directories(dir);
    script(dir / "msedge.exe", base);
  }
  // What the started stand-in wrote, once it has run.
  std::string ran() {
    // Waits at most about 5 seconds (500 times 10 ms); if nothing ran, the file cannot be opened
    // and the result is empty.
    for (int i = 0; i < 500 && !fs::exists(root / "ran"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The shell creates the file for the redirection before printf fills it, so existence alone
    // does not mean the text is there.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(root / "ran");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // An empty sub sets the variable to an empty value, which is a different case from the unset
  // state SetUp leaves.
  void base(const char* var, const std::string& sub) {
    setenv(var, sub.empty() ? "" : (root / sub).string().c_str(), 1);
  }
};

TEST_F(Edge, TakesTheFirstCandidateInOrder) {
  browser("x86");
  browser("pf");
  browser("local");
  base("ProgramFiles(x86)", "x86");
  base("ProgramFiles", "pf");
  base("LOCALAPPDATA", "local");
  EXPECT_EQ(win::edge("http://127.0.0.1:1/p/"), "");
  EXPECT_EQ(ran(), "x86\n--app=http://127.0.0.1:1/p/\n--no-first-run\n");
}

TEST_F(Edge, SkipsEmptyAndMissingCandidates) {
  browser("local");
  base("ProgramFiles(x86)", "");
  base("ProgramFiles", "pf");
  setenv("LOCALAPPDATA", ((root / "local").string() + "/").c_str(), 1);
  EXPECT_EQ(win::edge("http://a/"), "");
  EXPECT_EQ(ran(), "local\n--app=http://a/\n--no-first-run\n");
}

// The pf folder exists but holds no browser. The opener receives the bare address, without the
// --app= form.
TEST_F(Edge, FallsBackToTheUrlHandlerOnlyWithoutCandidates) {
  base("ProgramFiles", "pf");
  EXPECT_EQ(win::edge("http://b/"), "");
  EXPECT_EQ(ran(), "opener\nhttp://b/\n");
}

// The pf script exists but has no execute permission, so starting it fails. That error must come
// back without trying the local browser or xdg-open.
TEST_F(Edge, ABrowserThatWillNotStartIsTheAnswer) {
  fs::path dir = root / "pf" / "Microsoft" / "Edge" / "Application";
  fs::create_directories(dir);
  script(dir / "msedge.exe", "pf", false);
  browser("local");
  base("ProgramFiles", "pf");
  base("LOCALAPPDATA", "local");
  EXPECT_NE(win::edge("http://c/"), "");
  // A missing file cannot be waited for, so this gives a wrongly started script time to write.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(root / "ran"));
}

TEST_F(Edge, WithoutAnOpenerSaysSoAndSucceeds) {
  setenv("PATH", "/nonexistent", 1);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(win::edge("http://d/"), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "xdg-open: No such file or directory; open the address above in a browser\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(Announce, PrintsOneLineWithTheAddress) {
  testing::internal::CaptureStdout();
  win::announce("http://127.0.0.1:8/p/");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "QZ Cutting Optimization: http://127.0.0.1:8/p/\n");
}

TEST(Msg, ShowsTheCaptionAndTheTextOrNothingForATextWithNul) {
  const std::pair<std::string, std::string> cases[] = {
      {"Kurulum tamamlanamadı: exit status 1\nçıktı",
       "Kurulum tamamlanamadı: exit status 1\nçıktı"},
      {std::string("bad\0text", 8), ""},
  };
  for (const auto& [text, shown] : cases) {
    testing::internal::CaptureStderr();
    win::msg(text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "QZ CUTTING OPTIMIZATION\n" + shown + "\n");
  }
}

TEST(Appdir, IsBelowLocalAppData) {
  setenv("LOCALAPPDATA", "/home/u/.local/", 1);
  EXPECT_EQ(win::appdir(), "/home/u/.local/QZ Cutting Optimization");
  unsetenv("LOCALAPPDATA");
}
