#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace leitkern {

// A hash of `n` bytes, eight a step; meant for tables that compare equal hashes in full,
// so it only has to spread.
inline std::uint64_t hash_bytes(const void* data, std::size_t n)
{
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (n * 0xFF51AFD7ED558CCDull);
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    }
    if (n > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, n);
        h = (h ^ word) * 0x94D049BB133111EBull;
    }
    h ^= h >> 32;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 29);
}

// Item numbers by a hash of the item, in one array probed in order: a lookup reads one
// slot (hash and number side by side) where a node-based map follows pointers, and the
// table never hashes an item again, also not when it grows. The caller keeps the items
// and says through `same` whether the numbered one is the one looked for.
class HashSlots {
public:
    // `slots` is the starting size, a power of two; the table doubles as it fills.
    explicit HashSlots(std::size_t slots = 16) : slots_(slots) {}

    // The number of the item `same` accepts, or -1.
    template <typename Same> int find(std::uint64_t hash, Same&& same) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.item < 0)
                return -1;
            if (slot.hash == hash && same(slot.item))
                return slot.item;
        }
    }

    // The number of the item `same` accepts, or `next` after taking it in.
    template <typename Same> int find_or_add(std::uint64_t hash, int next, Same&& same)
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.item < 0) {
                slot = Slot{hash, next};
                // At most half full, so a search ends at a free slot after a step or two.
                if (++used_ * 2 > slots_.size())
                    grow();
                return next;
            }
            if (slot.hash == hash && same(slot.item))
                return slot.item;
        }
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        int item = -1;
    };

    void grow()
    {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.item < 0)
                continue;
            std::size_t i = slot.hash & mask;
            while (slots_[i].item >= 0)
                i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

}  // namespace leitkern
