#pragma once

#include <bit>
#include <cstdint>

namespace leitkern {

// The number of set bits of `x`. Built for the x86-64 baseline, std::popcount becomes a
// call into a library routine that counts a byte at a time through a table; the counting
// below is a few instructions in place. Where the compiler may use the instruction for it,
// it does.
inline int popcount64(std::uint64_t x)
{
#if defined(__x86_64__) && !defined(__POPCNT__)
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int((x * 0x0101010101010101ull) >> 56);
#else
    return std::popcount(x);
#endif
}

// popcount64(a) + popcount64(b). Without the instruction, both are summed bytewise before
// the one multiplication that adds up the bytes (each byte then counts 16 at most).
inline int popcount128(std::uint64_t a, std::uint64_t b)
{
#if defined(__x86_64__) && !defined(__POPCNT__)
    const auto nibbles = [](std::uint64_t x) {
        x = x - ((x >> 1) & 0x5555555555555555ull);
        x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
        return (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    };
    return int(((nibbles(a) + nibbles(b)) * 0x0101010101010101ull) >> 56);
#else
    return std::popcount(a) + std::popcount(b);
#endif
}

}  // namespace leitkern
