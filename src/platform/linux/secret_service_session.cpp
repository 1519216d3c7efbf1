// The Secret Service session over libsecret. Every key is a text secret under the schema
// "app.rackward.NotesKey", which the first version of the application used with the attribute
// purpose=notes alone; the schema now names the attributes of the key ring and the account keys.
#include "platform/linux/secret_service_session.hpp"

#include <libsecret/secret.h>

#include <string>
#include <utility>

#include "platform/linux/glib_handles.hpp"

namespace rackward {
namespace {

constexpr const char* schema_name = "app.rackward.NotesKey";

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
struct ItemListRelease {
  void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};

using SchemaHandle = std::unique_ptr<SecretSchema, SchemaRelease>;
using AttributesHandle = std::unique_ptr<GHashTable, HashTableRelease>;
using SecretValueHandle = std::unique_ptr<SecretValue, SecretValueRelease>;
using ServiceHandle = std::unique_ptr<SecretService, GObjectRelease>;
using MainContextHandle = std::unique_ptr<GMainContext, MainContextRelease>;
using ItemListHandle = std::unique_ptr<GList, ItemListRelease>;

SchemaHandle keys_schema() {
  return SchemaHandle(secret_schema_new(schema_name, SECRET_SCHEMA_NONE, "purpose", SECRET_SCHEMA_ATTRIBUTE_STRING,
                                        "key_id", SECRET_SCHEMA_ATTRIBUTE_STRING, "made",
                                        SECRET_SCHEMA_ATTRIBUTE_STRING, "user", SECRET_SCHEMA_ATTRIBUTE_STRING,
                                        nullptr));
}

// The table points into the map, which outlives every call that uses it.
AttributesHandle attribute_table(const SecretAttributes& attributes) {
  AttributesHandle table(g_hash_table_new(g_str_hash, g_str_equal));
  for (const auto& [name, value] : attributes) {
    g_hash_table_insert(table.get(), const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str()));
  }
  return table;
}

SecretAttributes attributes_of(SecretItem* item) {
  SecretAttributes attributes;
  const AttributesHandle table(secret_item_get_attributes(item));
  if (!table) return attributes;
  GHashTableIter iterator;
  gpointer name = nullptr;
  gpointer value = nullptr;
  g_hash_table_iter_init(&iterator, table.get());
  while (g_hash_table_iter_next(&iterator, &name, &value)) {
    attributes.emplace(static_cast<const char*>(name), static_cast<const char*>(value));
  }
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

  Outcome<std::vector<StoredSecret>> find_secrets(const SecretAttributes& match) override {
    using Result = Outcome<std::vector<StoredSecret>>;
    const auto schema = keys_schema();
    const auto table = attribute_table(match);
    GError* error = nullptr;
    const auto flags =
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
    const ItemListHandle items(
        secret_service_search_sync(parts_->service.get(), schema.get(), table.get(), flags, nullptr, &error));
    if (error != nullptr) return Result::failure(message_of(error));
    std::vector<StoredSecret> secrets;
    for (GList* entry = items.get(); entry != nullptr; entry = entry->next) {
      auto* item = static_cast<SecretItem*>(entry->data);
      const SecretValueHandle value(secret_item_get_secret(item));
      // Still locked: the user did not unlock the keyring. Its keys are there but cannot be read,
      // which must not pass for a keyring without them.
      if (!value) return Result::failure("the keyring is locked");
      gsize length = 0;
      const gchar* text = secret_value_get(value.get(), &length);
      secrets.emplace_back(std::string(text, length), attributes_of(item));
    }
    return secrets;
  }

  Outcome<Nothing> store_secret(const SecretAttributes& attributes, const std::string& label,
                                std::string_view text) override {
    const auto schema = keys_schema();
    const auto table = attribute_table(attributes);
    const SecretValueHandle value(secret_value_new(text.data(), static_cast<gssize>(text.size()), "text/plain"));
    GError* error = nullptr;
    if (!secret_service_store_sync(parts_->service.get(), schema.get(), table.get(), SECRET_COLLECTION_DEFAULT,
                                   label.c_str(), value.get(), nullptr, &error)) {
      return Outcome<Nothing>::failure(message_of(error));
    }
    return Nothing{};
  }

  Outcome<Nothing> remove_secrets(const SecretAttributes& match) override {
    const auto schema = keys_schema();
    const auto table = attribute_table(match);
    GError* error = nullptr;
    // FALSE without an error when nothing matched, which is no failure.
    if (!secret_service_clear_sync(parts_->service.get(), schema.get(), table.get(), nullptr, &error) &&
        error != nullptr) {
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
