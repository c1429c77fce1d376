// idna_ada_bench HARD DOMAINS [ROUNDS]: our URL parser and our UTS #46 beside ada's, in one
// process, on the same inputs. Figures, not a test.
//
// ada is not part of the tree: configure with -DAPPHUELLE_ADA_DIR=FOLDER, a folder holding
// ada's amalgamated ada.h and ada.cpp, and this target is built from them (same compiler,
// same flags). ada brings its own IDNA tables, so both sides do the whole work of an
// international domain themselves.
//
// HARD is the hard mix of make_url_corpus.py (only its "idna" and "typical" kinds are used),
// DOMAINS is bench/idna_domains.txt. Corpora:
//   idna          the "idna" kind of the hard mix
//   real domains  every line of DOMAINS as "https://DOMAIN/", cycled to 2000 URLs
//   idna, ASCII   the "idna" kind with each host replaced by "example.com" (reference: ASCII
//                 hosts never enter the Unicode path)
//   typical       the "typical" kind of the hard mix (reference)
// Each corpus is timed twice per side: whole URL parses (url::parse against
// ada::parse<ada::url_aggregator>, href read), and domain to ASCII alone on the
// percent-decoded hosts (unicode::idna::to_ascii with the URL Standard's flags against
// ada::idna::to_ascii). Every round times all of them in turn, so a noisy moment of a shared
// machine hits both sides alike; round 0 warms up and is not counted. Before timing, the
// answers are compared and every disagreement is printed.
//
// --only CORPUS times that corpus alone: under callgrind, the inclusive instruction counts
// of ours_parse, ada_parse, ours_to_ascii and ada_to_ascii are steadier than time.
//
// Domain to ASCII alone on ASCII domains is for reference only: the URL parser lowercases
// an ASCII domain itself and never calls Unicode ToASCII for it.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ada.h"
#include "unicode/idna.h"
#include "unicode/properties.h"
#include "url/url.h"

namespace {

struct Corpus {
  std::string name;
  std::vector<std::string> urls;
  std::vector<std::string> hosts;  // percent-decoded, as the host parser hands them on
};

std::string_view host_of(std::string_view url) {
  url.remove_prefix(url.find("://") + 3);
  return url.substr(0, url.find_first_of("/?#"));
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

Corpus make_corpus(std::string name, std::vector<std::string> urls) {
  Corpus c{std::move(name), std::move(urls), {}};
  for (const auto& u : c.urls) c.hosts.push_back(percent_decoded(host_of(u)));
  return c;
}

bool read_lines(const char* file, std::vector<std::string>& lines) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
  return true;
}

std::vector<std::string> hard_kind(const std::vector<std::string>& lines, std::string_view kind) {
  std::vector<std::string> urls;
  for (std::string_view line : lines) {
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos || line.substr(0, tab) != kind) continue;
    line.remove_prefix(tab + 1);
    urls.emplace_back(line.substr(0, line.find('\t')));
  }
  return urls;
}

// Ours, as the URL Standard's domain to ASCII calls it (beStrict false).
unicode::idna::Options url_standard_options() {
  return {};
}

[[gnu::noinline]] std::size_t ours_parse(const Corpus& c) {
  std::size_t sink = 0;
  for (const auto& u : c.urls) {
    if (const auto r = url::parse(u)) sink += r->href().size();
  }
  return sink;
}

[[gnu::noinline]] std::size_t ada_parse(const Corpus& c) {
  std::size_t sink = 0;
  for (const auto& u : c.urls) {
    if (const auto r = ada::parse<ada::url_aggregator>(u)) sink += r->get_href().size();
  }
  return sink;
}

[[gnu::noinline]] std::size_t ours_to_ascii(const Corpus& c) {
  std::size_t sink = 0;
  const auto options = url_standard_options();
  for (const auto& h : c.hosts) {
    std::string out;  // a fresh string per domain, as ada's returns one
    if (unicode::idna::to_ascii(h, options, out)) sink += out.size();
  }
  return sink;
}

[[gnu::noinline]] std::size_t ada_to_ascii(const Corpus& c) {
  std::size_t sink = 0;
  for (const auto& h : c.hosts) sink += ada::idna::to_ascii(h).size();
  return sink;
}

// Prints every input (once) on which the two sides answer differently; returns on how many
// of the corpus's URLs and domains they do.
std::size_t compare(const Corpus& c) {
  std::size_t differ = 0;
  std::set<std::string, std::less<>> shown;
  auto show = [&](const char* what, const std::string& input, std::string_view ours,
                  std::string_view theirs) {
    ++differ;
    if (shown.size() < 20 && shown.insert(input).second) {
      std::printf("  %s %s: %s: ours %.*s, ada %.*s\n", c.name.c_str(), what, input.c_str(),
                  int(ours.size()), ours.data(), int(theirs.size()), theirs.data());
    }
  };
  for (const auto& u : c.urls) {
    const auto ours = url::parse(u);
    const auto theirs = ada::parse<ada::url_aggregator>(u);
    const std::string_view o = ours ? ours->href() : "failure";
    const std::string_view t = theirs ? theirs->get_href() : "failure";
    if (o != t) show("href", u, o, t);
  }
  for (const auto& h : c.hosts) {
    std::string ours;
    if (!unicode::idna::to_ascii(h, url_standard_options(), ours)) ours = "failure";
    std::string theirs = ada::idna::to_ascii(h);
    if (theirs.empty()) theirs = "failure";
    if (ours != theirs) show("to_ascii", h, ours, theirs);
  }
  if (differ) std::printf("  %s: %zu disagreements in all\n", c.name.c_str(), differ);
  return differ;
}

