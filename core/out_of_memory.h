// Out-of-memory failures that say what ran out and about how much it needed.
// The C layer passes what() on as the last error, so a caller reads more
// than "std::bad_alloc".
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace corvu::internal {

class OutOfMemory : public std::bad_alloc {
 public:
  explicit OutOfMemory(const std::string& message) : message_(std::make_shared<const std::string>(message)) {}
  const char* what() const noexcept override { return message_->c_str(); }

 private:
  std::shared_ptr<const std::string> message_;  // shared: copies never allocate
};

// A rough size for such a message: "2.0 GiB", "300 MiB".
inline std::string approximate_size(uint64_t bytes) {
  char text[32];
  if (bytes >= (uint64_t{1} << 30)) {
    std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / double(uint64_t{1} << 30));
  } else {
    std::snprintf(text, sizeof text, "%llu MiB", static_cast<unsigned long long>((bytes + (1 << 20) - 1) >> 20));
  }
  return text;
}

// Runs body; a plain std::bad_alloc from it becomes OutOfMemory(message()).
template <class Body, class Message>
decltype(auto) reporting_out_of_memory(Body&& body, Message&& message) {
  try {
    return body();
  } catch (const OutOfMemory&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw OutOfMemory(message());
  }
}

}  // namespace corvu::internal
