// twfopen: C streams on files named in drive form. Text mode is a stream of
// glibc's fopencookie whose read and write functions translate line ends and
// stop at Ctrl-Z; binary mode is a plain stream of the host file. "w" streams
// write into a replacement of their file (text or bytes through the same
// cookie), put in place when they are closed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "platform/dos/atomicfile.h"
#include "platform/dos/paths.h"
#include "platform/pmcrt.h"

namespace {

constexpr char kCtrlZ = 0x1A;

struct TextCookie {
  int fd = -1;
  bool fText = true;
  // A "w" stream writes into a replacement of its file, made at close.
  std::unique_ptr<tw::dos::Replacement> repl;
  char raw[4096];  // bytes read from the file, not yet translated
  size_t pos = 0, len = 0;
  bool fEnd = false;  // Ctrl-Z or the file's end was met
};

// The next raw byte: 1 with *ch set, 0 at the file's end, -1 on an error.
int NextRaw(TextCookie* ck, char* ch) {
  if (ck->pos == ck->len) {
    ssize_t n;
    do n = read(ck->fd, ck->raw, sizeof ck->raw);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return n < 0 ? -1 : 0;
    ck->pos = 0;
    ck->len = static_cast<size_t>(n);
  }
  *ch = ck->raw[ck->pos++];
  return 1;
}

ssize_t TextRead(void* c, char* buf, size_t size) {
  auto* ck = static_cast<TextCookie*>(c);
  if (!ck->fText) {
    ssize_t n;
    do n = read(ck->fd, buf, size);
    while (n < 0 && errno == EINTR);
    return n;
  }
  size_t out = 0;
  while (out < size && !ck->fEnd) {
    char ch;
    int r = NextRaw(ck, &ch);
    if (r < 0) return out ? static_cast<ssize_t>(out) : -1;
    if (r == 0 || ch == kCtrlZ) {
      ck->fEnd = true;
      break;
    }
    if (ch == '\r') {
      // CR LF is one line end; a CR on its own stays.
      char next;
      r = NextRaw(ck, &next);
      if (r < 0) return -1;
      if (r == 1 && next == '\n') {
        ch = '\n';
      } else if (r == 1) {
        --ck->pos;  // NextRaw just put it there: look at it again
      }
    }
    buf[out++] = ch;
  }
  return static_cast<ssize_t>(out);
}

bool WriteAll(int fd, const char* p, size_t cb) {
  while (cb > 0) {
    ssize_t n = write(fd, p, cb);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    cb -= static_cast<size_t>(n);
  }
  return true;
}

ssize_t TextWrite(void* c, const char* buf, size_t size) {
  auto* ck = static_cast<TextCookie*>(c);
  std::string out;
  if (ck->fText) {
    out.reserve(size + size / 16 + 2);
    for (size_t i = 0; i < size; ++i) {
      if (buf[i] == '\n') out += '\r';
      out += buf[i];
    }
  } else {
    out.assign(buf, size);
  }
  // On an error nothing counts as written (the stream reports it).
  bool ok = ck->repl ? ck->repl->Write(out) : WriteAll(ck->fd, out.data(), out.size());
  return ok ? static_cast<ssize_t>(size) : 0;
}

// Closing a "w" stream puts its file in place; EOF with errno set, and the
// old file as it was, when a write, the sync or the rename failed.
int TextClose(void* c) {
  std::unique_ptr<TextCookie> ck(static_cast<TextCookie*>(c));
  if (ck->repl) return ck->repl->Commit() ? 0 : EOF;
  return close(ck->fd) == 0 ? 0 : EOF;
}

struct Mode {
  int flags = 0;
  bool fBinary = false;
  bool fReplace = false;   // "w": the file is replaced whole at close
  std::string cookieMode;  // "r", "w", "a", with "+"
};

bool ParseMode(PCSZ pszMode, Mode* m) {
  if (!pszMode) return false;
  bool fPlus = false;
  char kind = pszMode[0];
  for (PCSZ p = pszMode + 1; *p; ++p) {
    if (*p == '+')
      fPlus = true;
    else if (*p == 'b')
      m->fBinary = true;
    else if (*p != 't')
      return false;
  }
  int rw = fPlus ? O_RDWR : 0;
  switch (kind) {
    case 'r': m->flags = fPlus ? O_RDWR : O_RDONLY; break;
    case 'w': m->flags = (fPlus ? rw : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': m->flags = (fPlus ? rw : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: return false;
  }
  m->fReplace = kind == 'w';
  m->cookieMode = std::string(1, kind) + (fPlus ? "+" : "");
  return true;
}

// Opens an existing file or one "a" creates: never blocks on a FIFO or a
// device, and gives only regular files (EISDIR for a directory, EINVAL for
// anything else that is not a regular file).
int OpenRegular(const std::string& strHost, int flags) {
  int fd = open(strHost.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  struct stat st;
  int err = 0;
  if (fstat(fd, &st) != 0)
    err = errno;
  else if (!S_ISREG(st.st_mode))
    err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    err = errno;
  if (err) {
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace

FILE* twfopen(PCSZ pszFile, PCSZ pszMode) {
  Mode mode;
  if (!pszFile || !ParseMode(pszMode, &mode)) {
    errno = EINVAL;
    return nullptr;
  }
  std::string strHost;
  if (tw::dos::DriveToHost(pszFile, &strHost) != NO_ERROR) {
    errno = ENOENT;
    return nullptr;
  }
  auto ck = std::make_unique<TextCookie>();
  ck->fText = !mode.fBinary;
  if (mode.fReplace) {
    ck->repl = std::make_unique<tw::dos::Replacement>();
    if (!ck->repl->Begin(strHost)) return nullptr;
    ck->fd = ck->repl->fd();
  } else {
    // Never handed on to a player session.
    ck->fd = OpenRegular(strHost, mode.flags);
    if (ck->fd < 0) return nullptr;
    if (mode.fBinary) {
      // Bytes as they are, and seekable: a plain stream of the file.
      FILE* f = fdopen(ck->fd, (mode.cookieMode + "b").c_str());
      if (!f) close(ck->fd);
      return f;
    }
  }
  cookie_io_functions_t io{TextRead, TextWrite, nullptr, TextClose};
  FILE* f = fopencookie(ck.get(), mode.cookieMode.c_str(), io);
  if (!f) {
    if (!ck->repl) close(ck->fd);
    return nullptr;
  }
  ck.release();  // TextClose frees it
  return f;
}
