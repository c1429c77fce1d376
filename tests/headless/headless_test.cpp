#include "tests/headless/headless.h"
#include "shell/tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace {

using headless::Harness;

TEST(Headless, PostedWorkAndTasksRunOnTheirOwnThreads) {
  Harness h({});
  std::atomic<bool> loop_saw_loop{false}, task_saw_loop{true};
  h.app().post([&] { loop_saw_loop = h.app().on_loop_thread(); });
  h.app().spawn([&] { task_saw_loop = h.app().on_loop_thread(); });
  h.wait_idle();
  EXPECT_TRUE(loop_saw_loop);
  EXPECT_FALSE(task_saw_loop);
  EXPECT_FALSE(h.app().on_loop_thread());
}

TEST(Headless, DialogAnswersArriveOffTheLoop) {
  Harness h({});
  h.backend().queue_dialog_answer(shell::Path("/gewaehlt"));
  std::promise<std::pair<std::optional<shell::Path>, bool>> got;
  EXPECT_TRUE(
      h.app().pick_folder({"Titel", std::nullopt, true}, [&](const std::optional<shell::Path>& p) {
        got.set_value({p, h.app().on_loop_thread()});
      }));
  auto [path, on_loop] = got.get_future().get();
  EXPECT_EQ(path, shell::Path("/gewaehlt"));
  EXPECT_FALSE(on_loop);

  // Without a scripted answer the dialog stays open until the test answers it.
  std::promise<std::optional<shell::Path>> second;
  EXPECT_TRUE(
      h.app().pick_folder({}, [&](const std::optional<shell::Path>& p) { second.set_value(p); }));
  h.backend().wait_for_open_dialogs(1);
  h.backend().answer_open_dialogs({std::nullopt});
  EXPECT_EQ(second.get_future().get(), std::nullopt);
  EXPECT_EQ(h.backend().dialogs_shown().size(), 2u);
}

// A page that asks a thousand times gets a few dialogs, and the rest is refused at once;
// a place comes back with its dialog's answer, and with an answer the backend drops.
TEST(Headless, AtMostAFewFolderDialogsAreOpenAtOnce) {
  Harness h({});
  std::atomic<int> answered{0};
  auto count = [&](const std::optional<shell::Path>&) { ++answered; };
  std::size_t shown = 0;
  for (int i = 0; i < 1000; ++i) shown += h.app().pick_folder({}, count) ? 1 : 0;
  EXPECT_EQ(shown, shell::MAX_OPEN_FOLDER_DIALOGS);
  h.backend().wait_for_open_dialogs(shell::MAX_OPEN_FOLDER_DIALOGS);
  h.wait_idle();
  EXPECT_EQ(h.backend().dialogs_shown().size(), shell::MAX_OPEN_FOLDER_DIALOGS);

  h.backend().answer_open_dialogs({std::nullopt});
  h.wait_idle();
  EXPECT_EQ(answered, 1);
  EXPECT_TRUE(h.app().pick_folder({}, count));
  EXPECT_FALSE(h.app().pick_folder({}, count));

  h.backend().wait_for_open_dialogs(shell::MAX_OPEN_FOLDER_DIALOGS);
  h.backend().dismiss_open_dialogs();
  h.wait_idle();
  for (std::size_t i = 0; i < shell::MAX_OPEN_FOLDER_DIALOGS; ++i)
    EXPECT_TRUE(h.app().pick_folder({}, count)) << i;
  EXPECT_EQ(answered, 1);
}

TEST(Headless, LabelChangeFromAnotherThreadIsCarriedOutOnTheLoop) {
  Harness h({});
  auto item = h.app().create_menu_item("id", "alt");
  std::thread([&] { ASSERT_TRUE(item->set_label("neu")); }).join();
  auto changes = h.backend().label_changes();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].label, "neu");
  EXPECT_TRUE(changes[0].on_loop_thread);
  EXPECT_EQ(item->label(), "neu");
}

