// FileDescriptor: owns one POSIX file descriptor and closes it when it goes out of scope, so that
// no early return leaves a file open.
#pragma once

namespace rackward {

class FileDescriptor {
 public:
  FileDescriptor() = default;
  // Takes a descriptor as open() and its kin answer it: -1 stands for none.
  explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { reset(-1); }

  [[nodiscard]] int get() const { return descriptor_; }
  [[nodiscard]] bool is_open() const { return descriptor_ >= 0; }
  // Closes the descriptor held so far, if any, and holds this one instead.
  void reset(int descriptor);
  void close() { reset(-1); }

 private:
  int descriptor_ = -1;
};

}  // namespace rackward
