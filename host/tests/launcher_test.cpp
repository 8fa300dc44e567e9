/*
 * Checks the page builders, path and target handling, routed answers and the idle limit by calling
 * them directly, with no socket open. The free functions are compared with literal results. The
 * Routes fixture owns the page, renewal time and mutex that its router works on, so a test can
 * send a request through get and then look at what it did to that state.
 */
#include "launcher.h"

#include <gtest/gtest.h>

using namespace launcher;

namespace {

// Overlapping matches count too, since each search resumes one character after the last hit: "aa"
// is found twice in "aaa".
std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

} // namespace

TEST(Prefix, HexDigitsHighNibbleFirst) {
  unsigned char bytes[24];
  // The sum passes 255 at i = 22: 22 * 11 + 15 = 257 is cut to 0x01. That byte, the first and the
  // last each need a leading zero digit, so a dropped zero would show.
  for (int i = 0; i < 24; ++i)
    bytes[i] = static_cast<unsigned char>(i * 11 + 0x0f);
  EXPECT_EQ(prefix(bytes), "/0f1a25303b46515c67727d88939ea9b4bfcad5e0ebf6010c/");
}

TEST(Page, Base64FollowsTheStandardAlphabetAndPadding) {
  // Lengths 0 to 3 cover each kind of padding. The last case has bytes above 0x7f, which come out
  // wrong if they are shifted as signed characters.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xff\xfe\xfd\xfc", "//79/A=="}};
  for (auto [in, out] : cases)
    EXPECT_EQ(base64(in), out);
}

TEST(Page, IconLinkElement) {
  EXPECT_EQ(iconlink("foo"),
            R"(<link rel="icon" type="image/x-icon" href="data:image/x-icon;base64,Zm9v">)");
}

TEST(Page, InsertsBeforeTheFirstMarkOnly) {
  EXPECT_EQ(prepare("<head></head><p></head>", "L"), "<head>L</head><p></head>");
  EXPECT_EQ(prepare("<p>no head</p>", "L"), "<p>no head</p>");
  std::string page = withkeepalive("a</body>b</body>");
  EXPECT_EQ(page, "a" + std::string(keepalive) + "</body>b</body>");
  EXPECT_EQ(withkeepalive("<p>no body</p>"), "<p>no body</p>");
  EXPECT_EQ(count(withkeepalive(withkeepalive("</body>")), "<script>"), 2u)
      << "each call adds one copy to what it is given, never to the prepared page";
}

TEST(Page, KeepAliveScriptText) {
  EXPECT_EQ(keepalive, "<script>setInterval(async()=>{try{let r=await fetch('status',{cache:'no-"
                       "store'});if(!r.ok)location.replace('./')}catch(e){document.body.innerHTML="
                       "'<p>Program bağlantısı kesildi. QZ Cutting Optimization uygulamasını "
                       "yeniden açın.</p>'}},60000)</script>");
}

TEST(Router, CleansPaths) {
  // A trailing slash survives, as in "/app/", but a final "." or ".." leaves none behind. A ".."
  // at the root is dropped, so "/a/../../b" gives "/b".
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "/"},         {"/", "/"},           {"//", "/"},
      {"/a//b", "/a/b"}, {"/a/./b/", "/a/b/"}, {"/a/../../b", "/b"},
      {"/a/.", "/a"},    {"/a/..", "/"},       {"/app/", "/app/"}};
  for (auto [in, out] : cases)
    EXPECT_EQ(cleanpath(in), out) << in;
}

