// The key ring's commands over a credential store in memory: a key that went missing and came
// back opens its notes beside the newer ones, every value that does not open says why, and the
// report's sentences count them.
#include "notes/note_value_commands.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include "memory_note_key_store.hpp"
#include "notes/note_opening_report.hpp"
#include "notes/note_sealing.hpp"

namespace rackward {
namespace {

using test_support::MemoryNoteKeyStore;

// The helpers run protect_note_values and open_note_values against the in-memory store. A failure
// is recorded and an empty result returned, so one test can check several steps.
class NoteValueCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_GE(sodium_init(), 0); }

  NoteValues sealed(const NoteValues& values) {
    const auto result = protect_note_values(store_, values);
    EXPECT_TRUE(result.ok()) << result.error();
    return result.ok() ? result.value() : NoteValues{};
  }

  NoteOpening opened(const NoteValues& values) {
    const auto result = open_note_values(store_, values);
    EXPECT_TRUE(result.ok()) << result.error();
    return result.ok() ? result.value() : NoteOpening{};
  }

  MemoryNoteKeyStore store_;
};

// Sealing first makes a key in the empty store. After that key is lost, the next sealing makes a
// second one. Opening both values reports the old one as key_not_found with its id, while the new
// one opens.
TEST_F(NoteValueCommandsTest, a_key_that_went_missing_and_came_back_opens_its_notes_beside_the_newer_ones) {
  const auto old_notes = sealed({{"vendor:u-he", "Serial in the e-mail"}});
  const auto old_key = store_.ring.keys.front();
  store_.lose(old_key.id);

  const auto new_notes = sealed({{"vendor:fabfilter", "FF-1234"}});
  ASSERT_EQ(store_.ring.keys.size(), 1U);
  EXPECT_NE(store_.ring.keys.front().id, old_key.id);

  NoteValues both = old_notes;
  both.insert(new_notes.begin(), new_notes.end());
  const auto before = opened(both);
  EXPECT_EQ(before.values.at("vendor:u-he"), std::nullopt);
  EXPECT_EQ(before.unopened.at("vendor:u-he").reason, UnopenedReason::key_not_found);
  EXPECT_EQ(before.unopened.at("vendor:u-he").key_id, old_key.id);
  EXPECT_EQ(before.values.at("vendor:fabfilter"), "FF-1234");
  // key_ring receives the ids read from both sealed values, one for each.
  EXPECT_EQ(store_.wanted_ids.size(), 2U) << "both ids are asked for";

  // The key text is accepted with surrounding whitespace, and the restore returns the key's id.
  const auto restored = restore_note_key(store_, " " + note_key_text(old_key.key) + "\n");
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(restored.value(), old_key.id);
  const auto after = opened(both);
  EXPECT_EQ(after.values.at("vendor:u-he"), "Serial in the e-mail");
  EXPECT_EQ(after.values.at("vendor:fabfilter"), "FF-1234");
  EXPECT_TRUE(after.unopened.empty());
  // Nothing needs sealing again, because both values are rk2 and neither key is exposed.
  EXPECT_TRUE(after.to_seal_again.empty());
  EXPECT_EQ(after.restore_advice, "");
  // Characters 4 to 15 are the id in "rk2:<id>:". The restored key was appended, and the in-memory
  // store seals with the first unexposed key, which is still the newer one.
  EXPECT_EQ(sealed({{"vendor:a", "x"}}).at("vendor:a").substr(4, 12), store_.ring.keys.front().id)
      << "the newer key still seals";
}

