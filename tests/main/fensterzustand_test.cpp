// The main window's state file as the product reads and writes it: what is written comes
// back, and nothing under the file's name (a text of someone else's, a FIFO, a folder, a
// huge file) holds the start or gives a state.
#include "main/fensterzustand.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <fstream>

#include "tests/headless/headless.h"

namespace {

using shell::WindowState;

TEST(Fensterzustand, WhatIsWrittenComesBackAndNothingElseGivesAState) {
  headless::TempDir base;
  headless::Harness h({base.path(), std::nullopt, std::nullopt});
  const shell::Path datei = *h.app().config_dir() / "fenster-zustand.txt";
  auto lesen = [&] {
    std::optional<WindowState> zustand;
    h.on_loop([&] { zustand = hauptprogramm::fensterzustand_lesen(h.app()); });
    return zustand;
  };
  auto leeren = [&] { std::filesystem::remove_all(datei); };

  EXPECT_FALSE(lesen()) << "a first start";

  const WindowState gemerkt{{-40, 30, 1300, 850}, true, 1.25};
  hauptprogramm::fensterzustand_merker(h.app())(gemerkt);  // makes the folder too
  EXPECT_EQ(lesen(), gemerkt);

  struct Fall {
    const char* name;
    std::function<void()> anlegen;
  };
  const std::vector<Fall> faelle = {
      {"someone else's text", [&] { std::ofstream(datei) << "breite=1300\n"; }},
      {"a folder", [&] { std::filesystem::create_directory(datei); }},
      {"larger than any state",
       [&] { std::ofstream(datei) << std::string(64 * 1024, '\n') << "x 1\n"; }},
#ifndef _WIN32
      {"a FIFO, which would hold the start", [&] { ASSERT_EQ(mkfifo(datei.c_str(), 0600), 0); }},
#endif
  };
  for (const auto& fall : faelle) {
    leeren();
    fall.anlegen();
    EXPECT_FALSE(lesen()) << fall.name;
  }

  // The next write replaces whatever was there, a file of someone else's too.
  leeren();
  std::ofstream(datei) << "kaputt";
  hauptprogramm::fensterzustand_merker(h.app())(gemerkt);
  EXPECT_EQ(lesen(), gemerkt);
}

}  // namespace