TEST(Router, ParsesTargets) {
  std::string path, query, authority;
  // The path comes back decoded, with %2F turned into a real slash, while the query keeps its
  // escapes and the fragment is dropped.
  ASSERT_TRUE(parsetarget("/a%2Fb%20c?x=%41#f", path, query, authority));
  EXPECT_EQ(path, "/a/b c");
  EXPECT_EQ(query, "x=%41");
  EXPECT_EQ(authority, "");
  // The scheme matches in either case, and the user part before "@" is left out of the authority
  // while the port stays.
  ASSERT_TRUE(parsetarget("HTTP://u@127.0.0.1:5/p?q", path, query, authority));
  EXPECT_EQ(authority, "127.0.0.1:5");
  EXPECT_EQ(path, "/p");
  ASSERT_TRUE(parsetarget("http://h", path, query, authority));
  EXPECT_EQ(path, "");
  // The first two have neither a leading slash nor an http scheme; the others hold an escape cut
  // short or with digits that are not hex.
  for (std::string_view bad : {"*", "h:80", "/a%", "/a%2", "/%zz"})
    EXPECT_FALSE(parsetarget(bad, path, query, authority)) << bad;
}

TEST(Router, EscapesLocations) {
  // Line breaks must come out escaped or they would split the Location header, and a bare "?" or
  // "#" would end the path early. Bytes of a UTF-8 character are escaped one by one.
  EXPECT_EQ(escapepath("/a b/\r\n\xc3\xa7?#/x-y_z.~"), "/a%20b/%0D%0A%C3%A7%3F%23/x-y_z.~");
}

// The whole routing table with a stand-in site: what each path gets.
class Routes : public testing::Test {
protected:
  // The handler keeps the addresses of page, last and lock. Members are destroyed in reverse
  // order, so these must stay declared before r.
  std::string page = prepare("<html><head></head><body></body></html>", iconlink("I"));
  // 5 lies far behind the present time, so a single renewal is enough to raise it.
  std::atomic<std::int64_t> last{5};
  std::mutex lock;
  std::string secret = "/0123456789abcdef0123456789abcdef0123456789abcdef/";
  router r;

  void SetUp() override {
    r.exact("/favicon.ico", favicon("ICON"));
    r.subtree(secret, prefixhandler({"127.0.0.1:80", secret, &page, "ICON", &last, &lock}));
  }

  // An authority inside the target wins over host, the same choice answer makes for requests read
  // from the wire.
  reply get(const std::string& target, const std::string& host = "127.0.0.1:80",
            const std::string& method = "GET") {
    request rq;
    std::string authority;
    EXPECT_TRUE(parsetarget(target, rq.path, rq.query, authority));
    rq.method = method;
    rq.host = authority.empty() ? host : authority;
    reply got;
    r.serve(rq, [&](reply&& a) { got = std::move(a); });
    return got;
  }
  // "-" stands for a missing header, which keeps it apart from one that is present but empty.
  static std::string header(const reply& a, const std::string& name) {
    for (auto& [n, v] : a.headers)
      if (n == name)
        return v;
    return "-";
  }
};

