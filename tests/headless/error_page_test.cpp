// The shell's page for a main document that does not load, and the menu titles' keys that
// every backend offers alike.
#include <gtest/gtest.h>

#include <string>

#include "shell/error_page.h"
#include "shell/menu.h"

namespace {

using shell::ErrorPageState;
using shell::LoadFailure;
using namespace std::chrono_literals;

// Each {} marks where a name, an address or a number of seconds goes in. The reasons differ from
// one another, so a check on the wording also tells which kind was chosen. The two arrays are
// copied by index: their order decides which kind gets which word, and the tests below expect
// Refused to show "abgelehnt".
shell::ErrorPageTexts texts() {
  shell::ErrorPageTexts t;
  t.language = "de";
  t.own_name = "Die App";
  t.foreign_name = "Fremd";
  t.title = "{} nicht erreichbar";
  t.heading = "{}: Überschrift";
  t.address_line = "Die Adresse {} antwortet nicht.";
  const char* reasons[] = {"unterbrochen", "offline",  "name",       "abgelehnt", "keine route",
                           "zeit",         "verloren", "zertifikat", "sonstiges"};
  // A further failure kind needs a further word in the array above, since this loop reads as many
  // entries as the constant says.
  for (std::size_t i = 0; i < shell::LOAD_FAILURE_KINDS; ++i) t.reasons[i] = reasons[i];
  t.retry_button = "Erneut versuchen";
  t.retry_note = "Nächster Versuch in {} Sekunden.";
  t.ended_title = "{} beendet";
  t.ended_line = "Die Anzeige von {} endete.";
  const char* ended[] = {"abgestürzt", "speicher", "hängt", "beendet"};
  for (std::size_t i = 0; i < shell::PROCESS_END_KINDS; ++i) t.ended_reasons[i] = ended[i];
  t.ended_note = "Neu in {} Sekunden.";
  t.ended_again_note = "Wieder beendet.";
  t.home_link = "Zur App";
  return t;
}

// A plain substring search. Where the exact value matters, the tests pass the markup around it
// too, as with the grund paragraph, so that a longer text holding the same word does not pass.
bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST(ErrorPageState, ShowsNoPageForALoadTheEngineHandedOn) {
  ErrorPageState state(texts(), "https://example.org/");
  // An interrupted load gives no page and also leaves no address to retry.
  EXPECT_FALSE(state.failed("https://example.org/", LoadFailure::Interrupted, true));
  EXPECT_FALSE(state.retry_address());
}

TEST(ErrorPageState, ReasonForEachKindOfFailure) {
  struct Case {
    LoadFailure kind;
    // With false here, a missing host, an unreachable one and a time-out are all put down to being
    // offline. A refused connection keeps its own reason either way.
    bool network;
    const char* reason;
    bool retries;
  };
  const Case cases[] = {
      {LoadFailure::Offline, true, "offline", true},
      {LoadFailure::HostNotFound, true, "name", true},
      {LoadFailure::HostNotFound, false, "offline", true},
      {LoadFailure::Unreachable, false, "offline", true},
      {LoadFailure::TimedOut, false, "offline", true},
      // Something answered: the local preview server needs no network.
      {LoadFailure::Refused, false, "abgelehnt", true},
      {LoadFailure::Refused, true, "abgelehnt", true},
      {LoadFailure::ConnectionLost, true, "verloren", true},
      {LoadFailure::Certificate, true, "zertifikat", false},
      {LoadFailure::Other, true, "sonstiges", true},
  };
  for (const auto& c : cases) {
    // A new state for each row, so that the pauses counted for one failure do not reach the next.
    ErrorPageState state(texts(), "https://example.org/");
    auto page = state.failed("https://example.org/", c.kind, c.network);
    ASSERT_TRUE(page);
    EXPECT_TRUE(contains(page->html, std::string("<p id=\"grund\">") + c.reason + "</p>"))
        << c.reason;
    // The pause handed to the caller and the countdown note on the page have to agree: a
    // certificate failure has neither.
    EXPECT_EQ(page->retry_after.has_value(), c.retries) << c.reason;
    EXPECT_EQ(contains(page->html, "Nächster Versuch"), c.retries) << c.reason;
  }
}

TEST(ErrorPageState, PausesGrowUntilALoadSucceeds) {
  ErrorPageState state(texts(), "https://example.org/");
  std::vector<std::chrono::seconds> pauses;
  for (int i = 0; i < 7; ++i)
    pauses.push_back(
        *state.failed("https://example.org/", LoadFailure::Offline, false)->retry_after);
  // The pause doubles from 5 to 40 seconds and is then held at 60, where doubling would give 80.
  EXPECT_EQ(pauses, (std::vector<std::chrono::seconds>{5s, 10s, 20s, 40s, 60s, 60s, 60s}));
  EXPECT_EQ(state.retry_address(), "https://example.org/");
  state.loaded();
  EXPECT_FALSE(state.retry_address());
  // The seven failures before are forgotten after loaded(), so the pause is back at 5 seconds
  // instead of 60.
  EXPECT_EQ(state.failed("https://example.org/", LoadFailure::Offline, false)->retry_after, 5s);
  // Another address starts its own count.
  state.failed("https://example.org/", LoadFailure::Offline, false);
  // The call before was the second failure in a row for the first address. A count shared between
  // addresses would give 20 seconds here.
  EXPECT_EQ(state.failed("https://example.org/b", LoadFailure::Offline, false)->retry_after, 5s);
}

TEST(ErrorPage, NamesTheAddressAndEscapesIt) {
  // The failed address comes first, the start address second. Both are on the same site, so the
  // page uses the app's own name.
  auto html = shell::error_page_html(texts(), "https://example.org/?a=<b>&c=\"d\"",
                                     "https://example.org/", LoadFailure::Refused, 5s);
  EXPECT_TRUE(contains(html, "<html lang=\"de\">"));
  EXPECT_TRUE(contains(html, "<title>Die App nicht erreichbar</title>"));
  EXPECT_TRUE(contains(html,
                       "Die Adresse <span class=\"adresse\">"
                       "https://example.org/?a=&lt;b&gt;&amp;c=&quot;d&quot;</span>"
                       " antwortet nicht."));
  // Nothing in the page's own markup may use this tag either, or the check could not tell it from
  // the unescaped address.
  EXPECT_FALSE(contains(html, "<b>"));
  EXPECT_TRUE(contains(html, ">Erneut versuchen</a>"));
  EXPECT_TRUE(contains(html, "Nächster Versuch in 5 Sekunden."));
  // The page is the shell's: no script runs on it, not even one of its own.
  EXPECT_FALSE(contains(html, "<script"));
  EXPECT_TRUE(contains(html, "default-src 'none'"));
}

TEST(ErrorPage, RetryLinkOnlyForWebAddresses) {
  struct Case {
    const char* address;
    // The links expected here hold no character that needs escaping, so they appear in the page
    // exactly as in the address.
    const char* link;  // nullptr: no link
  };
  const Case cases[] = {
      {"https://example.org/a?b#c", "href=\"https://example.org/a?b#c\""},
      {"http://127.0.0.1:8100/", "href=\"http://127.0.0.1:8100/\""},
      {"javascript:alert(1)", nullptr},
      {"file:///etc/passwd", nullptr},
      {"kein url", nullptr},
  };
  for (const auto& c : cases) {
    auto html =
        shell::error_page_html(texts(), c.address, c.address, LoadFailure::Other, std::nullopt);
    // For a refused address the check looks for the link's id, not its href, so a link with an
    // altered or empty target would fail too.
    if (c.link)
      EXPECT_TRUE(contains(html, c.link)) << c.address;
    else
      EXPECT_FALSE(contains(html, "id=\"erneut\"")) << c.address;
  }
}

// A link took the window to another site, which then failed: the page does not call it
// the app, does not try it by itself, and leads back to the start address.
TEST(ErrorPageState, ForeignSiteIsNamedApartAndLeftToTheUser) {
  struct Case {
    const char* address;
    // Own means the same scheme, host and port as the start address. Port 443 is the default for
    // https, so naming it changes nothing, while http or a subdomain makes the site foreign.
    bool own;
  };
  const Case cases[] = {
      {"https://example.org/projekt/5?x#y", true},
      {"https://example.org:443/", true},
      {"https://example.com/", false},
      {"http://example.org/", false},
      {"https://sub.example.org/", false},
      {"data:text/html,x", false},
  };
  for (const auto& c : cases) {
    ErrorPageState state(texts(), "https://example.org/");
    auto page = state.failed(c.address, LoadFailure::Refused, true);
    ASSERT_TRUE(page) << c.address;
    EXPECT_EQ(page->retry_after.has_value(), c.own) << c.address;
    EXPECT_EQ(state.retries_by_itself(), c.own) << c.address;
    // The address is kept for a foreign site as well; what differs is that nothing retries it
    // without the user.
    EXPECT_EQ(state.retry_address(), c.address);
    EXPECT_EQ(contains(page->html, "<h1>Die App: Überschrift</h1>"), c.own) << c.address;
    EXPECT_EQ(contains(page->html, "<h1>Fremd: Überschrift</h1>"), !c.own) << c.address;
    EXPECT_EQ(contains(page->html, "href=\"https://example.org/\">Zur App</a>"), !c.own)
        << c.address;
    // The app's name may appear nowhere on a foreign site's page. The link home reads "Zur App",
    // which does not contain "Die App".
    EXPECT_FALSE(contains(page->html, "Die App") && !c.own) << c.address;
  }
}

TEST(ErrorPageState, EndedProcessComesBackOnceAMinute) {
  using Clock = std::chrono::steady_clock;
  // Times are counted from a fixed point and passed in, so the test covers minutes without
  // waiting.
  const Clock::time_point t0{};
  struct Step {
    const char* address;
    Clock::duration at;
    // A load in between does not clear the memory of the last end: the step at 30 seconds has one
    // and is still left to the user. This differs from failed loads, whose count loaded() resets.
    bool load_between;  // the page came back before this end
    bool by_itself;
    const char* note;
  };
  const Step steps[] = {
      {"https://example.org/a", 0s, false, true, "Neu in 2 Sekunden."},
      // Back by itself, and down again at once: the user decides.
      {"https://example.org/a", 30s, true, false, "Wieder beendet."},
      {"https://example.org/a", 50s, false, false, "Wieder beendet."},
      // A minute after the last end it comes back by itself again.
      {"https://example.org/a", 111s, true, true, "Neu in 2 Sekunden."},
      // A foreign site is the user's, even the first time.
      {"https://example.com/", 300s, true, false, nullptr},
  };
  // One state goes through all the steps, so their order matters. The minute runs from the latest
  // end, whoever brought the page back: 111 is 61 seconds after 50, while 50 is just 20 after 30.
  ErrorPageState state(texts(), "https://example.org/");
  for (const auto& s : steps) {
    if (s.load_between) state.loaded();
    auto page = state.process_ended(s.address, shell::ProcessEnd::Crashed, t0 + s.at);
    // The label shows the time in ticks of the clock, not in seconds.
    auto label = std::string(s.address) + " at " + std::to_string(s.at.count());
    EXPECT_EQ(page.retry_after,
              s.by_itself ? std::optional(shell::PROCESS_END_PAUSE) : std::nullopt)
        << label;
    EXPECT_EQ(state.retries_by_itself(), s.by_itself) << label;
    // Even when the user has to decide, the address stays available for the retry link.
    EXPECT_EQ(state.retry_address(), s.address) << label;
    if (s.note) {
      EXPECT_TRUE(contains(page.html, s.note)) << label;
    }
    EXPECT_TRUE(contains(page.html, "<p id=\"grund\">abgestürzt</p>")) << label;
    EXPECT_TRUE(contains(page.html, ">Erneut versuchen</a>")) << label;
  }
}

TEST(EngineEnds, EngineStartedAgainOnceAMinute) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point t0{};
  struct End {
    Clock::duration at;
    // The gap to the previous end decides, whether or not that one led to a restart. From 20 to 80
    // is exactly 60 seconds and is enough; from 80 to 139 is 59 and is not; from 139 to 200 is 61.
    bool started_again;
  };
  const End ends[] = {
      {0s, true},
      // Gone again at once after it was started again: it cannot stay up.
      {20s, false},
      // A minute after the last end it is started again.
      {80s, true},
      {139s, false},
      {200s, true},
  };
  shell::EngineEnds engine;
  for (const auto& e : ends)
    EXPECT_EQ(engine.ended(t0 + e.at), e.started_again) << "at " << e.at.count();
}

