// url_bench FILE [ROUNDS]: parses every line of FILE as a URL and prints the median time
// per URL over several rounds, per kind of input and for the whole file.
//
// A line is either a URL (parsed without a base) or KIND<TAB>INPUT[<TAB>BASE] as
// make_url_corpus.py writes the hard mix. The whole file is timed in its own order ("mix"),
// each kind on its own as well.
//
//   url_bench --tsv FILE [ROUNDS]    the same figures as tab-separated lines for scripts:
//                                    kind, URLs, median ns/URL, fastest ns/URL, failures
//   url_bench --hrefs FILE           every result's href (or "failure"), one per line
//   url_bench --measure KIND FILE    one warm-up and one measured pass over KIND's URLs;
//                                    the measured pass is bench_measured_pass(), for
//                                    callgrind --toggle-collect=bench_measured_pass*
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/url.h"

namespace {

struct Entry {
  std::string input;
  int base = -1;  // index into Corpus::bases
};

struct Corpus {
  std::vector<std::string> kind_names;  // in order of first appearance
  std::vector<std::vector<Entry>> by_kind;
  std::vector<Entry> all;  // file order
  std::vector<url::Url> bases;
  std::size_t bytes = 0;
};

std::optional<Corpus> load(const char* file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  Corpus corpus;
  std::map<std::string, int, std::less<>> kind_index, base_index;
  for (std::string line; std::getline(in, line);) {
    std::string_view rest = line, kind = "all", base;
    if (const auto tab = rest.find('\t'); tab != std::string_view::npos) {
      kind = rest.substr(0, tab);
      rest.remove_prefix(tab + 1);
      if (const auto tab2 = rest.find('\t'); tab2 != std::string_view::npos) {
        base = rest.substr(tab2 + 1);
        rest = rest.substr(0, tab2);
      }
    }
    Entry entry{std::string(rest), -1};
    if (!base.empty()) {
      auto [it, added] = base_index.try_emplace(std::string(base), int(corpus.bases.size()));
      if (added) {
        auto parsed = url::parse(base);
        if (!parsed) {
          std::fprintf(stderr, "%s: base %s does not parse\n", file, it->first.c_str());
          return std::nullopt;
        }
        corpus.bases.push_back(*std::move(parsed));
      }
      entry.base = it->second;
    }
    auto [k, added] = kind_index.try_emplace(std::string(kind), int(corpus.kind_names.size()));
    if (added) {
      corpus.kind_names.emplace_back(kind);
      corpus.by_kind.emplace_back();
    }
    corpus.bytes += entry.input.size();
    corpus.by_kind[k->second].push_back(entry);
    corpus.all.push_back(std::move(entry));
  }
  if (corpus.all.empty()) return std::nullopt;
  return corpus;
}

struct Tally {
  std::size_t sink = 0, failures = 0;
};

[[gnu::noinline]] Tally parse_pass(const Corpus& corpus, const std::vector<Entry>& entries) {
  Tally t;
  for (const auto& e : entries) {
    const auto result = url::parse(e.input, e.base < 0 ? nullptr : &corpus.bases[e.base]);
    if (result) {
      t.sink += result->href().size();
    } else {
      ++t.failures;
    }
  }
  return t;
}

struct Figures {
  std::string kind;
  std::size_t urls = 0, failures = 0;
  double median = 0, fastest = 0;
};

std::vector<Figures> time_kinds(const Corpus& corpus, int rounds, std::size_t& sink) {
  // Each kind and the whole file ("mix"), measured in turn within every round, so that a
  // noisy moment on a shared machine hits all of them alike.
  std::vector<const std::vector<Entry>*> sets;
  std::vector<Figures> figures;
  for (std::size_t k = 0; k < corpus.kind_names.size() && corpus.kind_names.size() > 1; ++k) {
    sets.push_back(&corpus.by_kind[k]);
    figures.push_back({corpus.kind_names[k], corpus.by_kind[k].size()});
  }
  sets.push_back(&corpus.all);
  figures.push_back(
      {corpus.kind_names.size() > 1 ? "mix" : corpus.kind_names[0], corpus.all.size()});
  std::vector<std::vector<double>> samples(sets.size());
  // Round 0 warms caches and the parser's scratch buffers and is not counted.
  for (int round = 0; round <= rounds; ++round) {
    for (std::size_t s = 0; s < sets.size(); ++s) {
      const auto start = std::chrono::steady_clock::now();
      const Tally t = parse_pass(corpus, *sets[s]);
      const auto elapsed = std::chrono::steady_clock::now() - start;
      sink += t.sink;
      figures[s].failures = t.failures;
      if (round > 0) {
        samples[s].push_back(std::chrono::duration<double, std::nano>(elapsed).count() /
                             static_cast<double>(sets[s]->size()));
      }
    }
  }
  for (std::size_t s = 0; s < sets.size(); ++s) {
    auto& v = samples[s];
    std::sort(v.begin(), v.end());
    figures[s].median = v[v.size() / 2];
    figures[s].fastest = v.front();
  }
  return figures;
}

int usage(const char* self) {
  std::fprintf(stderr, "usage: %s [--tsv] FILE [ROUNDS] | --hrefs FILE | --measure KIND FILE\n",
               self);
  return 2;
}

}  // namespace