TEST_F(Routes, AnswerTable) {
  struct Case {
    std::string target, host;
    unsigned status;
    std::string location, type, body;
    // True for answers given under the secret prefix once the host has passed; only these carry
    // the no-store and no-referrer headers. A 403 or a path-cleaning 301 does not.
    bool prefixed;
  };
  const std::string p = secret, nf = "404 page not found\n";
  const std::string plain = "text/plain; charset=utf-8";
  // Redirects that clean a path are answered before the host is looked at, hence 301 for the host
  // "any", and they keep the query. The last two rows show the authority in the target deciding
  // over the Host value, both ways.
  const Case cases[] = {
      {"/favicon.ico", "evil", 200, "-", "image/x-icon", "ICON", false},
      {p.substr(0, p.size() - 1) + "?x=1", "any", 301, p + "?x=1", "text/html; charset=utf-8", "",
       false},
      {p + "./app", "any", 301, p + "app", "text/html; charset=utf-8", "", false},
      {"/a//b?q", "any", 301, "/a/b?q", "text/html; charset=utf-8", "", false},
      {"/", "127.0.0.1:80", 404, "-", plain, nf, false},
      {"/favicon.ico/", "127.0.0.1:80", 404, "-", plain, nf, false},
      {p + "app", "localhost:80", 403, "-", plain, "Invalid host\n", false},
      {p + "app", "127.0.0.1:080", 403, "-", plain, "Invalid host\n", false},
      {p, "127.0.0.1:80", 303, p + "app", "text/html; charset=utf-8", "", true},
      {p + "qz.ico", "127.0.0.1:80", 200, "-", "image/x-icon", "ICON", true},
      {p + "status", "127.0.0.1:80", 204, "-", "-", "", true},
      {p + "App", "127.0.0.1:80", 404, "-", plain, nf, true},
      {p + "app/", "127.0.0.1:80", 404, "-", plain, nf, true},
      {p + "status/", "127.0.0.1:80", 404, "-", plain, nf, true},
      {p + "favicon.ico", "127.0.0.1:80", 404, "-", plain, nf, true},
      {"http://127.0.0.1:80" + p + "status", "wrong", 204, "-", "-", "", true},
      {"http://localhost:80" + p + "status", "127.0.0.1:80", 403, "-", plain, "Invalid host\n",
       false},
  };
  for (const Case& c : cases) {
    reply a = get(c.target, c.host);
    SCOPED_TRACE(c.target + " Host " + c.host);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(header(a, "Location"), c.location);
    EXPECT_EQ(header(a, "Content-Type"), c.type);
    // Redirect rows leave body empty as a filler, so the text of a redirect is not compared.
    if (c.status != 301 && c.status != 303)
      EXPECT_EQ(a.body, c.body);
    EXPECT_EQ(header(a, "Cache-Control"), c.prefixed ? "no-store" : "-");
    EXPECT_EQ(header(a, "Referrer-Policy"), c.prefixed ? "no-referrer" : "-");
    EXPECT_EQ(header(a, "X-Content-Type-Options"), c.type == plain ? "nosniff" : "-");
  }
}

TEST_F(Routes, OnlyAcceptedRequestsRenew) {
  get(secret + "app", "localhost:80");
  get("/favicon.ico");
  get("/");
  // A wrong host, the public icon and an unknown path outside the prefix all leave the time alone.
  EXPECT_EQ(last.load(), 5);
  get(secret + "nothing");
  // Passing the host check is what renews: even a 404 under the prefix counts.
  EXPECT_GT(last.load(), 5);
}

TEST_F(Routes, AppIsTheSameFreshPageForEveryMethod) {
  reply a = get(secret + "app"), b = get(secret + "app", "127.0.0.1:80", "POST");
  EXPECT_EQ(a.body, b.body);
  // The expected page is built from the stored one after two requests. Had the handler added the
  // script to the stored page itself, the copies would pile up and this would differ.
  EXPECT_EQ(a.body, withkeepalive(page));
  EXPECT_EQ(count(a.body, keepalive), 1u);
  EXPECT_EQ(count(a.body, "<link rel=\"icon\""), 1u);
  EXPECT_NE(a.body.find(std::string(keepalive) + "</body>"), std::string::npos);
  // "<html>" takes 6 characters, so the head must start at index 6 with the icon link directly
  // inside it.
  EXPECT_EQ(a.body.find("<head>" + iconlink("I") + "</head>"), 6u);
}

TEST_F(Routes, LockIsReleasedWhateverTheAnswer) {
  request rq{"GET", secret + "app", "", "127.0.0.1:80"};
  EXPECT_THROW(r.serve(rq, [](reply&&) { throw std::runtime_error("client gone"); }),
               std::runtime_error);
  // Getting the lock here shows that the exception released it. It is given back at once because
  // the next serve call takes it again.
  EXPECT_TRUE(lock.try_lock());
  lock.unlock();
  r.serve(rq, [&](reply&&) { EXPECT_FALSE(lock.try_lock()) << "held while writing"; });
}

// The limit itself does not count as idle: 1900 - 1000 is exactly 900, and 901 is the first value
// to pass. The last case gives -900, so the difference has to stay signed.
TEST(Watchdog, EndsOnlyAfterMoreThan900Seconds) {
  EXPECT_FALSE(idle(1900, 1000));
  EXPECT_TRUE(idle(1901, 1000));
  EXPECT_FALSE(idle(1000, 1900)) << "a clock moved back delays the end";
}
