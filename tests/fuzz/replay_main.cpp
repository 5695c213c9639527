// Replays inputs through a fuzz target without libFuzzer: each argument is a
// file or a folder whose files are all run, in name order. The test build
// links every target with this driver, so a corpus replays under the
// sanitizers of the normal compiler and a crash input reproduces with
// `fuzz_<reader> <file>`.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

bool read_file(const std::string& path, std::vector<uint8_t>* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out->clear();
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    out->insert(out->end(), buffer, buffer + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// The files of a folder (not its subfolders), sorted; a file stands for itself.
bool collect(const std::string& path, std::vector<std::string>* files) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    files->push_back(path);
    return true;
  }
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  std::vector<std::string> found;
  while (dirent* e = readdir(dir)) {
    const std::string child = path + "/" + e->d_name;
    if (e->d_name[0] != '.' && stat(child.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      found.push_back(child);
  }
  closedir(dir);
  std::sort(found.begin(), found.end());
  files->insert(files->end(), found.begin(), found.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (!collect(argv[i], &files)) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
      return 2;
    }
  }
  // An empty run proves nothing: a missing corpus is an error.
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s <input file or corpus folder>...\n", argv[0]);
    return 2;
  }
  std::vector<uint8_t> data;
  for (const std::string& file : files) {
    if (!read_file(file, &data)) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], file.c_str());
      return 2;
    }
    std::fprintf(stderr, "running %s (%zu bytes)\n", file.c_str(), data.size());
    // A copy of exactly the input's size, so that the sanitizers see a read
    // past its end as libFuzzer would.
    std::vector<uint8_t> input(data);
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
  }
  std::fprintf(stderr, "%zu inputs ran\n", files.size());
  return 0;
}