// The title and the heading come from the same text, ended_title, with the name put in. The
// address in the line below is wrapped in its own span, as on the page for a failed load.
TEST(ErrorPageState, EndedProcessPageNamesItsReason) {
  ErrorPageState state(texts(), "https://example.org/");
  auto page = state.process_ended("https://example.org/", shell::ProcessEnd::OutOfMemory,
                                  std::chrono::steady_clock::time_point{});
  for (std::string_view part :
       {"<title>Die App beendet</title>", "<h1>Die App beendet</h1>",
        "Die Anzeige von <span class=\"adresse\">https://example.org/</span> endete.",
        "<p id=\"grund\">speicher</p>"})
    EXPECT_TRUE(contains(page.html, part)) << part;
}

TEST(ErrorPageState, UnresponsivePageIsGivenUpAfterRepeatedReports) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point t0{};
  struct Report {
    Clock::duration at;
    bool load_before;  // a document was loaded since the last report
    // Three reports close together give the page up, as at 120, 125 and 130. The pair at 0 and 5
    // is cut off by a load, the pair at 10 and 15 by the gap of 105 seconds that follows.
    bool given_up;
  };
  const Report reports[] = {
      {0s, false, false},
      {5s, false, false},
      // A load in between: the count starts anew.
      {10s, true, false},
      {15s, false, false},
      // Far apart from the last report: the page had answered again meanwhile.
      {120s, false, false},
      {125s, false, false},
      {130s, false, true},
  };
  ErrorPageState state(texts(), "https://example.org/");
  for (const auto& r : reports) {
    if (r.load_before) state.loaded();
    EXPECT_EQ(state.unresponsive(t0 + r.at), r.given_up)
        << std::chrono::duration_cast<std::chrono::seconds>(r.at).count();
  }
}