// The pass callgrind counts; outside any namespace so that its name is easy to match.
[[gnu::noinline]] std::size_t bench_measured_pass(const Corpus& corpus,
                                                  const std::vector<Entry>& entries) {
  return parse_pass(corpus, entries).sink;
}

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  enum { Table, Tsv, Hrefs, Measure } mode = Table;
  std::string_view measure_kind;
  if (!args.empty() && args[0] == "--tsv") {
    mode = Tsv;
    args.erase(args.begin());
  } else if (!args.empty() && args[0] == "--hrefs") {
    mode = Hrefs;
    args.erase(args.begin());
  } else if (args.size() >= 2 && args[0] == "--measure") {
    mode = Measure;
    measure_kind = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return usage(argv[0]);
  const std::string file(args[0]);
  const auto corpus = load(file.c_str());
  if (!corpus) {
    std::fprintf(stderr, "%s: cannot read or no lines\n", file.c_str());
    return 2;
  }

  if (mode == Hrefs) {
    for (const auto& e : corpus->all) {
      const auto r = url::parse(e.input, e.base < 0 ? nullptr : &corpus->bases[e.base]);
      if (r) {
        std::fwrite(r->href().data(), 1, r->href().size(), stdout);
        std::fputc('\n', stdout);
      } else {
        std::fputs("failure\n", stdout);
      }
    }
    return 0;
  }

  if (mode == Measure) {
    const std::vector<Entry>* entries = nullptr;
    if (measure_kind == "mix") entries = &corpus->all;
    for (std::size_t k = 0; k < corpus->kind_names.size(); ++k) {
      if (corpus->kind_names[k] == measure_kind) entries = &corpus->by_kind[k];
    }
    if (!entries) {
      std::fprintf(stderr, "%s: no kind %.*s\n", file.c_str(), int(measure_kind.size()),
                   measure_kind.data());
      return 2;
    }
    std::size_t sink = parse_pass(*corpus, *entries).sink;
    sink += bench_measured_pass(*corpus, *entries);
    std::printf("%zu URLs\n", entries->size());
    return sink == 0 ? 1 : 0;
  }

  const int rounds = args.size() > 1 ? std::max(1, std::atoi(std::string(args[1]).c_str())) : 21;
  std::size_t sink = 0;
  const auto figures = time_kinds(*corpus, rounds, sink);
  if (mode == Tsv) {
    for (const auto& f : figures) {
      std::printf("%s\t%zu\t%.2f\t%.2f\t%zu\n", f.kind.c_str(), f.urls, f.median, f.fastest,
                  f.failures);
    }
  } else {
    std::printf("%zu URLs, %.1f bytes on average, %d rounds\n", corpus->all.size(),
                static_cast<double>(corpus->bytes) / static_cast<double>(corpus->all.size()),
                rounds);
    std::printf("%-18s %7s %12s %12s %9s\n", "kind", "URLs", "median ns", "fastest ns", "failures");
    for (const auto& f : figures) {
      std::printf("%-18s %7zu %12.1f %12.1f %9zu\n", f.kind.c_str(), f.urls, f.median, f.fastest,
                  f.failures);
    }
  }
  return sink == 0 ? 1 : 0;
}
