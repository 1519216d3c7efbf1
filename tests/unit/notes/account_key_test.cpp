// The notes key of a cloud account: its wrapping under a password and a recovery code, the wrapped
// form that the cloud keeps, the recovery code's text, the commands over a credential store in
// memory, and the sealing of the notes that go to the cloud. The derivation runs with libsodium's
// least limits here; the commands' own limits are proven through `rackward invoke`.
#include <gtest/gtest.h>
#include <sodium.h>

#include <functional>

#include "memory_note_key_store.hpp"
#include "notes/account_key_commands.hpp"
#include "notes/account_key_wrapping.hpp"
#include "notes/cloud_note_sealing.hpp"
#include "notes/recovery_code.hpp"

namespace rackward {
namespace {

using test_support::MemoryNoteKeyStore;

// Every wrap in these tests uses these limits, except the cloud-form test, which needs
// moderate_derivation_limits so it can check fixed stored numbers.
const DerivationLimits quick{crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
// One account id for all tests. Unwrapping is bound to it, so a key wrapped for this id refuses
// "another-user".
constexpr const char* user = "5f0c2a1e-7d3b-4c6a-9e21-0b8d4f6a2c13";

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
// returning void. A failure to make a key is recorded and the test goes on.
NoteKey fresh_key() {
  auto key = new_note_key();
  EXPECT_TRUE(key.ok());
  return key.value();
}

// Wraps for the shared user under the quick limits. The kind chosen here decides which message a
// failed unwrap gives later.
WrappedAccountKey wrapped_under(const NoteKey& key, WrappingSecret kind, std::string_view secret) {
  auto wrapped = wrap_account_key(key, user, kind, secret, quick);
  EXPECT_TRUE(wrapped.ok());
  return wrapped.value();
}

TEST(AccountKeyWrapping, a_key_wrapped_under_a_password_opens_with_it_only_for_its_own_account) {
  // libsodium must be initialised before any other call. A return of 1, meaning already
  // initialised, also passes the check against 0.
  ASSERT_GE(sodium_init(), 0);
  const auto key = fresh_key();
  const auto wrapped = wrapped_under(key, WrappingSecret::password, "correct horse");

  const auto opened = unwrap_account_key(wrapped, user, "correct horse");
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(opened.value(), key);
  // Each refused pair changes one thing: a trailing space, a capital letter, an empty password, or
  // the account id. So passwords are compared exactly, and the user id takes part in unwrapping.
  for (const auto& [user_id, password] : std::vector<std::pair<std::string, std::string>>{
           {user, "correct horse "}, {user, "Correct horse"}, {user, ""}, {"another-user", "correct horse"}}) {
    const auto refused = unwrap_account_key(wrapped, user_id, password);
    ASSERT_FALSE(refused.ok()) << user_id << " " << password;
    EXPECT_EQ(refused.error(), "The password does not open the notes key of this account.");
  }
  // Only the kind member changes, so the same ciphertext fails under the recovery-code label. The
  // message follows the stored kind, not the secret actually supplied.
  auto as_recovery = wrapped;
  as_recovery.kind = WrappingSecret::recovery_code;
  EXPECT_EQ(unwrap_account_key(as_recovery, user, "correct horse").error(),
            "The recovery code does not open the notes key of this account.");
}

TEST(AccountKeyWrapping, the_cloud_form_has_its_members_in_order_and_reads_back_whole) {
  ASSERT_GE(sodium_init(), 0);
  const auto key = fresh_key();
  // Moderate limits let the stored numbers be checked as fixed values: opslimit 3 and memlimit
  // 268435456, which is 256 MiB.
  const auto wrapped = wrap_account_key(key, user, WrappingSecret::password, "pw", moderate_derivation_limits());
  ASSERT_TRUE(wrapped.ok());
  const auto json = wrapped_account_key_json(wrapped.value());

  std::vector<std::string> members;
  // A plain nlohmann::json would list members alphabetically, so this order can only come from an
  // insertion-ordered object.
  for (const auto& [name, value] : json.items()) members.push_back(name);
  EXPECT_EQ(members, (std::vector<std::string>{"version", "algorithm", "kind", "salt", "opslimit", "memlimit", "nonce",
                                               "ciphertext"}));
  EXPECT_EQ(json["version"], 1);
  EXPECT_EQ(json["algorithm"], "argon2id13-xchacha20poly1305");
  EXPECT_EQ(json["kind"], "password");
  EXPECT_EQ(json["opslimit"], 3);
  EXPECT_EQ(json["memlimit"], 268435456);
  // The lengths match padded base64 of a 16-byte salt (24 characters) and a 24-byte XChaCha20
  // nonce (32 characters). They also match a 32-byte key plus its 16-byte Poly1305 tag (48 bytes,
  // 64 characters).
  EXPECT_EQ(json["salt"].get<std::string>().size(), 24U);
  EXPECT_EQ(json["nonce"].get<std::string>().size(), 32U);
  EXPECT_EQ(json["ciphertext"].get<std::string>().size(), 64U);
  // The key's own text must appear nowhere in the stored form; only its encrypted ciphertext may
  // travel.
  EXPECT_EQ(json.dump().find(note_key_text(key)), std::string::npos);

  // Dumping and reparsing mimics a download from the cloud. Serialising the result again and
  // comparing it with the original shows every member survives the round trip.
  const auto read = wrapped_account_key_from_json(nlohmann::json::parse(json.dump()), WrappingSecret::password);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(wrapped_account_key_json(read.value()), json);
}

TEST(AccountKeyWrapping, a_damaged_cloud_form_is_refused_before_or_by_the_unwrapping) {
  ASSERT_GE(sodium_init(), 0);
  const auto good = nlohmann::json::parse(
      wrapped_account_key_json(wrapped_under(fresh_key(), WrappingSecret::password, "pw")).dump());
  const std::string prefix = "The notes key kept in the cloud cannot be used: ";
  const std::string bytes = prefix + "its salt, nonce or ciphertext is not base64 of the right length.";
  const std::string limits = prefix + "its limits are outside those Rackward accepts.";
  // Changing the fourth character keeps the length and the base64 alphabet. The value then passes
  // the reading checks, and only the authenticated unwrapping can catch it.
  const auto flipped = [](const std::string& text) {
    auto changed = text;
    changed[3] = changed[3] == 'A' ? 'B' : 'A';
    return changed;
  };
  // Each case damages a copy of the good form in one way and gives the message expected. The
  // message shows whether reading or unwrapping refused it.
  struct Case {
    const char* description;
    std::function<void(nlohmann::json&)> change;
    std::string error;
  };
  // Reading refuses opslimit 0 or 5, and a memlimit of -1 or 1073741825 (one byte over 2^30),
  // before any derivation. Opslimit 2 passes reading but derives a different key, so only
  // authentication fails. A version given as the text "1" is refused like version 2.
  const std::vector<Case> cases{
      {"not an object", [](nlohmann::json& json) { json = nlohmann::json::array(); },
       prefix + "it is not a JSON object."},
      {"a later version", [](nlohmann::json& json) { json["version"] = 2; },
       prefix + "its version is not one that this version of Rackward knows."},
      {"a version as text", [](nlohmann::json& json) { json["version"] = "1"; },
       prefix + "its version is not one that this version of Rackward knows."},
      {"another algorithm", [](nlohmann::json& json) { json["algorithm"] = "scrypt-aes"; },
       prefix + "its algorithm is not argon2id13-xchacha20poly1305."},
      {"the recovery code's form", [](nlohmann::json& json) { json["kind"] = "recovery-code"; },
       prefix + "it is not the one wrapped under the password."},
      {"no salt", [](nlohmann::json& json) { json.erase("salt"); }, bytes},
      {"a short nonce", [](nlohmann::json& json) { json["nonce"] = "AAAA"; }, bytes},
      {"a ciphertext not base64",
       [](nlohmann::json& json) { json["ciphertext"] = "!!" + json["ciphertext"].get<std::string>().substr(2); },
       bytes},
      {"no passes", [](nlohmann::json& json) { json["opslimit"] = 0; }, limits},
      {"too many passes", [](nlohmann::json& json) { json["opslimit"] = 5; }, limits},
      {"a negative memory", [](nlohmann::json& json) { json["memlimit"] = -1; }, limits},
      {"more than a gigabyte", [](nlohmann::json& json) { json["memlimit"] = 1073741825ULL; }, limits},
      {"a changed ciphertext",
       [&](nlohmann::json& json) { json["ciphertext"] = flipped(json["ciphertext"].get<std::string>()); },
       "The password does not open the notes key of this account."},
      {"a changed salt", [&](nlohmann::json& json) { json["salt"] = flipped(json["salt"].get<std::string>()); },
       "The password does not open the notes key of this account."},
      {"a changed nonce", [&](nlohmann::json& json) { json["nonce"] = flipped(json["nonce"].get<std::string>()); },
       "The password does not open the notes key of this account."},
      {"fewer passes", [](nlohmann::json& json) { json["opslimit"] = 2; },
       "The password does not open the notes key of this account."},
  };
  for (const auto& [description, change, error] : cases) {
    // Every case damages its own copy, so one change never carries into the next.
    auto damaged = good;
    change(damaged);
    const auto read = wrapped_account_key_from_json(damaged, WrappingSecret::password);
    // A failed read becomes a failed Outcome with the same message, so one check covers both
    // stages. The expected text shows which stage refused.
    const auto opened =
        read.ok() ? unwrap_account_key(read.value(), user, "pw") : Outcome<NoteKey>::failure(read.error());
    ASSERT_FALSE(opened.ok()) << description;
    EXPECT_EQ(opened.error(), error) << description;
  }
}

TEST(RecoveryCode, is_nine_groups_of_four_that_read_back_however_they_are_typed) {
  RecoveryCode code;
  // Byte i is i times 37 truncated to a byte, giving a fixed code without randomness. For example,
  // index 7 gives 259, stored as 3.
  for (std::size_t index = 0; index < RecoveryCode::size; ++index)
    code.data()[index] = static_cast<unsigned char>(index * 37);
  const auto text = recovery_code_text(code);
  // 44 characters: 36 symbols in nine groups of four, plus eight hyphens between the groups.
  ASSERT_EQ(text.size(), 44U) << text;
  for (std::size_t index = 0; index < text.size(); ++index) {
    // Indexes 4, 9, up to 39 hold hyphens. The rest must come from a 32-symbol alphabet that
    // leaves out I, L, O and U.
    if (index % 5 == 4) {
      EXPECT_EQ(text[index], '-') << text;
    } else {
      EXPECT_NE(std::string_view("0123456789ABCDEFGHJKMNPQRSTVWXYZ").find(text[index]), std::string_view::npos) << text;
    }
  }
  // Lower case, with each hyphen turned into two spaces. The reader must ignore case and treat
  // spaces as separators.
  std::string lower_spaced;
  for (const char character : text) {
    if (character == '-') {
      lower_spaced += "  ";
    } else {
      lower_spaced += static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    }
  }
  // Replaces 0 with the look-alike O and 1 with l. The reader must map both back to the same
  // symbols.
  std::string misread = text;
  for (auto& character : misread) {
    if (character == '0') character = 'O';
    if (character == '1') character = 'l';
  }
  // The last form adds a leading space and a trailing newline, as pasted text often has.
  for (const auto& typed : {text, lower_spaced, misread, " " + text + "\n"}) {
    const auto read = recovery_code_from_text(typed);
    ASSERT_TRUE(read.ok()) << typed << ": " << read.error();
    EXPECT_EQ(read.value().secret(), code.secret()) << typed;
  }
}

TEST(RecoveryCode, a_typing_error_a_missing_group_or_a_foreign_sign_is_told_as_such) {
  RecoveryCode code;
  // Descending bytes from 200 give a fixed code different from the previous test's.
  for (std::size_t index = 0; index < RecoveryCode::size; ++index)
    code.data()[index] = static_cast<unsigned char>(200 - index);
  const auto text = recovery_code_text(code);
  std::vector<std::string> typos;
  // Positions 0, 7, 21, 38 and 43 are all symbols, not hyphens, spread from the first group to the
  // last. Each becomes X, or Y where it already was X: a single-symbol change the reader must
  // catch.
  for (const std::size_t position : {0U, 7U, 21U, 38U, 43U}) {
    auto typo = text;
    typo[position] = typo[position] == 'X' ? 'Y' : 'X';
    typos.push_back(typo);
  }
  auto swapped = text;
  std::swap(swapped[0], swapped[2]);
  // The swap is only tested when the first and third symbols differ, since otherwise the text
  // would be unchanged.
  if (swapped != text) typos.push_back(swapped);
  for (const auto& typo : typos) {
    EXPECT_EQ(recovery_code_from_text(typo).error(),
              "The recovery code has a typing error: check it against the one you wrote down.")
        << typo;
  }
  // Cutting at 39 drops the last hyphen and group, leaving eight groups of four. The message
  // reports that count, 32.
  EXPECT_EQ(recovery_code_from_text(text.substr(0, 39)).error(),
            "A recovery code has 36 letters and digits, in nine groups of four; this one has 32.");
  EXPECT_EQ(recovery_code_from_text("").error(),
            "A recovery code has 36 letters and digits, in nine groups of four; this one has 0.");
  // Three foreign inputs: a U, which is outside the alphabet; a trailing "!"; and two bytes
  // outside ASCII. The first two keep the full 44-character length. The third leaves only 12
  // bytes, yet is still reported as a foreign sign. So the sign check comes before the count.
  for (const std::string& foreign : {"U" + text.substr(1), text.substr(0, 43) + "!", text.substr(0, 10) + "\xC3\x9F"}) {
    EXPECT_EQ(recovery_code_from_text(foreign).error(),
              "A recovery code holds only letters and digits, in nine groups of four joined by hyphens.")
        << foreign;
  }
}

TEST(RecoveryCode, new_codes_differ) {
  const auto first = new_recovery_code();
  const auto second = new_recovery_code();
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(recovery_code_text(first.value()), recovery_code_text(second.value()));
}

// Two computers with one account: the first signs up, the second signs in.
class AccountKeyCommandsTest : public ::testing::Test {
 protected:
  // Each test starts after the first computer has signed up. first_ holds the key, and cloud_
  // holds the returned document, whose passwordWrappedKey, recoveryWrappedKey and recoveryCode
  // members the tests read.
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    auto created = create_account_key(first_, user, "first password", quick);
    ASSERT_TRUE(created.ok()) << created.error();
    cloud_ = std::move(created).value();
  }

  // A note sealed on one computer, as the other opens it.
  static nlohmann::ordered_json travelled(MemoryNoteKeyStore& from, MemoryNoteKeyStore& to) {
    const auto sealed = seal_cloud_note_values(from, user, {{"vendor:fabfilter", "FF-1234-5678"}});
    EXPECT_TRUE(sealed.ok()) << sealed.error();
    // If sealing failed, opening runs on an empty map so both failures are reported instead of
    // stopping.
    const auto opened = open_cloud_note_values(to, user, sealed.ok() ? sealed.value() : NoteValues{});
    EXPECT_TRUE(opened.ok()) << opened.error();
    return opened.ok() ? opened.value() : nlohmann::ordered_json();
  }

  // Both stores start empty. SetUp fills only first_; second_ is the computer that later signs in.
  MemoryNoteKeyStore first_;
  MemoryNoteKeyStore second_;
  nlohmann::ordered_json cloud_;
};

// The result of opening the single sealed licence: its value under its name, and nothing under
// unopened.
constexpr const char* licence_opened = R"({"values":{"vendor:fabfilter":"FF-1234-5678"},"unopened":{}})";

TEST_F(AccountKeyCommandsTest, a_key_made_at_sign_up_is_kept_and_unlocked_with_the_password_on_another_computer) {
  EXPECT_EQ(first_.account_keys.size(), 1U);
  EXPECT_EQ(has_account_key(first_, user).value(), true);
  EXPECT_EQ(has_account_key(second_, user).value(), false);
  // Sealing needs the account key in the store. Without it the command refuses and asks for a
  // sign-in.
  EXPECT_EQ(seal_cloud_note_values(second_, user, {{"vendor:a", "a"}}).error(),
            "This computer does not hold the notes key of this account. Sign in with your password to unlock it.");

  const auto refused = unlock_account_key(second_, user, "wrong password", cloud_["passwordWrappedKey"]);
  EXPECT_EQ(refused.error(), "The password does not open the notes key of this account.");
  // A wrong password leaves the second store untouched, so a failed sign-in keeps nothing.
  EXPECT_TRUE(second_.account_keys.empty());

  ASSERT_TRUE(unlock_account_key(second_, user, "first password", cloud_["passwordWrappedKey"]).ok());
  // Both stores now hold the same key, which is what lets a note sealed on one open on the other.
  EXPECT_EQ(second_.account_keys.at(user), first_.account_keys.at(user));
  EXPECT_EQ(travelled(first_, second_).dump(), licence_opened);
  // Even with the right password, the recovery-wrapped form is refused because of its kind.
  EXPECT_EQ(unlock_account_key(second_, user, "first password", cloud_["recoveryWrappedKey"]).error(),
            "The notes key kept in the cloud cannot be used: it is not the one wrapped under the password.");
}

TEST_F(AccountKeyCommandsTest, a_password_change_rewraps_the_same_key_under_the_new_password_only) {
  // Rewrapping needs only the key held in first_ and the new password; the old password is not
  // asked for.
  const auto rewrapped = rewrap_account_key(first_, user, "second password", quick);
  ASSERT_TRUE(rewrapped.ok()) << rewrapped.error();
  const auto& wrapped = rewrapped.value()["passwordWrappedKey"];
  EXPECT_EQ(unlock_account_key(second_, user, "first password", wrapped).error(),
            "The password does not open the notes key of this account.");
  ASSERT_TRUE(unlock_account_key(second_, user, "second password", wrapped).ok());
  EXPECT_EQ(travelled(first_, second_).dump(), licence_opened);
  // A user with no key in the store cannot be rewrapped.
  EXPECT_EQ(rewrap_account_key(first_, "nobody", "x", quick).error(),
            "This computer does not hold the notes key of this account. Sign in with your password to unlock it.");
}

TEST_F(AccountKeyCommandsTest,
       after_a_reset_the_recovery_code_unlocks_the_key_which_is_then_wrapped_under_the_new_password) {
  const auto code = cloud_["recoveryCode"].get<std::string>();
  // The last symbol is changed to X, or Y if it already was X. This is reported as a typing error,
  // not as a code that fails to open.
  EXPECT_EQ(unlock_account_key_with_recovery_code(second_, user, code.substr(0, 43) + (code[43] == 'X' ? "Y" : "X"),
                                                  cloud_["recoveryWrappedKey"])
                .error(),
            "The recovery code has a typing error: check it against the one you wrote down.");
  // A well-formed code from another draw passes the text check and fails only at the unwrap.
  const auto other_code = new_recovery_code();
  ASSERT_TRUE(other_code.ok());
  EXPECT_EQ(unlock_account_key_with_recovery_code(second_, user, recovery_code_text(other_code.value()),
                                                  cloud_["recoveryWrappedKey"])
                .error(),
            "The recovery code does not open the notes key of this account.");
  // Neither refusal keeps anything in the second store.
  EXPECT_TRUE(second_.account_keys.empty());

  ASSERT_TRUE(unlock_account_key_with_recovery_code(second_, user, code, cloud_["recoveryWrappedKey"]).ok());
  const auto rewrapped = rewrap_account_key(second_, user, "new password after the reset", quick);
  ASSERT_TRUE(rewrapped.ok());
  MemoryNoteKeyStore third;
  ASSERT_TRUE(
      unlock_account_key(third, user, "new password after the reset", rewrapped.value()["passwordWrappedKey"]).ok());
  // A third store that unlocks with the new password reads notes sealed by first_. So the key
  // recovered and rewrapped is still the one made at sign-up.
  EXPECT_EQ(travelled(first_, third).dump(), licence_opened);
}

TEST_F(AccountKeyCommandsTest, a_new_recovery_code_opens_the_same_key_and_is_shown_in_its_text_form) {
  // Makes a new code and recovery-wrapped form for the key in first_. The returned document
  // carries recoveryCode in its 44-character text form.
  const auto replaced = replace_recovery_code(first_, user, quick);
  ASSERT_TRUE(replaced.ok()) << replaced.error();
  const auto code = replaced.value()["recoveryCode"].get<std::string>();
  EXPECT_NE(code, cloud_["recoveryCode"].get<std::string>());
  EXPECT_EQ(code.size(), 44U);
  // The new code opens the new wrapped form to the same key first_ holds.
  ASSERT_TRUE(unlock_account_key_with_recovery_code(second_, user, code, replaced.value()["recoveryWrappedKey"]).ok());
  EXPECT_EQ(second_.account_keys.at(user), first_.account_keys.at(user));
}

TEST_F(AccountKeyCommandsTest, a_cloud_note_opens_under_its_own_note_key_and_account_key_only_and_says_why_not) {
  MemoryNoteKeyStore other_account;
  // A different key under the same user id, as another account's store would hold.
  other_account.account_keys.insert_or_assign(user, fresh_key());
  const auto sealed = seal_cloud_note_values(first_, user, {{"vendor:fabfilter", "FF-1234"}, {"vendor:u-he", "Diva"}});
  ASSERT_TRUE(sealed.ok());
  const auto& fabfilter = sealed.value().at("vendor:fabfilter");
  // A sealed value begins with rkc1:, the id of the account key that sealed it, and a colon. This
  // lets the opener tell another key's note from a damaged one.
  EXPECT_TRUE(fabfilter.starts_with("rkc1:" + note_key_id(first_.account_keys.at(user)) + ":")) << fabfilter;
  EXPECT_EQ(fabfilter.find("FF-1234"), std::string::npos);
  auto changed = fabfilter;
  // One character at index 30 is changed, keeping the length; this is expected to show as damaged.
  changed[30] = changed[30] == 'A' ? 'B' : 'A';

  // The same sealed text under vendor:moved is reported damaged, so a sealed value cannot be moved
  // to another name. Clear JSON and text not starting with rkc1: count as not sealed, while rkc2:
  // counts as damaged.
  const auto opened = open_cloud_note_values(first_, user,
                                             {{"vendor:fabfilter", fabfilter},
                                              {"vendor:moved", fabfilter},
                                              {"vendor:changed", changed},
                                              {"vendor:clear", R"({"rackwardNoteVersion":2,"notes":"x"})"},
                                              {"vendor:plain", "rkx is my serial"},
                                              {"vendor:later", "rkc2:whatever"},
                                              {"vendor:u-he", sealed.value().at("vendor:u-he")}});
  ASSERT_TRUE(opened.ok());
  // Every name asked for appears under values, null where it did not open. Only the unopened names
  // appear under unopened, each with its reason.
  EXPECT_EQ(opened.value().dump(),
            R"({"values":{"vendor:changed":null,"vendor:clear":null,"vendor:fabfilter":"FF-1234","vendor:later":null,)"
            R"("vendor:moved":null,"vendor:plain":null,"vendor:u-he":"Diva"},)"
            R"("unopened":{"vendor:changed":"damaged","vendor:clear":"not-sealed","vendor:later":"damaged",)"
            R"("vendor:moved":"damaged","vendor:plain":"not-sealed"}})");
  // A store holding another key reports other-key for the same sealed text rather than damaged.
  EXPECT_EQ(open_cloud_note_values(other_account, user, {{"vendor:fabfilter", fabfilter}}).value().dump(),
            R"({"values":{"vendor:fabfilter":null},"unopened":{"vendor:fabfilter":"other-key"}})");
}

TEST_F(AccountKeyCommandsTest, sign_out_forgets_the_key_and_a_store_that_fails_says_so) {
  ASSERT_TRUE(forget_account_key(first_, user).ok());
  EXPECT_EQ(has_account_key(first_, user).value(), false);
  EXPECT_EQ(open_cloud_note_values(first_, user, {{"vendor:a", "rkc1:x"}}).error(),
            "This computer does not hold the notes key of this account. Sign in with your password to unlock it.");
  // Without a key, opening any values fails, but an empty set succeeds since there is nothing to
  // open.
  EXPECT_EQ(open_cloud_note_values(first_, user, {}).value().dump(), R"({"values":{},"unopened":{}})");

  // Setting failure makes the memory store's operations fail with this text. Each command puts its
  // own prefix before it: keep, remove or get.
  second_.failure = "the keyring is locked";
  EXPECT_EQ(create_account_key(second_, user, "pw", quick).error(),
            "Could not keep the notes key of this account: the keyring is locked");
  EXPECT_EQ(forget_account_key(second_, user).error(),
            "Could not remove the notes key of this account: the keyring is locked");
  EXPECT_EQ(has_account_key(second_, user).error(),
            "Could not get the notes key of this account: the keyring is locked");
}

}  // namespace
}  // namespace rackward
