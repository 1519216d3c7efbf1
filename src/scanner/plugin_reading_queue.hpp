// PluginReadingQueue: the plug-ins that the walk finds, read on a few threads while the walk goes
// on. Each found plug-in takes the next slot, and its record lands in that slot whichever thread
// read it, so the records keep the walk's order exactly.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/folder_listing.hpp"
#include "platform/plugin_folders.hpp"
#include "scanner/bundle_listings.hpp"
#include "scanner/plugin_record.hpp"
#include "scanner/scan_packages.hpp"
#include "vendors/vendor_catalogue_source.hpp"

namespace rackward {

// What the reading of one plug-in needs from the walk. One bundle's listings may serve several
// formats that recognise the same path.
struct FoundPlugin {
  std::string path;
  const PluginFormat* format = nullptr;
  std::shared_ptr<const BundleListings> bundle;
};

// What a slot holds once read: the record (none where the path gave none) and the identity of the
// file or folder on disk, which tells a plug-in reached again at another path.
struct ReadPlugin {
  std::optional<Plugin> record;
  std::optional<FolderIdentity> identity;
};

// The readers a scan uses on this machine: one per core, at most four.
std::size_t default_plugin_readers();

class PluginReadingQueue {
 public:
  // readers counts the calling thread, which reads whenever the queue is full and after the walk;
  // one reader reads every plug-in on the calling thread as it is found. The catalogue must be
  // safe to load from several threads. The home folder's names are no vendor evidence. With
  // packages, each plug-in's owner is looked up.
  PluginReadingQueue(VendorCatalogueSource& catalogue, std::string search_page, std::string home_folder,
                     std::size_t readers, ScanPackages* packages = nullptr);
  PluginReadingQueue(const PluginReadingQueue&) = delete;
  PluginReadingQueue& operator=(const PluginReadingQueue&) = delete;
  // A queue left without finish (the walk failed) stops its threads without reading on.
  ~PluginReadingQueue();

  // Queues a plug-in and answers its slot.
  std::size_t add(FoundPlugin found);

  // Reads what is left, waits for the other threads and answers the records by slot (none where a
  // path holds no plug-in or gives no record). Should reading a plug-in have thrown, the first such
  // exception in slot order is thrown again here, as the walk on one thread would have thrown it.
  std::vector<ReadPlugin> finish();

 private:
  // Reads the next waiting plug-in; the lock is held on entry and on return, not while reading.
  void read_next(std::unique_lock<std::mutex>& lock);
  void read_on_thread();
  void start_threads();
  void stop_threads();

  VendorCatalogueSource& catalogue_;
  const std::string search_page_;
  const std::string home_folder_;
  const std::size_t readers_;
  const std::size_t most_waiting_;
  ScanPackages* const packages_;

  std::mutex mutex_;
  std::condition_variable work_arrived_;
  std::vector<FoundPlugin> found_;  // by slot; a plug-in taken for reading leaves an empty husk
  std::vector<ReadPlugin> records_;
  std::size_t next_to_read_ = 0;
  std::size_t idle_threads_ = 0;
  bool walk_finished_ = false;
  bool stopping_ = false;
  std::exception_ptr first_error_;
  std::size_t first_error_slot_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace rackward
