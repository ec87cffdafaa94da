// Generated hostile files and failing save targets, made fresh in a temporary
// folder by every test that needs them; nothing large is ever committed.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/file_bytes.h"

namespace kototsuna::reliability {

namespace fs = std::filesystem;

using testing::ReadBytes;
using testing::WriteBytes;

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "kototsuna-rel-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  std::string In(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Hiragana from あ (82 A0) on, one after the other, so every line of a
// generated file is plain two-byte kana.
inline std::string KanaRun(std::size_t units, std::size_t start) {
  std::string out;
  out.reserve(units * 2);
  for (std::size_t i = 0; i < units; ++i) {
    out.push_back('\x82');
    out.push_back(static_cast<char>(0xA0 + (start + i) % 0x50));
  }
  return out;
}

// `lines` lines of `units` kana each, each ended by CR LF.
inline bool WriteKanaLines(const std::string& path, std::size_t lines, std::size_t units) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block;
  for (std::size_t i = 0; i < lines; ++i) {
    block += KanaRun(units, i);
    block += "\r\n";
    if (block.size() >= (1u << 20)) {
      out << block;
      block.clear();
    }
  }
  out << block;
  out.close();
  return static_cast<bool>(out);
}

// `size` random bytes; without NUL every zero byte becomes 01.
inline std::string RandomBytes(std::size_t size, bool with_nul, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    c = static_cast<char>(rng() & 0xFF);
    if (!with_nul && c == '\0') c = '\x01';
  }
  return bytes;
}

// What a word list file holds, worked out independently of the reader:
// the bytes before the first NUL, without line ends, and the number of lines
// (CR, LF or CR LF end a line; a last line without an end still counts).
struct ExpectedList {
  std::string text_without_line_ends;
  std::size_t lines = 0;
};

inline ExpectedList Expect(const std::string& bytes) {
  ExpectedList expected;
  const std::size_t end = std::min(bytes.find('\0'), bytes.size());
  bool open_line = false;
  for (std::size_t i = 0; i < end; ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      ++expected.lines;
      open_line = false;
      if (c == '\r' && i + 1 < end && bytes[i + 1] == '\n') ++i;
    } else {
      expected.text_without_line_ends.push_back(c);
      open_line = true;
    }
  }
  if (open_line) ++expected.lines;
  return expected;
}

// Drops, for as long as it lives, the calling thread's power to read and write
// files whatever their permission bits say (root has it), so that a folder
// without write right and a file without read right stop the program as they
// would stop any user. Without root nothing needs dropping.
class WithoutFileOverride {
 public:
  WithoutFileOverride() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct dropped[2];
    std::memcpy(dropped, saved_, sizeof dropped);
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
      dropped[cap / 32].effective &= ~(1u << (cap % 32));
    }
    restore_ = ::syscall(SYS_capset, &header_, dropped) == 0;
  }
  ~WithoutFileOverride() {
    if (restore_) ::syscall(SYS_capset, &header_, saved_);
  }
  WithoutFileOverride(const WithoutFileOverride&) = delete;
  WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool restore_ = false;
};

// A small tmpfs mounted on a folder, unmounted when the object goes. The
// first mount moves the test process into a mount namespace of its own, so
// a test that dies never leaves a mount behind on the machine.
class TmpfsMount {
 public:
  // Mounts a tmpfs of `bytes` on `folder` (created if missing); check ok().
  TmpfsMount(const std::string& folder, std::size_t bytes) : folder_(folder) {
    static const bool private_namespace = MakePrivateNamespace();
    (void)private_namespace;
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~TmpfsMount() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool ok() const { return mounted_; }
  const std::string& error() const { return error_; }

  // Makes the mounted file system read-only; false if that failed.
  bool RemountReadOnly() {
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0) return true;
    error_ = std::strerror(errno);
    return false;
  }

  // Fills every free byte with a file named `name`; true once the disk is full.
  bool Fill(const std::string& name) {
    const int fd = ::open((folder_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string block(4096, 'x');
    bool full = false;
    for (;;) {
      const ssize_t put = ::write(fd, block.data(), block.size());
      if (put < 0 && errno == ENOSPC) {
        full = true;
        break;
      }
      if (put <= 0) break;
    }
    // Partial blocks may still fit: finish byte by byte.
    while (full && ::write(fd, "x", 1) == 1) {
    }
    ::close(fd);
    return full;
  }

 private:
  static bool MakePrivateNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  }

  std::string folder_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace kototsuna::reliability
