// Sealing and opening note values: the round trip, and every way a sealed value must refuse to open.
#include "notes/note_sealing.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

namespace rackward {
namespace {

NoteKey fresh_key() {
  auto key = new_note_key();
  EXPECT_TRUE(key.ok());
  return key.value();
}

class NoteSealingTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_GE(sodium_init(), 0); }
  NoteKey key_ = fresh_key();
};

TEST_F(NoteSealingTest, a_sealed_value_opens_to_the_same_text_under_its_note_key) {
  for (const std::string& text : {std::string(), std::string("Serial in the e-mail"),
                                  std::string(R"({"authMethod":"license_key","licenseKey":"FF-1234"})"),
                                  std::string("Gr\xC3\xBC\xC3\x9F"
                                              "e \xE6\x97\xA5\xE6\x9C\xAC\n\ttab"),
                                  std::string(100000, 'x')}) {
    const auto sealed = seal_note_value(key_, "vendor:fabfilter", text);
    EXPECT_TRUE(sealed.starts_with("rk1:")) << sealed;
    EXPECT_EQ(sealed.find(' '), std::string::npos);
    EXPECT_EQ(open_note_value(key_, "vendor:fabfilter", sealed), text);
  }
}

TEST_F(NoteSealingTest, sealing_the_same_text_twice_gives_different_values_and_neither_holds_the_text) {
  const auto first = seal_note_value(key_, "vendor:a", "FF-1234-5678");
  const auto second = seal_note_value(key_, "vendor:a", "FF-1234-5678");
  EXPECT_NE(first, second);
  EXPECT_EQ(first.find("FF-1234"), std::string::npos);
}

TEST_F(NoteSealingTest, a_flipped_byte_anywhere_gives_nothing) {
  const auto sealed = seal_note_value(key_, "vendor:a", "licence key FF-1234");
  for (std::size_t position = 4; position < sealed.size(); ++position) {
    auto damaged = sealed;
    damaged[position] = damaged[position] == 'A' ? 'B' : 'A';
    EXPECT_EQ(open_note_value(key_, "vendor:a", damaged), std::nullopt) << "position " << position;
  }
}

TEST_F(NoteSealingTest, a_value_moved_to_another_note_key_or_opened_with_another_key_gives_nothing) {
  const auto sealed = seal_note_value(key_, "plugin:fabfilter:pro-q 3", "secret");
  EXPECT_EQ(open_note_value(key_, "plugin:fabfilter:pro-c 2", sealed), std::nullopt);
  EXPECT_EQ(open_note_value(key_, "plugin:fabfilter:pro-q 3 ", sealed), std::nullopt);
  EXPECT_EQ(open_note_value(fresh_key(), "plugin:fabfilter:pro-q 3", sealed), std::nullopt);
}

TEST_F(NoteSealingTest, texts_that_are_not_sealed_values_give_nothing) {
  const auto sealed = seal_note_value(key_, "vendor:a", "x");
  for (const std::string& text :
       {std::string(), std::string("Serial in the e-mail"), std::string("rk1:"), std::string("rk1:AAAA"),
        std::string("rk1:not base64!"), std::string("rk2:") + sealed.substr(4), sealed.substr(0, sealed.size() - 4),
        sealed + "AAAA", std::string(R"({"licenseKey":"x"})")}) {
    EXPECT_EQ(open_note_value(key_, "vendor:a", text), std::nullopt) << text;
  }
}

TEST(NoteKeyText, a_key_survives_its_text_form_and_other_texts_are_no_keys) {
  const auto key = new_note_key();
  ASSERT_TRUE(key.ok());
  const auto text = note_key_text(key.value());
  EXPECT_EQ(text.size(), 44U);
  EXPECT_EQ(note_key_from_text(text), key.value());
  for (const std::string& other : {std::string(), text.substr(0, 40), text + "AAAA", std::string(44, '*'),
                                   std::string("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==")}) {
    EXPECT_EQ(note_key_from_text(other), std::nullopt) << other;
  }
}

}  // namespace
}  // namespace rackward
