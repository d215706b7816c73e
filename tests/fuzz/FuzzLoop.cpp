// Runs the fuzz target where there is no libFuzzer (g++): every seed of a
// corpus as it is, then a fixed number of seeded random mutations of them.
//
//   store_fuzz CORPUS-FOLDER RUNS [SEED]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Each call passes one whole input, and the size counts any zero bytes inside it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Case 1 of mutate inserts one of these whole at a random position, so multi-byte sequences such
// as line breaks and rule prefixes turn up far more often than single random bytes would produce
// them.
const std::vector<std::string> kTokens = {
    "\r\n", "\n", "\r",   "<start>=",     "[Grammer]\r\ntype=cfg\r\n[<start>]\r\n", std::string("\0\xff", 2), "\\",
    " ",    "=",  "Open", "String holder"};

std::string mutate(std::string s, const std::vector<std::string>& seeds, std::mt19937& rng)
{
    // pick(n) gives a uniform index from 0 to n-1, and 0 when n is 0, so an empty size never
    // builds an invalid distribution; pick(s.size() + 1) can therefore choose any insert position,
    // the end included.
    auto pick = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; };
    // Each call applies from 1 to 8 steps.
    const int steps = 1 + static_cast<int>(pick(8));
    for (int k = 0; k < steps; ++k) {
        // The six cases are equally likely, and the default handles pick value 5.
        switch (pick(6)) {
        case 0: // flip a byte
            // An empty string has no byte to overwrite, so the step does nothing.
            if (!s.empty())
                s[pick(s.size())] = static_cast<char>(pick(256));
            break;
        case 1: // a token where line rules live
            s.insert(pick(s.size() + 1), kTokens[pick(kTokens.size())]);
            break;
        case 2: { // cut a range
            size_t at = pick(s.size() + 1);
            // Because at is at most s.size(), the length bound never underflows: with size 10 and
            // at 7, from 0 to 3 bytes are cut.
            s.erase(at, pick(s.size() - at + 1));
            break;
        }
        case 3: { // repeat a range, to grow lists
            // The piece is at most 64 bytes and is inserted 0 to 39 times, so one step can add up
            // to 2496 bytes.
            size_t at = pick(s.size() + 1), len = pick(std::min<size_t>(s.size() - at, 64) + 1);
            std::string piece = s.substr(at, len);
            for (size_t n = pick(40); n > 0; --n)
                s.insert(at, piece);
            break;
        }
        case 4: { // splice in part of another seed
            // main refuses an empty corpus, so seeds always has an entry here.
            const std::string& o = seeds[pick(seeds.size())];
            size_t at = pick(o.size() + 1);
            s.insert(pick(s.size() + 1), o.substr(at, pick(o.size() - at + 1)));
            break;
        }
        default: // a random byte
            s.insert(pick(s.size() + 1), 1, static_cast<char>(pick(256)));
        }
    }
    return s;
}

void run(const std::string& s) { LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: store_fuzz CORPUS-FOLDER RUNS [SEED]\n");
        return 2;
    }
    std::vector<std::string> seeds;
    for (const auto& e : std::filesystem::directory_iterator(argv[1])) {
        std::ifstream in(e.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "store_fuzz: no seeds in %s\n", argv[1]);
        return 2;
    }
    // Sorting makes the order independent of directory iteration, so a given seed number replays
    // the same runs on the same corpus.
    std::sort(seeds.begin(), seeds.end());
    const long runs = std::atol(argv[2]);
    // atol gives 0 for text that is not a number, so a bad SEED still runs, as seed 0.
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atol(argv[3])) : 1;
    // This one generator drives both the choice of base seed and every pick inside mutate, so the
    // whole run follows from the seed and the corpus.
    std::mt19937 rng(seed);
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& s : seeds)
        run(s);
    // Each mutation starts from an original seed, because results never go back into the corpus.
    for (long i = 0; i < runs; ++i)
        run(mutate(seeds[rng() % seeds.size()], seeds, rng));
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The summary is printed only if no input aborted the process.
    std::printf("%zu seeds and %ld mutations (seed %u) in %.1f s: no fault\n", seeds.size(), runs, seed, secs);
    return 0;
}
