#pragma once
// A byte stream cut into reads, as a line may deliver it: in pieces of one
// size, or of random sizes from a fixed seed, so that a failure repeats.

#include <cstddef>
#include <random>
#include <string>
#include <vector>

using ReadList = std::vector<std::string>;

inline ReadList ChunkedReads(const std::string& stream, std::size_t size) {
    ReadList reads;
    for (std::size_t at = 0; at < stream.size(); at += size)
        reads.push_back(stream.substr(at, size));
    return reads;
}

// `rounds` splits, each piece 1 to `largest` bytes.
inline std::vector<ReadList> RandomReads(const std::string& stream, std::size_t largest, int rounds,
                                         unsigned seed) {
    std::mt19937 random(seed);
    std::vector<ReadList> splits;
    for (int round = 0; round < rounds; ++round) {
        ReadList reads;
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t size = std::uniform_int_distribution<std::size_t>(1, largest)(random);
            reads.push_back(stream.substr(at, size));
            at += size;
        }
        splits.push_back(reads);
    }
    return splits;
}