TEST_F(NoteValueCommandsTest, each_value_that_does_not_open_says_why_and_the_report_counts_them) {
  const auto lost_one = sealed({{"vendor:lost-1", "a"}});
  const auto lost_id = store_.ring.keys.front().id;
  store_.lose(lost_id);
  const auto lost_two = sealed({{"vendor:lost-2", "b"}});
  const auto lost_two_id = store_.ring.keys.front().id;
  store_.lose(lost_two_id);
  const auto current = sealed({{"vendor:current", "c"}}).at("vendor:current");
  auto changed = current;
  // A byte six characters from the end lies inside the base64 body. Changing it keeps the form
  // valid but fails authentication, which counts as damaged.
  changed[changed.size() - 6] = changed[changed.size() - 6] == 'a' ? 'b' : 'a';

  const auto opening = opened({{"vendor:current", current},
                               {"vendor:changed", changed},
                               {"vendor:moved", current},
                               {"vendor:lost-1", lost_one.at("vendor:lost-1")},
                               {"vendor:lost-2", lost_two.at("vendor:lost-2")},
                               {"vendor:newer", "rk3:AAAA"}});

  EXPECT_EQ(opening.values.at("vendor:current"), "c");
  // A changed value, a value moved to another note key and an unknown rk3 text are all damaged,
  // with no key id. The values whose key was lost are key_not_found with that key's id.
  const std::map<std::string, std::pair<UnopenedReason, std::string>> expected{
      {"vendor:changed", {UnopenedReason::damaged, ""}},
      {"vendor:moved", {UnopenedReason::damaged, ""}},
      {"vendor:newer", {UnopenedReason::damaged, ""}},
      {"vendor:lost-1", {UnopenedReason::key_not_found, lost_id}},
      {"vendor:lost-2", {UnopenedReason::key_not_found, lost_two_id}},
  };
  EXPECT_EQ(opening.unopened.size(), expected.size());
  for (const auto& [note_key, reason] : expected) {
    ASSERT_EQ(opening.unopened.count(note_key), 1U) << note_key;
    EXPECT_EQ(opening.values.at(note_key), std::nullopt) << note_key;
    EXPECT_EQ(opening.unopened.at(note_key).reason, reason.first) << note_key;
    EXPECT_EQ(opening.unopened.at(note_key).key_id, reason.second) << note_key;
  }

  const auto answer = note_opening_answer(opening);
  // The report lists the missing ids sorted and joined by ", ".
  const auto ids = std::min(lost_id, lost_two_id) + ", " + std::max(lost_id, lost_two_id);
  // The summary counts all five values, and the reasons split them 2 and 3. The store's restore
  // advice is included because a key is missing. There are no notices, since nothing opened with
  // an exposed key.
  EXPECT_EQ(answer["report"].dump(),
            nlohmann::ordered_json({{"summary", "5 reinstall notes cannot be opened. Rackward keeps them as they are."},
                                    {"reasons",
                                     {"2 were sealed with a key that is not on this computer (keys " + ids + ").",
                                      "3 are damaged: the key is here, but the stored text was changed."}},
                                    {"restore", "Bring the key back from the backup."},
                                    {"notices", nlohmann::ordered_json::array()}})
                .dump());
  EXPECT_EQ(answer["values"]["vendor:lost-1"], nullptr);
  EXPECT_EQ(answer["values"]["vendor:current"], "c");
  // Reasons are serialised in kebab case, and keyId is null when no id applies.
  EXPECT_EQ(answer["unopened"]["vendor:newer"].dump(), R"({"reason":"damaged","keyId":null})");
  EXPECT_EQ(answer["unopened"]["vendor:lost-1"].dump(), R"({"reason":"key-not-found","keyId":")" + lost_id + "\"}");
}

// A value opened under another note key is damaged. One such value uses singular wording, and the
// restore advice is empty because its key is here.
TEST_F(NoteValueCommandsTest, one_damaged_note_is_told_in_the_singular_and_needs_no_key_brought_back) {
  const auto current = sealed({{"vendor:a", "a"}}).at("vendor:a");
  const auto report = note_opening_answer(opened({{"vendor:b", current}}))["report"];
  EXPECT_EQ(report["summary"], "1 reinstall note cannot be opened. Rackward keeps it as it is.");
  EXPECT_EQ(report["reasons"].dump(), R"(["1 is damaged: the key is here, but the stored text was changed."])");
  EXPECT_EQ(report["restore"], "");
}

TEST_F(NoteValueCommandsTest, with_no_key_at_all_every_sealed_value_lacks_its_key_and_the_report_says_so) {
  const auto notes = sealed({{"vendor:a", "a"}});
  store_.ring.keys.clear();
  const auto opening = opened({{"vendor:a", notes.at("vendor:a")}, {"vendor:b", "rk1:AAAA"}});
  // With an empty ring, both an rk2 value and an rk1 value lack a key: no_key, not key_not_found.
  EXPECT_EQ(opening.unopened.at("vendor:a").reason, UnopenedReason::no_key);
  EXPECT_EQ(opening.unopened.at("vendor:b").reason, UnopenedReason::no_key);
  const auto report = note_opening_answer(opening)["report"];
  EXPECT_EQ(report["summary"], "2 reinstall notes cannot be opened. Rackward keeps them as they are.");
  EXPECT_EQ(report["reasons"].dump(),
            R"(["2 were sealed with a key that is missing: this computer holds no key for your notes any more."])");
  EXPECT_EQ(report["restore"], "Bring the key back from the backup.");
  // Two calls: sealing_key when sealing, then key_ring when opening. Opening never called
  // sealing_key, which would have made a key.
  EXPECT_EQ(store_.calls, 2) << "opening makes no key";
}