struct Samples {
  std::vector<double> ns;  // per input, one a round
  double min() const { return *std::min_element(ns.begin(), ns.end()); }
  double median() const {
    auto v = ns;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
};

}  // namespace

int main(int argc, char** argv) {
  const char* self = argv[0];
  std::string_view only;
  if (argc > 2 && std::string_view(argv[1]) == "--only") {
    only = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s [--only CORPUS] HARD_CORPUS DOMAINS [ROUNDS]\n", self);
    return 2;
  }
  std::vector<std::string> hard, domain_lines;
  if (!read_lines(argv[1], hard) || !read_lines(argv[2], domain_lines)) {
    std::fprintf(stderr, "%s: cannot read %s or %s\n", self, argv[1], argv[2]);
    return 2;
  }
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 21;

  std::vector<std::string> domains;
  for (const auto& d : domain_lines) {
    if (!d.empty() && d[0] != '#') domains.push_back(d);
  }
  std::vector<std::string> real, twins;
  for (std::size_t i = 0; i < 2000 && !domains.empty(); ++i) {
    real.push_back("https://" + domains[i % domains.size()] + "/");
  }
  const auto idna = hard_kind(hard, "idna");
  for (const auto& u : idna) {
    const auto host = host_of(u);
    const auto at = u.find(host, u.find("://"));
    twins.push_back(u.substr(0, at) + "example.com" + u.substr(at + host.size()));
  }
  std::vector<Corpus> corpora;
  corpora.push_back(make_corpus("idna", idna));
  corpora.push_back(make_corpus("real domains", std::move(real)));
  corpora.push_back(make_corpus("idna, ASCII", std::move(twins)));
  corpora.push_back(make_corpus("typical", hard_kind(hard, "typical")));
  if (!only.empty()) {
    std::erase_if(corpora, [&](const Corpus& c) { return c.name != only; });
    if (corpora.empty()) {
      std::fprintf(stderr, "%s: no corpus %.*s\n", self, int(only.size()), only.data());
      return 2;
    }
  }
  for (const auto& c : corpora) {
    if (c.urls.empty()) {
      std::fprintf(stderr, "%s: no URLs for %s\n", self, c.name.c_str());
      return 2;
    }
  }

  const auto version = unicode::unicode_version();
  std::printf("ada %s; ours of Unicode %.*s; comparing answers\n", ADA_VERSION, int(version.size()),
              version.data());
  std::size_t differ = 0;
  for (const auto& c : corpora) differ += compare(c);
  std::printf("%zu disagreements\n\n", differ);

  using Pass = std::function<std::size_t(const Corpus&)>;
  const Pass passes[4] = {ours_parse, ada_parse, ours_to_ascii, ada_to_ascii};
  std::vector<std::array<Samples, 4>> samples(corpora.size());
  std::size_t sink = 0;
  for (int round = 0; round <= rounds; ++round) {
    for (std::size_t k = 0; k < corpora.size(); ++k) {
      for (int p = 0; p < 4; ++p) {
        const auto start = std::chrono::steady_clock::now();
        sink += passes[p](corpora[k]);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (round > 0) {
          samples[k][p].ns.push_back(std::chrono::duration<double, std::nano>(elapsed).count() /
                                     static_cast<double>(corpora[k].urls.size()));
        }
      }
    }
  }

  std::printf("ns per URL (domain), %d rounds: median (min)\n", rounds);
  std::printf("%-13s %5s | %-25s %-25s %5s | %-25s %-25s %5s\n", "corpus", "URLs", "url::parse",
              "ada::parse", "ratio", "idna::to_ascii", "ada::idna::to_ascii", "ratio");
  for (std::size_t k = 0; k < corpora.size(); ++k) {
    const auto& s = samples[k];
    auto cell = [](const Samples& x) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%8.1f (%8.1f)", x.median(), x.min());
      return std::string(buf);
    };
    std::printf("%-13s %5zu | %-25s %-25s %5.2f | %-25s %-25s %5.2f\n", corpora[k].name.c_str(),
                corpora[k].urls.size(), cell(s[0]).c_str(), cell(s[1]).c_str(),
                s[0].median() / s[1].median(), cell(s[2]).c_str(), cell(s[3]).c_str(),
                s[2].median() / s[3].median());
  }
  std::printf("ratio: ours / ada, of the medians\n");
  return sink == 0 ? 1 : 0;
}
