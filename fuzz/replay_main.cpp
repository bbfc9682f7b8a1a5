// Runs a fuzz target without libFuzzer: every file of the corpus folders
// given on the command line, then a fixed number of mutations of them
// (bytes flipped, inserted, removed, runs copied between inputs, inputs cut
// short), drawn from a fixed seed so that every run is the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr int kDefaultMutationsPerSeed = 1500;
constexpr size_t kMaxInput = 4096;

// "-mutations=N" among the arguments, else the default.
int MutationsPerSeed(int argc, char** argv) {
  constexpr std::string_view kFlag = "-mutations=";
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).starts_with(kFlag)) return std::atoi(argv[i] + kFlag.size());
  return kDefaultMutationsPerSeed;
}

std::vector<std::string> LoadCorpus(int argc, char** argv) {
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') continue;
    for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
      if (!entry.is_regular_file()) continue;
      std::ifstream file(entry.path(), std::ios::binary);
      inputs.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
  }
  return inputs;
}

std::string Mutate(std::string input, const std::vector<std::string>& corpus, std::mt19937& rng) {
  const int steps = 1 + static_cast<int>(rng() % 4);
  for (int s = 0; s < steps; ++s) {
    const size_t at = input.empty() ? 0 : rng() % input.size();
    switch (rng() % 6) {
      case 0:
        if (!input.empty()) input[at] = static_cast<char>(input[at] ^ (1u << (rng() % 8)));
        break;
      case 1:
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), static_cast<char>(rng()));
        break;
      case 2:
        if (!input.empty()) input.erase(at, 1 + rng() % 4);
        break;
      case 3: {
        const std::string& other = corpus[rng() % corpus.size()];
        if (other.empty()) break;
        const size_t from = rng() % other.size();
        input.insert(at, other.substr(from, 1 + rng() % 16));
        break;
      }
      case 4:
        input.resize(at);
        break;
      default: {
        static const char kBytes[] = "#0123456789,;.eE+-\n \"'$";
        if (!input.empty()) input[at] = kBytes[rng() % (sizeof kBytes - 1)];
        break;
      }
    }
    if (input.size() > kMaxInput) input.resize(kMaxInput);
  }
  return input;
}

// With VATOLBO_REPLAY_LAST naming a file, each input is written there
// before it runs, so the one that failed can be read back.
void Run(const std::string& input) {
  static const char* last = std::getenv("VATOLBO_REPLAY_LAST");
  if (last != nullptr) std::ofstream(last, std::ios::binary | std::ios::trunc) << input;
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> corpus = LoadCorpus(argc, argv);
  if (corpus.empty()) {
    std::fprintf(stderr, "no seed inputs\n");
    return 1;
  }
  const int mutations = MutationsPerSeed(argc, argv);
  std::mt19937 rng(20261214);
  size_t runs = 0;
  for (const auto& seed : corpus) {
    Run(seed);
    ++runs;
    for (int i = 0; i < mutations; ++i, ++runs) Run(Mutate(seed, corpus, rng));
  }
  std::printf("%zu inputs ran\n", runs);
  return 0;
}