// The shell ends the loop and hands the failure back; it writes nothing itself (the
// product's report line and exit status are tested with the product's texts).
TEST(Headless, FailedSetupEndsTheLoopWithItsFailure) {
  shell::Builder builder;
  builder.setup([](shell::App&) -> std::expected<void, shell::Error> {
    return std::unexpected(shell::Error{shell::ErrorKind::Application, "kaputt"});
  });
  testing::internal::CaptureStderr();
  Harness h({}, std::move(builder));
  auto ending = h.stop();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_FALSE(ending);
  EXPECT_EQ(ending.error().kind, shell::ErrorKind::Application);
  EXPECT_EQ(ending.error().message, "kaputt");
}

// An engine lost for good after set-up: the application is told (once, for the first),
// then the loop ends with that failure, as after a failed set-up.
TEST(Headless, EngineLostAfterSetupEndsTheLoopWithItsFailure) {
  std::vector<std::string> told;
  shell::Builder builder;
  builder.on_engine_failure(
      [&told](shell::App&, const shell::Error& error) { told.push_back(error.message); });
  Harness h({}, std::move(builder));
  h.on_loop([&] {
    shell::engine_failed(h.app(), shell::Error{shell::ErrorKind::EngineFailed, "0x80004005"});
    shell::engine_failed(h.app(), shell::Error{shell::ErrorKind::EngineFailed, "später"});
  });
  auto ending = h.wait_for_end(std::chrono::seconds(10));
  ASSERT_TRUE(ending);
  ASSERT_FALSE(*ending);
  EXPECT_EQ(ending->error().kind, shell::ErrorKind::EngineFailed);
  EXPECT_EQ(ending->error().message, "0x80004005");
  EXPECT_EQ(told, std::vector<std::string>{"0x80004005"});
}

// The application counts its background tasks until each has ended and let go of what it
// held; the end of the process gives up on those still running and says how many.
TEST(Tasks, CountedUntilDoneAndAbandonedAtTheEnd) {
  shell::detail::TaskSet tasks;
  std::promise<void> release;
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  auto waiting =
      tasks.enter([gate = release.get_future().share(), held = std::move(held)] { gate.wait(); });
  EXPECT_EQ(tasks.running(), 1u);  // counted from when it is handed over, not when it starts
  std::thread runner(std::move(waiting));
  auto quick = tasks.enter([] {});
  EXPECT_EQ(tasks.running(), 2u);
  quick();
  EXPECT_EQ(tasks.running(), 1u);
  EXPECT_EQ(tasks.abandon(), 1u);
  release.set_value();
  runner.join();
  EXPECT_EQ(tasks.running(), 0u);
  EXPECT_TRUE(watch.expired());  // what the task held went with it
}

// The end waits for the holds, but not for ever, and lets none begin once it has begun.
TEST(EndHolds, WaitedForAShortWhileThenClosed) {
  using std::chrono::milliseconds;
  shell::detail::EndHolds holds;
  auto held = holds.hold();
  ASSERT_TRUE(held);
  // What the holder did before letting go must be done once the wait returns; a clock
  // would race with the thread's start.
  std::atomic<bool> done{false};
  std::thread releaser([&done, held = std::move(held)]() mutable {
    std::this_thread::sleep_for(milliseconds(100));
    done = true;
    held.reset();
  });
  EXPECT_EQ(holds.wait_and_close(milliseconds(30'000)), 0u);
  EXPECT_TRUE(done);
  releaser.join();
  EXPECT_FALSE(holds.hold());

  shell::detail::EndHolds stuck;
  auto never = stuck.hold();
  EXPECT_EQ(stuck.wait_and_close(milliseconds(50)), 1u);
  EXPECT_FALSE(stuck.hold());
}

// The process ends only after quick work that holds the end is done: what it wrote is there.
TEST(EndProcess, WaitsForWorkThatHoldsTheEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The same name in the child, which runs the test anew.
  const std::filesystem::path marke = testing::TempDir() + "end-process-fertig";
  std::filesystem::remove(marke);
  EXPECT_EXIT(
      {
        Harness h({});
        std::thread([held = h.app().hold_end(), marke] {
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          std::ofstream(marke) << "x";
        }).detach();
        shell::end_process(h.app(), 3);
      },
      testing::ExitedWithCode(3), "");
  EXPECT_TRUE(std::filesystem::exists(marke));
  std::filesystem::remove(marke);
}

}  // namespace
