// The reading queue. One lock guards the queue and the records; it is held only to take a plug-in
// and to store its record, never while a file is read or a record is built.
#include "scanner/plugin_reading_queue.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "scanner/plugin_file.hpp"
#include "scanner/plugin_reader.hpp"

namespace rackward {
namespace {

constexpr std::size_t most_readers = 4;
// A scan that finds only a handful of plug-ins reads them on its own thread: starting threads
// would cost more than it saves.
constexpr std::size_t threads_start_after = 16;
// Plug-ins waiting beyond this many are read by the walking thread itself, which bounds the
// listings held for them.
constexpr std::size_t most_waiting_per_reader = 128;
// An idle thread is woken for a few plug-ins at once: waking it for each would cost more than the
// reading when the walk finds plug-ins slowly.
constexpr std::size_t wake_batch = 8;

}  // namespace

std::size_t default_plugin_readers() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, most_readers);
}

PluginReadingQueue::PluginReadingQueue(VendorCatalogueSource& catalogue, std::string search_page,
                                       std::string home_folder, std::size_t readers, ScanPackages* packages)
    : catalogue_(catalogue),
      search_page_(std::move(search_page)),
      home_folder_(std::move(home_folder)),
      readers_(std::max<std::size_t>(readers, 1)),
      most_waiting_(readers_ == 1 ? 0 : readers_ * most_waiting_per_reader),
      packages_(packages) {}

PluginReadingQueue::~PluginReadingQueue() {
  stop_threads();
}

std::size_t PluginReadingQueue::add(FoundPlugin found) {
  std::unique_lock lock(mutex_);
  const auto slot = found_.size();
  found_.push_back(std::move(found));
  records_.emplace_back();
  if (threads_.empty() && readers_ > 1 && found_.size() >= threads_start_after) start_threads();
  if (idle_threads_ > 0 && found_.size() - next_to_read_ >= wake_batch) work_arrived_.notify_one();
  while (found_.size() - next_to_read_ > most_waiting_) read_next(lock);
  return slot;
}

std::vector<ReadPlugin> PluginReadingQueue::finish() {
  {
    std::unique_lock lock(mutex_);
    walk_finished_ = true;
    work_arrived_.notify_all();
    while (next_to_read_ < found_.size()) read_next(lock);
  }
  stop_threads();
  if (first_error_) std::rethrow_exception(first_error_);
  return std::move(records_);
}

void PluginReadingQueue::read_next(std::unique_lock<std::mutex>& lock) {
  const auto slot = next_to_read_++;
  ReadPlugin read;
  std::exception_ptr error;
  {
    // Taken out of the queue so that its listings are freed here, outside the lock.
    const auto found = std::move(found_[slot]);
    lock.unlock();
    try {
      const auto file = examine_plugin_file(found.path, *found.format, found.bundle.get());
      read.identity = file.identity;
      if (file.is_plugin) {
        read.record = read_plugin(found.path, *found.format, catalogue_, search_page_, home_folder_, found.bundle.get(),
                                  packages_);
      }
    } catch (...) {
      error = std::current_exception();
    }
  }
  lock.lock();
  records_[slot] = std::move(read);
  if (error && (!first_error_ || slot < first_error_slot_)) {
    first_error_ = error;
    first_error_slot_ = slot;
  }
}

void PluginReadingQueue::read_on_thread() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (next_to_read_ < found_.size()) {
      read_next(lock);
      continue;
    }
    if (walk_finished_) return;
    ++idle_threads_;
    work_arrived_.wait(lock,
                       [this] { return stopping_ || walk_finished_ || found_.size() - next_to_read_ >= wake_batch; });
    --idle_threads_;
  }
}

void PluginReadingQueue::start_threads() {
  for (std::size_t index = 1; index < readers_; ++index) {
    try {
      threads_.emplace_back([this] { read_on_thread(); });
    } catch (const std::system_error&) {
      // A thread that cannot start leaves its share to the others and to the walking thread.
      break;
    }
  }
}

void PluginReadingQueue::stop_threads() {
  {
    const std::lock_guard lock(mutex_);
    if (!walk_finished_) stopping_ = true;
    walk_finished_ = true;
    work_arrived_.notify_all();
  }
  for (auto& thread : threads_) thread.join();
  threads_.clear();
}

}  // namespace rackward
