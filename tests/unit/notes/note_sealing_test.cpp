// Sealing and opening note values: the round trip in both forms, the key id, and every way a sealed
// value must refuse to open.
#include "notes/note_sealing.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

namespace rackward {
namespace {

// Wraps a new key in a RingKey with its computed id and exposed false, the shape seal_note_value
// takes.
RingKey fresh_key() {
  auto key = new_note_key();
  EXPECT_TRUE(key.ok());
  return RingKey{key.value(), note_key_id(key.value()), false};
}

// A value as the first versions sealed it: the mark and the base64, the note key alone authenticated.
std::string first_form(const NoteKey& key, std::string_view note_key, std::string_view text) {
  return "rk1:" + sealed_base64(key, note_key, text);
}

class NoteSealingTest : public ::testing::Test {
 protected:
  // >= 0 accepts both a first initialisation (0) and libsodium having been initialised already
  // (1). An ASSERT in SetUp stops the test when it returns -1.
  void SetUp() override { ASSERT_GE(sodium_init(), 0); }
  RingKey key_ = fresh_key();
};

// The texts cover empty, plain, JSON, UTF-8 with newline and tab, and 100000 characters. Each
// seals to "rk2:<id>:<body>" with no space and opens to the same text under the same note key.
TEST_F(NoteSealingTest, a_sealed_value_names_its_key_and_opens_to_the_same_text_under_its_note_key) {
  for (const std::string& text : {std::string(), std::string("Serial in the e-mail"),
                                  std::string(R"({"authMethod":"license_key","licenseKey":"FF-1234"})"),
                                  std::string("Gr\xC3\xBC\xC3\x9F"
                                              "e \xE6\x97\xA5\xE6\x9C\xAC\n\ttab"),
                                  std::string(100000, 'x')}) {
    const auto sealed = seal_note_value(key_, "vendor:fabfilter", text);
    EXPECT_TRUE(sealed.starts_with("rk2:" + key_.id + ":")) << sealed;
    EXPECT_EQ(sealed.find(' '), std::string::npos);
    const auto form = sealed_note_form(sealed);
    EXPECT_EQ(form.kind, SealedNoteForm::Kind::with_key_id);
    EXPECT_EQ(form.key_id, key_.id);
    EXPECT_EQ(open_note_value(key_.key, "vendor:fabfilter", sealed), text);
  }
}

// An rk1 value names no key, so the form reports without_key_id. It opens under its own note key
// and fails under another, because the note key is authenticated.
TEST_F(NoteSealingTest, a_value_of_the_first_form_still_opens_and_names_no_key) {
  const auto sealed = first_form(key_.key, "vendor:u-he", "Serial in the e-mail");
  EXPECT_EQ(sealed_note_form(sealed).kind, SealedNoteForm::Kind::without_key_id);
  EXPECT_EQ(open_note_value(key_.key, "vendor:u-he", sealed), "Serial in the e-mail");
  EXPECT_EQ(open_note_value(key_.key, "vendor:fabfilter", sealed), std::nullopt);
}

// Equal inputs seal to different values, so each seal adds something random. The licence text is
// not readable in the result.
TEST_F(NoteSealingTest, sealing_the_same_text_twice_gives_different_values_and_neither_holds_the_text) {
  const auto first = seal_note_value(key_, "vendor:a", "FF-1234-5678");
  const auto second = seal_note_value(key_, "vendor:a", "FF-1234-5678");
  EXPECT_NE(first, second);
  EXPECT_EQ(first.find("FF-1234"), std::string::npos);
}

// Every position is changed, including the prefix, the id and the separators. Putting 'b' for 'a'
// and 'a' for anything else always gives a different byte. Each change either breaks the form,
// names another key, or fails authentication, and all of them give nullopt.
TEST_F(NoteSealingTest, a_flipped_byte_anywhere_gives_nothing) {
  const auto sealed = seal_note_value(key_, "vendor:a", "licence key FF-1234");
  for (std::size_t position = 0; position < sealed.size(); ++position) {
    auto damaged = sealed;
    damaged[position] = damaged[position] == 'a' ? 'b' : 'a';
    EXPECT_EQ(open_note_value(key_.key, "vendor:a", damaged), std::nullopt) << "position " << position;
  }
}

// The note key must match exactly: another name or a trailing space fails, and so does another
// key.
TEST_F(NoteSealingTest, a_value_moved_to_another_note_key_or_opened_with_another_key_gives_nothing) {
  const auto sealed = seal_note_value(key_, "plugin:fabfilter:pro-q 3", "secret");
  EXPECT_EQ(open_note_value(key_.key, "plugin:fabfilter:pro-c 2", sealed), std::nullopt);
  EXPECT_EQ(open_note_value(key_.key, "plugin:fabfilter:pro-q 3 ", sealed), std::nullopt);
  EXPECT_EQ(open_note_value(fresh_key().key, "plugin:fabfilter:pro-q 3", sealed), std::nullopt);
}

TEST_F(NoteSealingTest, a_value_whose_key_id_was_changed_gives_nothing_even_under_its_key) {
  const auto other = fresh_key();
  auto relabelled = seal_note_value(key_, "vendor:a", "x");
  // Offset 4 skips "rk2:", and the next note_key_id_length characters are the id.
  relabelled.replace(4, note_key_id_length, other.id);
  EXPECT_EQ(sealed_note_form(relabelled).key_id, other.id);
  // The form still parses with the new id, yet opening under the right key fails, so the id is
  // authenticated together with the text.
  EXPECT_EQ(open_note_value(key_.key, "vendor:a", relabelled), std::nullopt);
}

TEST_F(NoteSealingTest, texts_that_are_not_sealed_values_are_of_no_known_form_and_give_nothing) {
  const auto sealed = seal_note_value(key_, "vendor:a", "x");
  // The body is what follows "rk2:", the twelve id characters and the colon.
  const auto body = sealed.substr(4 + note_key_id_length + 1);
  // These texts fail before any decryption: no prefix, a prefix without an id, an 11-character id,
  // a non-hex id, rk3, or JSON. Each has an unknown form.
  for (const std::string& text :
       {std::string(), std::string("Serial in the e-mail"), std::string("rk2:"), std::string("rk2:AAAA"),
        "rk2:" + key_.id, "rk2:" + key_.id.substr(1) + ":" + body, "rk2:" + std::string(12, 'G') + ":" + body,
        "rk3:" + sealed.substr(4), std::string(R"({"licenseKey":"x"})")}) {
    EXPECT_EQ(sealed_note_form(text).kind, SealedNoteForm::Kind::unknown) << text;
    EXPECT_EQ(open_note_value(key_.key, "vendor:a", text), std::nullopt) << text;
  }
  // These have a known prefix and a well-formed id, or the rk1 mark, but fail to open: an empty
  // body, text that is not base64, a body lengthened or cut by four characters, or a
  // four-character rk1 body.
  for (const std::string& text : {"rk2:" + key_.id + ":", "rk2:" + key_.id + ":not base64!", sealed + "AAAA",
                                  sealed.substr(0, sealed.size() - 4), std::string("rk1:AAAA")}) {
    EXPECT_EQ(open_note_value(key_.key, "vendor:a", text), std::nullopt) << text;
  }
}

// Ids are twelve lowercase hex digits. They survive a round trip of the key through its text,
// differ between keys, and do not appear in the key text. Wrong lengths, uppercase and non-hex
// digits are rejected.
TEST(NoteKeyId, is_twelve_hex_digits_that_differ_between_keys_and_stay_with_a_key) {
  const auto first = new_note_key();
  const auto second = new_note_key();
  ASSERT_TRUE(first.ok() && second.ok());
  const auto id = note_key_id(first.value());
  EXPECT_TRUE(is_note_key_id(id)) << id;
  EXPECT_EQ(note_key_id(*note_key_from_text(note_key_text(first.value()))), id);
  EXPECT_NE(note_key_id(second.value()), id);
  EXPECT_EQ(note_key_text(first.value()).find(id), std::string::npos);
  for (const std::string& text : {std::string(), std::string("0123456789a"), std::string("0123456789abc"),
                                  std::string("0123456789AB"), std::string("0123456789ag")}) {
    EXPECT_FALSE(is_note_key_id(text)) << text;
  }
}

TEST(NoteKeyText, a_key_survives_its_text_form_and_other_texts_are_no_keys) {
  const auto key = new_note_key();
  ASSERT_TRUE(key.ok());
  const auto text = note_key_text(key.value());
  EXPECT_EQ(text.size(), 44U);
  EXPECT_EQ(note_key_from_text(text), key.value());
  // The rejected texts are empty, truncated to 40, extended by four, non-base64, and 44 characters
  // ending in "==". A key text ends in a single "=", so the last one decodes to one byte short of
  // a key.
  for (const std::string& other : {std::string(), text.substr(0, 40), text + "AAAA", std::string(44, '*'),
                                   std::string("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==")}) {
    EXPECT_EQ(note_key_from_text(other), std::nullopt) << other;
  }
}

}  // namespace
}  // namespace rackward