TEST(WithMnemonic, FirstFreeLetterOfEachTitle) {
  struct Case {
    const char* title;
    char marker;
    const char* shown;
  };
  // One menu bar, in order: each title takes the first letter no title before it has.
  const Case bar[] = {
      {"File", '_', "_File"},
      {"Edit", '_', "_Edit"},
      {"Window", '_', "_Window"},
      {"Help", '_', "_Help"},
      {"Favoriten", '_', "F_avoriten"},
      {"a_b", '_', "a___b"},
      {"Über", '_', "Übe_r"},
      {"", '_', ""},
      {"---", '_', "---"},
  };
  // Collects the letters given out so far, so the rows depend on their order. Case does not count:
  // "Über" passes over its e because "Edit" has it, and over its b because "a_b" took that. The Ü
  // is passed over though no title has it. In "a_b" the title's own underscore is doubled, and the
  // marker then stands before the b.
  std::string taken;
  for (const auto& c : bar) EXPECT_EQ(shell::with_mnemonic(c.title, c.marker, taken), c.shown);
  // A new bar starts with no letters taken. The second title finds its T used and moves on to the
  // o; an ampersand in the title is doubled like the underscore above.
  std::string fresh;
  EXPECT_EQ(shell::with_mnemonic("Tom & Jerry", '&', fresh), "&Tom && Jerry");
  EXPECT_EQ(shell::with_mnemonic("Tom", '&', fresh), "T&om");
}

}  // namespace
