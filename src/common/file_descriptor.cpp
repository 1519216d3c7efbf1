// Closing a POSIX file descriptor.
#include "common/file_descriptor.hpp"

#include <unistd.h>

namespace rackward {

void FileDescriptor::reset(int descriptor) {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = descriptor;
}

}  // namespace rackward