TEST_F(NoteValueCommandsTest, values_of_the_first_form_or_opened_with_an_exposed_key_are_to_be_sealed_again) {
  auto first = new_note_key();
  auto exposed = new_note_key();
  ASSERT_TRUE(first.ok() && exposed.ok());
  // The exposed key comes first, so it is the one a first-unexposed search skips.
  store_.ring.keys = {{exposed.value(), note_key_id(exposed.value()), true},
                      {first.value(), note_key_id(first.value()), false}};
  const NoteValues values{
      {"vendor:first", "rk1:" + sealed_base64(first.value(), "vendor:first", "one")},
      {"vendor:exposed", seal_note_value(store_.ring.keys.front(), "vendor:exposed", "two")},
      {"vendor:exposed-first", "rk1:" + sealed_base64(exposed.value(), "vendor:exposed-first", "three")},
  };
  const auto opening = opened(values);
  EXPECT_EQ(opening.values.at("vendor:first"), "one");
  EXPECT_EQ(opening.values.at("vendor:exposed"), "two");
  EXPECT_EQ(opening.values.at("vendor:exposed-first"), "three");
  // All three open but are listed to seal again, sorted by note key. The two rk1 values are listed
  // for their form, and the rk2 value under the exposed key for the key.
  EXPECT_EQ(opening.to_seal_again,
            (std::vector<std::string>{"vendor:exposed", "vendor:exposed-first", "vendor:first"}));
  const auto report = note_opening_answer(opening)["report"];
  // The summary is empty because every value opened. The notice counts two values under the
  // exposed key, so the rk1 value under the unexposed key is listed but not counted there.
  EXPECT_EQ(report["summary"], "");
  EXPECT_EQ(report["notices"].dump(),
            R"(["2 notes are sealed with a key that other users of this computer could read; storing them again )"
            R"(seals them with a key that only you can read."])");

  const auto resealed = sealed({{"vendor:exposed", "two"}});
  // Sealing again skips the exposed key at the front of the ring and uses the next key.
  EXPECT_TRUE(resealed.at("vendor:exposed").starts_with("rk2:" + note_key_id(first.value()) + ":"))
      << "the newest key that is not exposed seals";
}

TEST_F(NoteValueCommandsTest, a_store_that_fails_fails_the_command_with_its_words_and_nothing_calls_it_for_nothing) {
  // Empty input gives empty results without calling the store, as the zero call count shows.
  EXPECT_TRUE(protect_note_values(store_, {}).value().empty());
  EXPECT_TRUE(open_note_values(store_, {}).value().values.empty());
  EXPECT_EQ(store_.calls, 0);
  store_.failure = "the keyring is locked";
  // With failure set, each command puts its own prefix in front of the store's words.
  EXPECT_EQ(protect_note_values(store_, {{"vendor:a", "a"}}).error(),
            "Could not get the key that protects your notes: the keyring is locked");
  EXPECT_EQ(open_note_values(store_, {{"vendor:a", "rk2:x"}}).error(),
            "Could not get the key that protects your notes: the keyring is locked");
  EXPECT_EQ(restore_note_key(store_, note_key_text(new_note_key().value())).error(),
            "Could not keep the key: the keyring is locked");
}

TEST_F(NoteValueCommandsTest, a_text_that_is_no_key_is_not_restored) {
  // The rejected texts are empty, plain words, 44 'A' without the trailing "=", and a key text
  // missing its first character. Each gets the same message, and nothing is added to the ring.
  for (const std::string& text : {std::string(), std::string("not a key"), std::string(44, 'A'),
                                  note_key_text(new_note_key().value()).substr(1)}) {
    const auto restored = restore_note_key(store_, text);
    ASSERT_FALSE(restored.ok()) << text;
    EXPECT_EQ(restored.error(),
              "This is not a Rackward notes key: a key is 44 letters, digits and signs ending in =, as on the first "
              "line of a key file or in the keyring entry.");
  }
  EXPECT_TRUE(store_.ring.keys.empty());
}

}  // namespace
}  // namespace rackward
