// The Secret Service session over libsecret. The key is stored as a text secret under the schema
// "app.rackward.NotesKey" with the attribute purpose=notes.
#include "platform/linux/secret_service_session.hpp"

#include <libsecret/secret.h>

#include <string>
#include <utility>

#include "platform/linux/glib_handles.hpp"

namespace rackward {
namespace {

constexpr const char* schema_name = "app.rackward.NotesKey";
constexpr const char* item_label = "Rackward reinstall notes key";

struct SchemaRelease {
  void operator()(SecretSchema* schema) const { secret_schema_unref(schema); }
};
struct HashTableRelease {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct SecretValueRelease {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct MainContextRelease {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};

using SchemaHandle = std::unique_ptr<SecretSchema, SchemaRelease>;
using AttributesHandle = std::unique_ptr<GHashTable, HashTableRelease>;
using SecretValueHandle = std::unique_ptr<SecretValue, SecretValueRelease>;
using ServiceHandle = std::unique_ptr<SecretService, GObjectRelease>;
using MainContextHandle = std::unique_ptr<GMainContext, MainContextRelease>;

SchemaHandle notes_key_schema() {
  return SchemaHandle(
      secret_schema_new(schema_name, SECRET_SCHEMA_NONE, "purpose", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr));
}

AttributesHandle notes_key_attributes() {
  AttributesHandle attributes(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(attributes.get(), const_cast<char*>("purpose"), const_cast<char*>("notes"));
  return attributes;
}

std::string message_of(GError* error) {
  const ErrorHandle owned(error);
  return error == nullptr ? std::string("no reason given") : std::string(error->message);
}

// The session's own main context stays the thread's default while the session lives, so that the
// service's signals are never delivered to the window's event loop.
struct SessionParts {
  MainContextHandle context{g_main_context_new()};
  ConnectionHandle connection;
  ServiceHandle service;

  SessionParts() { g_main_context_push_thread_default(context.get()); }
  SessionParts(const SessionParts&) = delete;
  SessionParts& operator=(const SessionParts&) = delete;
  ~SessionParts() {
    service.reset();
    connection.reset();
    while (g_main_context_pending(context.get())) g_main_context_iteration(context.get(), FALSE);
    g_main_context_pop_thread_default(context.get());
  }
};

class LibsecretSession final : public SecretServiceSession {
 public:
  explicit LibsecretSession(std::unique_ptr<SessionParts> parts) : parts_(std::move(parts)) {}

  Outcome<std::optional<NoteKey>> find_key() override {
    using Result = Outcome<std::optional<NoteKey>>;
    const auto schema = notes_key_schema();
    const auto attributes = notes_key_attributes();
    GError* error = nullptr;
    const SecretValueHandle value(
        secret_service_lookup_sync(parts_->service.get(), schema.get(), attributes.get(), nullptr, &error));
    if (error != nullptr) return Result::failure(message_of(error));
    if (!value) return std::optional<NoteKey>{};
    gsize length = 0;
    const gchar* secret = secret_value_get(value.get(), &length);
    auto key = note_key_from_text(std::string_view(secret, length));
    if (!key) return Result::failure("the Secret Service holds a notes key that is not a key");
    return std::optional<NoteKey>(std::move(*key));
  }

  Outcome<Nothing> store_key(const NoteKey& key) override {
    const auto schema = notes_key_schema();
    const auto attributes = notes_key_attributes();
    const auto text = note_key_text(key);
    const SecretValueHandle value(secret_value_new(text.c_str(), static_cast<gssize>(text.size()), "text/plain"));
    GError* error = nullptr;
    if (!secret_service_store_sync(parts_->service.get(), schema.get(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                   item_label, value.get(), nullptr, &error)) {
      return Outcome<Nothing>::failure(message_of(error));
    }
    return Nothing{};
  }

 private:
  std::unique_ptr<SessionParts> parts_;
};

}  // namespace

Outcome<std::unique_ptr<SecretServiceSession>> open_secret_service_session() {
  using Result = Outcome<std::unique_ptr<SecretServiceSession>>;
  auto parts = std::make_unique<SessionParts>();
  GError* error = nullptr;
  parts->connection.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!parts->connection) return Result::failure(message_of(error));
  // A session bus that goes away must not end the window; the next command just finds no service.
  g_dbus_connection_set_exit_on_close(parts->connection.get(), FALSE);
  parts->service.reset(
      secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
  if (!parts->service) return Result::failure(message_of(error));
  return std::unique_ptr<SecretServiceSession>(std::make_unique<LibsecretSession>(std::move(parts)));
}

}  // namespace rackward
