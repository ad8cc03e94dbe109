// Preloaded into the terminal probe by the terminal tests: after a write to the terminal that
// holds the text PAUSE_AFTER the program pauses, so that a signal sent once the screen shows
// that text lands while the screen is still being drawn, before the program waits for a key.
#include <dlfcn.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern "C" ssize_t write(int fd, const void* buf, size_t count) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const Write real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  static const char* const marker = std::getenv("PAUSE_AFTER");
  const ssize_t written = real(fd, buf, count);
  if (marker != nullptr && isatty(fd) && memmem(buf, count, marker, strlen(marker)) != nullptr) {
    const int saved = errno;
    timespec pause{0, 500'000'000}, left{};
    while (nanosleep(&pause, &left) != 0 && errno == EINTR) pause = left;
    errno = saved;
  }
  return written;
}
